# Point filter and transform: time per point and per criterion or operation.
add_executable(process_bench ${CMAKE_CURRENT_LIST_DIR}/process_filter.cpp ${CMAKE_CURRENT_LIST_DIR}/process_transform.cpp)
target_link_libraries(process_bench PRIVATE lasprocess lasio benchmark::benchmark benchmark::benchmark_main)
