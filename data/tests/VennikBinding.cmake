# The library binding's tests: the library built beside the programs, and
# stand-in libraries (each libVennik64.so in its own folder) for the
# binding's failure texts.
set(fake_vennik_dir ${CMAKE_BINARY_DIR}/bin/fake_vennik)
set(fake_vennik_variants no_seek fail_version empty_texts warning_text error_text)
foreach(variant IN LISTS fake_vennik_variants)
  add_library(fake_vennik_${variant} SHARED ${CMAKE_CURRENT_LIST_DIR}/FakeVennik.c)
  target_include_directories(fake_vennik_${variant} PRIVATE ${PROJECT_SOURCE_DIR}/platform/vennik)
  set_target_properties(fake_vennik_${variant} PROPERTIES
    OUTPUT_NAME Vennik64 LIBRARY_OUTPUT_DIRECTORY ${fake_vennik_dir}/${variant})
endforeach()
target_compile_definitions(fake_vennik_no_seek PRIVATE FAKE_NO_SEEK)
target_compile_definitions(fake_vennik_fail_version PRIVATE FAKE_FAIL_VERSION)
target_compile_definitions(fake_vennik_warning_text PRIVATE "WARNING_TEXT=\"only a warning\"")
target_compile_definitions(fake_vennik_error_text PRIVATE "ERROR_TEXT=\"the error\""
  "WARNING_TEXT=\"only a warning\"")

tav_add_gtest(vennik_binding_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/VennikTest.cpp
  LIBS kqdata lasio las_testkit demo_clouds_lib
  ENV QT_QPA_PLATFORM=offscreen)
target_include_directories(vennik_binding_tests PRIVATE ${PROJECT_SOURCE_DIR}/framework/tests)
target_compile_definitions(vennik_binding_tests PRIVATE VENNIK_DIR="$<TARGET_FILE_DIR:Vennik64>"
  FAKE_VENNIK_DIR="${fake_vennik_dir}")
add_dependencies(vennik_binding_tests Vennik64)
foreach(variant IN LISTS fake_vennik_variants)
  add_dependencies(vennik_binding_tests fake_vennik_${variant})
endforeach()
