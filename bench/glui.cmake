# Redraw of a panel of 300 controls (run under an X server, e.g. xvfb-run -a).
if(TARGET glui)
  add_executable(glui_bench ${CMAKE_CURRENT_LIST_DIR}/glui_redraw.cpp)
  target_link_libraries(glui_bench PRIVATE glui benchmark::benchmark)
endif()
