# The tavenor program opening a large project (many stored views, a field of
# many MB): time from its start to the project open (its stored view shown),
# and its resident memory then (run under an
# X server with QT_QPA_PLATFORM=xcb, e.g. xvfb-run -a, and TAV_BENCH_DEMO set
# to a demo folder written by TAV_DEMO_WRITE_ONLY=1 scripts/demo.sh).
if(TARGET tavenor)
  add_executable(tavenor_views_bench ${CMAKE_CURRENT_LIST_DIR}/tavenor_views.cpp)
  target_link_libraries(tavenor_views_bench PRIVATE benchmark::benchmark Qt6::Core)
  # the project of many views, written as the journeys write it
  target_include_directories(tavenor_views_bench PRIVATE ${CMAKE_SOURCE_DIR}/testkit)
  add_dependencies(tavenor_views_bench tavenor)
endif()
