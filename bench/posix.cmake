# Start-to-first-output latency of child processes.
add_executable(process_latency ${CMAKE_CURRENT_LIST_DIR}/process_latency.cpp)
target_link_libraries(process_latency PRIVATE posixplat kqframework benchmark::benchmark)
