# Compression library: reading 10 million points through vennik_read_point
# and the point pointer beside the launcher's reader on the same file (LAS
# format 1, LAZ format 6).
add_executable(vennik_bench ${CMAKE_CURRENT_LIST_DIR}/vennik_read.cpp)
target_include_directories(vennik_bench PRIVATE ${PROJECT_SOURCE_DIR}/platform/vennik/tests)
target_compile_definitions(vennik_bench PRIVATE VENNIK_LIBRARY_PATH="$<TARGET_FILE:Vennik64>")
target_link_libraries(vennik_bench PRIVATE vennik_api lasio demo_clouds_lib benchmark::benchmark
  ${CMAKE_DL_LIBS})
add_dependencies(vennik_bench Vennik64)
