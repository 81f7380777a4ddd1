# The launcher's window: panels built and drawn, a large folder listed,
# headers summarised, footprints traced, map frames drawn, a tool's standard
# error read (run under an X server, e.g. xvfb-run -a).
if(TARGET launchergui)
  add_executable(launcher_bench ${CMAKE_CURRENT_LIST_DIR}/launcher_panels.cpp ${CMAKE_CURRENT_LIST_DIR}/launcher_map.cpp
    ${CMAKE_CURRENT_LIST_DIR}/launcher_runner.cpp)
  target_include_directories(launcher_bench PRIVATE ${PROJECT_SOURCE_DIR}/launcher/io/tests)
  target_link_libraries(launcher_bench PRIVATE launchergui benchmark::benchmark)
endif()
