# The data grid on the 1,000,000-row table of the dataset benchmarks.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(datagrid_bench ${CMAKE_CURRENT_LIST_DIR}/datagrid_bench.cpp)
target_link_libraries(datagrid_bench PRIVATE kqframeworkui kqdataset Qt6::Widgets benchmark::benchmark)
