# The console frame's event loop: F5 on 30 tool lines (the longest turn while
# 30 stand-in runs start and while they end), and a pasted line of 0.25 to
# 2 MB (paste and run: the time per MB stays the same).
add_executable(console_window ${CMAKE_CURRENT_LIST_DIR}/console_window.cpp)
target_link_libraries(console_window PRIVATE kqconsole benchmark::benchmark)
target_compile_definitions(console_window PRIVATE TAV_BREKKANS_DIR="${TAV_BREKKANS_DIR}")
add_dependencies(console_window brekkans)
