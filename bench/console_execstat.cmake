# Run statistics: the rows 30 runs write at their starts and ends on the GUI
# thread, with a write-ahead log against full synchronous commits.
add_executable(console_execstat ${CMAKE_CURRENT_LIST_DIR}/console_execstat.cpp)
target_link_libraries(console_execstat PRIVATE kqconsole benchmark::benchmark)
target_compile_definitions(console_execstat PRIVATE TAV_BREKKANS_DIR="${TAV_BREKKANS_DIR}")
add_dependencies(console_execstat brekkans)
