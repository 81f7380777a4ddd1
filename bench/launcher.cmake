# The launcher's window: panels built and drawn, a large folder listed (run
# under an X server, e.g. xvfb-run -a).
if(TARGET launchergui)
  add_executable(launcher_bench ${CMAKE_CURRENT_LIST_DIR}/launcher_panels.cpp)
  target_link_libraries(launcher_bench PRIVATE launchergui benchmark::benchmark)
endif()
