# LAZ coder: points per second decoding and encoding formats 1 and 3, and the
# compressed size of a generated cloud beside its uncompressed size.
add_executable(codec_bench ${CMAKE_CURRENT_LIST_DIR}/codec_bench.cpp)
target_include_directories(codec_bench PRIVATE ${PROJECT_SOURCE_DIR}/launcher/codec/tests)
target_link_libraries(codec_bench PRIVATE lascodec lasio benchmark::benchmark_main)
