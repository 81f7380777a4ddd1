# Reading every point of a 56 MB LAS opened through the one opening, beside
# the plain stdio stream the readers used before it and beside `cat`.
add_executable(las_open_bench ${CMAKE_CURRENT_LIST_DIR}/las_open.cpp)
target_link_libraries(las_open_bench PRIVATE lasio demo_clouds_lib benchmark::benchmark)
