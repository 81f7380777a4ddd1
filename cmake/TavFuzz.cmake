# Fuzz targets. Each target is one LLVMFuzzerTestOneInput() and is built in
# two ways:
# - with TAV_FUZZ (clang, scripts/build.sh fuzz) as a libFuzzer program,
#   build/fuzz/bin/<name>; the target "fuzz_targets" builds them all and only
#   what they link;
# - with BUILD_TESTING (any compiler, the sanitizer test build) as a replay
#   program, <name>_replay, that runs every input kept in the tree once
#   (testkit/fuzz/FuzzReplay.cpp), registered with CTest as <name>_replay. A
#   kept input that crashes fails the test.
# The inputs kept are those of fuzz/corpus/<name>/ (small valid files to start
# from) and fuzz/crashes/<name>/ (every input a fuzzer has crashed on), beside
# the target's CMakeLists.txt, and the folders SEEDS names.

set(TAV_FUZZ_KIT ${CMAKE_CURRENT_LIST_DIR}/../testkit/fuzz)
set(TAV_FUZZ_REPLAY_DRIVER ${TAV_FUZZ_KIT}/FuzzReplay.cpp)

if(TAV_FUZZ)
  add_custom_target(fuzz_targets)
endif()
# Undefined behaviour ends a run as a crash does. Objects compiled for the
# fuzzer but linked into its targets take TAV_FUZZ_OBJECT_OPTIONS.
set(TAV_FUZZ_SANITIZE address,undefined -fno-sanitize-recover=undefined)
set(TAV_FUZZ_OBJECT_OPTIONS -fsanitize=fuzzer-no-link,${TAV_FUZZ_SANITIZE})

# The area's fuzz folder is added for either kind.
function(tav_fuzz_area)
  if((TAV_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang") OR BUILD_TESTING)
    add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
  endif()
endfunction()

# tav_fuzz_target(<name> SOURCES ... [INSTRUMENTED ...] [REPLAY_LIBS ...] [LIBS ...]
#                 [INCLUDES ...] [DEFINES ...] [SEEDS ...])
# SOURCES: the target's source and the units it tests, compiled into both
# programs. INSTRUMENTED: sources or $<TARGET_OBJECTS:...> compiled for the
# fuzzer (coverage inside them); the replay links REPLAY_LIBS in their place.
# LIBS are linked by both. An INSTRUMENTED source of a library the target also
# links is compiled on its own there, outside the unity batches (see
# tav_unity_skip), so that the library's copy of it is never linked beside
# the target's.
function(tav_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;INSTRUMENTED;REPLAY_LIBS;LIBS;INCLUDES;DEFINES;SEEDS" ${ARGN})
  if(TAV_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    foreach(src IN LISTS F_INSTRUMENTED)
      if(NOT src MATCHES "^\\$<")
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
        set_property(GLOBAL APPEND PROPERTY TAV_FUZZ_ALONE ${rel})
        set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
    add_executable(${name} ${F_SOURCES} ${F_INSTRUMENTED})
    target_include_directories(${name} PRIVATE ${F_INCLUDES} ${TAV_FUZZ_KIT})
    target_compile_definitions(${name} PRIVATE ${F_DEFINES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,${TAV_FUZZ_SANITIZE})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,${TAV_FUZZ_SANITIZE})
    add_dependencies(fuzz_targets ${name})
  endif()
  if(BUILD_TESTING)
    set(replay ${name}_replay)
    add_executable(${replay} ${TAV_FUZZ_REPLAY_DRIVER} ${F_SOURCES})
    target_include_directories(${replay} PRIVATE ${F_INCLUDES} ${TAV_FUZZ_KIT})
    target_compile_definitions(${replay} PRIVATE ${F_DEFINES})
    target_link_libraries(${replay} PRIVATE ${F_LIBS} ${F_REPLAY_LIBS})
    set(folders ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/crashes/${name})
      list(APPEND folders ${CMAKE_CURRENT_SOURCE_DIR}/crashes/${name})
    endif()
    list(APPEND folders ${F_SEEDS})
    add_test(NAME ${replay} COMMAND ${replay} ${folders})
    set_tests_properties(${replay} PROPERTIES TIMEOUT 600 LABELS fuzz_replay)
  endif()
endfunction()
