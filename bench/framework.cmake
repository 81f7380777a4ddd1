# Framework hot paths.
add_executable(framework_bench ${CMAKE_CURRENT_LIST_DIR}/framework_log.cpp)
target_link_libraries(framework_bench PRIVATE kqframework benchmark::benchmark benchmark::benchmark_main)
