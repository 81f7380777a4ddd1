# The pool-bound 3D view: time from selecting a 10-million-point LAZ file to
# its first points drawn (run under an X server with QT_QPA_PLATFORM=xcb,
# e.g. xvfb-run -a).
if(TARGET kqview3d)
  add_executable(view3d_bench ${CMAKE_CURRENT_LIST_DIR}/view3d_first_points.cpp)
  target_link_libraries(view3d_bench PRIVATE kqview3d demo_clouds_lib benchmark::benchmark)
  add_dependencies(view3d_bench Vennik64)
endif()
