# The text editor: loading and colouring many lines.
add_executable(textedit_bench ${CMAKE_CURRENT_LIST_DIR}/textedit_bench.cpp)
target_link_libraries(textedit_bench PRIVATE kqtextedit benchmark::benchmark)
