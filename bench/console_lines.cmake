# Console command lines: a keystroke (the item under the caret re-tokenized)
# and a full matching pass (every Enter) over a 5,000-line console.
add_executable(console_lines ${CMAKE_CURRENT_LIST_DIR}/console_lines.cpp)
target_link_libraries(console_lines PRIVATE kqconsole benchmark::benchmark)
target_compile_definitions(console_lines PRIVATE TAV_BREKKANS_DIR="${TAV_BREKKANS_DIR}")
add_dependencies(console_lines brekkans)
