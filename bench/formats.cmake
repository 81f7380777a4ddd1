# Non-LAS point and raster readers: points (or cells) per second of each
# reader beside the LAS reader on the same points in the same run.
add_executable(formats_bench ${CMAKE_CURRENT_LIST_DIR}/format_readers.cpp)
target_link_libraries(formats_bench PRIVATE lasio demo_clouds_lib benchmark::benchmark)
