# Tool documentation: the search over all READMEs in the background, 500
# files of 50 KB, and a second search that overtakes the first.
add_executable(console_toolframes ${CMAKE_CURRENT_LIST_DIR}/console_toolframes.cpp)
target_link_libraries(console_toolframes PRIVATE kqconsole benchmark::benchmark)
