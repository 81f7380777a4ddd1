# The file list on a folder of 100,000 files, beside a bare folder walk.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(filelist_bench ${CMAKE_CURRENT_LIST_DIR}/filelist_bench.cpp)
target_link_libraries(filelist_bench PRIVATE kqapp benchmark::benchmark)
