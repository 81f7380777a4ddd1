# The 3D view's pick: the near search around the pointer on 10 million points,
# shown on the GUI thread, over an empty and a dense spot (offscreen).
if(TARGET kqview3d)
  add_executable(view3d_pick_bench ${CMAKE_CURRENT_LIST_DIR}/view3d_pick.cpp)
  target_link_libraries(view3d_pick_bench PRIVATE kqview3d benchmark::benchmark)
  add_dependencies(view3d_pick_bench Vennik64)
endif()
