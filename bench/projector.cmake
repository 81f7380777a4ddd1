# Conversions of the coordinate projector to longitude and latitude.
if(TARGET lasprojection)
  add_executable(projector_bench ${CMAKE_CURRENT_LIST_DIR}/projector_bench.cpp)
  target_link_libraries(projector_bench PRIVATE lasprojection benchmark::benchmark benchmark::benchmark_main)
endif()
