# The notes page loading a project's note: lines of 80 characters and one
# long line, up to the editor's limits and beyond them.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(notes_bench ${CMAKE_CURRENT_LIST_DIR}/notes_bench.cpp)
target_link_libraries(notes_bench PRIVATE kqapp benchmark::benchmark)
