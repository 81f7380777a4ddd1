# Position-fixed comparison of a file with its predecessor: two demo clouds of
# 1 and 10 million points, the same, with points inserted and removed, and
# without any common point.
add_executable(colour_compare_bench ${CMAKE_CURRENT_LIST_DIR}/colour_compare.cpp)
target_link_libraries(colour_compare_bench PRIVATE kqview3d demo_clouds_lib benchmark::benchmark benchmark::benchmark_main)
