# LAZ decoding of 10-million-point demo scans (formats 1, 3, 6, 7) beside
# `zstd -3 -d` on the same LAS and beside encoding the points; plain LAS
# reading beside `cat`; a 56 MB LAS read through the one opening beside a plain
# stdio stream and `cat`. All in CPU time (user + system) of paired runs.
add_executable(laz_vs_zstd ${CMAKE_CURRENT_LIST_DIR}/laz_vs_zstd.cpp)
target_link_libraries(laz_vs_zstd PRIVATE lasio demo_clouds_lib benchmark::benchmark)
