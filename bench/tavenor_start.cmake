# The tavenor program: time from its start to a running main window with
# every frame, and its resident memory then (run under an X server with
# QT_QPA_PLATFORM=xcb, e.g. xvfb-run -a).
if(TARGET tavenor)
  add_executable(tavenor_start_bench ${CMAKE_CURRENT_LIST_DIR}/tavenor_start.cpp)
  target_link_libraries(tavenor_start_bench PRIVATE benchmark::benchmark Qt6::Core)
  add_dependencies(tavenor_start_bench tavenor)
endif()
