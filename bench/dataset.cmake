# The dataset layer on a table of 1,000,000 rows, and a table view over it.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(dataset_bench ${CMAKE_CURRENT_LIST_DIR}/dataset_bench.cpp)
target_link_libraries(dataset_bench PRIVATE kqframeworkui kqdataset Qt6::Widgets benchmark::benchmark)
