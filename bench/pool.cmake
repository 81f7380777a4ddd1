# The file pool: 16 LAZ files of 2 million points read at once (against one
# thread), one of 20 million with the time to its first block, and 100 files
# browsed one by one under a 1 GiB budget (peak resident memory).
add_executable(pool_bench ${CMAKE_CURRENT_LIST_DIR}/pool_bench.cpp)
target_link_libraries(pool_bench PRIVATE kqdata demo_clouds_lib benchmark::benchmark)
add_dependencies(pool_bench Vennik64)
