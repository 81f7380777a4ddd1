# Console input assistant: the list rebuilt and ranked per keystroke for a
# tool of 2,000 arguments and a parameter with 100 history values.
add_executable(console_assistant ${CMAKE_CURRENT_LIST_DIR}/console_assistant.cpp)
target_link_libraries(console_assistant PRIVATE kqconsole benchmark::benchmark)
target_compile_definitions(console_assistant PRIVATE TAV_BREKKANS_DIR="${TAV_BREKKANS_DIR}")
add_dependencies(console_assistant brekkans)
