# Drawing point blocks through the 3D view's scene graph against a bare
# vertex-buffer draw of the same points (run under an X server with
# QT_QPA_PLATFORM=xcb, e.g. xvfb-run -a).
if(TARGET kqscene3d)
  add_executable(scene3d_bench ${CMAKE_CURRENT_LIST_DIR}/scene3d_points.cpp)
  target_link_libraries(scene3d_bench PRIVATE kqscene3d benchmark::benchmark)
endif()
