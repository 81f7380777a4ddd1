# Point I/O: reading and writing LAS beside the time cat needs for the same bytes.
add_executable(lasio_bench ${CMAKE_CURRENT_LIST_DIR}/lasio_read_write.cpp)
target_link_libraries(lasio_bench PRIVATE lasio demo_clouds_lib benchmark::benchmark)
