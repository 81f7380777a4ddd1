# Point colouring: a 10-million-point block of the demo cloud coloured by the
# default colourizer of each mode, a three-item chain and Precise.
add_executable(colour_bench ${CMAKE_CURRENT_LIST_DIR}/colour_block.cpp)
target_link_libraries(colour_bench PRIVATE kqview3d demo_clouds_lib benchmark::benchmark benchmark::benchmark_main)
