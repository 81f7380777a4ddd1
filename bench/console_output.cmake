# Console output throughput: 50 MB from a stand-in tool into a result pane,
# event-loop stalls and memory; in-place comparison of two 10,000-line panes.
add_executable(console_output ${CMAKE_CURRENT_LIST_DIR}/console_output.cpp)
target_link_libraries(console_output PRIVATE kqconsole benchmark::benchmark)
target_compile_definitions(console_output PRIVATE TAV_BREKKANS_DIR="${TAV_BREKKANS_DIR}")
add_dependencies(console_output brekkans)
