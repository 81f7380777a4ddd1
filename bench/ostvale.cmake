# ostvale: simplification speed and peak memory on a generated .slb stream.
add_executable(ostvale_bench ${CMAKE_CURRENT_LIST_DIR}/ostvale_bench.cpp)
target_link_libraries(ostvale_bench PRIVATE ostvale_lib benchmark::benchmark)
add_dependencies(ostvale_bench ostvale)
