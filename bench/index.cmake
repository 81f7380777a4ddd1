# Spatial index: a small-rectangle query on a 10-million-point file through
# its index beside a full scan (points read and time).
add_executable(index_bench ${CMAKE_CURRENT_LIST_DIR}/index_query.cpp)
target_include_directories(index_bench PRIVATE ${CMAKE_SOURCE_DIR}/launcher/io/tests)
target_link_libraries(index_bench PRIVATE lasio demo_clouds_lib benchmark::benchmark)
