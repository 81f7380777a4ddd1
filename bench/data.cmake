# Tavenor's data layer: point conversion, statistics and the near search over
# 10 million points; reading shapefiles.
add_executable(data_bench ${CMAKE_CURRENT_LIST_DIR}/data_points.cpp ${CMAKE_CURRENT_LIST_DIR}/data_shp.cpp)
target_link_libraries(data_bench PRIVATE kqdata benchmark::benchmark benchmark::benchmark_main)
