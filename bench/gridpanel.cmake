# The grid panel frame on the 1,000,000-row table of the dataset benchmarks.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(gridpanel_bench ${CMAKE_CURRENT_LIST_DIR}/gridpanel_bench.cpp)
target_link_libraries(gridpanel_bench PRIVATE kqframeworkui kqdataset Qt6::Widgets benchmark::benchmark)
