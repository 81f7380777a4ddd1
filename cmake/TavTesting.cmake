# Helpers for the areas' test and benchmark targets.
if(BUILD_TESTING)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# The check's script, by its place beside this file (an area with a project
# of its own has another PROJECT_SOURCE_DIR).
set(TAV_FAILS_NONZERO_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../testkit/fails-nonzero.sh)

# tav_check_fails_nonzero(<target> [FILTER <gtest filter>] [TIMEOUT s] [RUN_SERIAL] [KEYBOARD]
#                         [ENV VAR=value ...] [LABELS ...])
# A CTest test that runs the test program's tests of the filter (its first
# test when none is given) with a failure planted after them and passes only
# when the program then ends with a non-zero status (testkit/fails-nonzero.sh).
# The program must be linked with testkit_main. The other arguments are those
# of the program's own tests.
function(tav_check_fails_nonzero target)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(C "RUN_SERIAL;KEYBOARD" "FILTER;TIMEOUT" "ENV;LABELS" ${ARGN})
  set(test ${target}_fails_nonzero)
  add_test(NAME ${test}
    COMMAND bash ${TAV_FAILS_NONZERO_SCRIPT} $<TARGET_FILE:${target}> "${C_FILTER}")
  if(C_TIMEOUT)
    set_tests_properties(${test} PROPERTIES TIMEOUT ${C_TIMEOUT})
  endif()
  if(C_RUN_SERIAL)
    set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(C_KEYBOARD)
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK x11_keyboard)
  endif()
  if(C_ENV)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${C_ENV}")
  endif()
  if(C_LABELS)
    set_tests_properties(${test} PROPERTIES LABELS "${C_LABELS}")
  endif()
endfunction()

# tav_add_gtest(<target> [KEYBOARD] [TIMEOUT s] [TIMEOUT_OF <gtest filter> s ...] SOURCES ...
#               [LIBS ...] [ENV VAR=value ...] [LABELS ...] [FAIL_CHECK <gtest filter>])
# One GoogleTest executable registered with CTest; its tests are listed when
# CTest runs, so building never needs a display. KEYBOARD: the tests need the
# keyboard focus of the one X display, so no two of them run at once.
# TIMEOUT is each test's limit (300 s unless given); TIMEOUT_OF gives the tests
# a filter matches a limit of their own; SKIP_CODE is an exit code ctest shows
# as skipped. FAIL_CHECK chooses the tests of the program's check that a
# failed test ends it with a non-zero status (tav_check_fails_nonzero).
# A test of a suite whose name ends in "Restarted" runs only in the program
# started again by another of its tests, which names it in its filter (a
# journey's second start, the other program a test needs): CTest does not
# list it, where it could only be skipped.
function(tav_add_gtest target)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "KEYBOARD" "TIMEOUT;SKIP_CODE;FAIL_CHECK" "SOURCES;LIBS;ENV;LABELS;TIMEOUT_OF" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} testkit GTest::gmock testkit_main)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(props "")
  if(T_ENV)
    list(APPEND props ENVIRONMENT "${T_ENV}")
  endif()
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_SKIP_CODE)
    list(APPEND props SKIP_RETURN_CODE ${T_SKIP_CODE})
  endif()
  if(T_KEYBOARD)
    list(APPEND props RESOURCE_LOCK x11_keyboard)
  endif()
  set(restarted "*Restarted.*")
  set(filters "")
  while(T_TIMEOUT_OF)
    list(POP_FRONT T_TIMEOUT_OF filter secs)
    if(NOT secs)
      message(FATAL_ERROR "tav_add_gtest(${target}): TIMEOUT_OF ${filter} without its seconds")
    endif()
    if(filter MATCHES "-")
      message(FATAL_ERROR "tav_add_gtest(${target}): TIMEOUT_OF ${filter}: a filter without negative patterns")
    endif()
    list(APPEND filters ${filter})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}-${restarted}"
      PROPERTIES TIMEOUT ${secs} ${props})
  endwhile()
  list(APPEND filters ${restarted})
  list(JOIN filters ":" rest)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-${rest}"
    PROPERTIES TIMEOUT ${T_TIMEOUT} ${props})
  set(check_args "")
  if(T_KEYBOARD)
    list(APPEND check_args KEYBOARD)
  endif()
  tav_check_fails_nonzero(${target} FILTER "${T_FAIL_CHECK}" TIMEOUT ${T_TIMEOUT} ${check_args}
                          ENV ${T_ENV} LABELS ${T_LABELS})
endfunction()

# tav_test_built_after(<target> <program>)
# The test program <target> starts <program>: building <target> alone builds
# <program> first. A test reads Ninja's build graph for it (other generators
# have no such query, and register nothing).
function(tav_test_built_after target program)
  if(NOT BUILD_TESTING OR NOT CMAKE_GENERATOR MATCHES "Ninja")
    return()
  endif()
  add_test(NAME ${target}_built_after_${program}
    COMMAND ${CMAKE_MAKE_PROGRAM} -C ${CMAKE_BINARY_DIR} -t query bin/${target})
  set_tests_properties(${target}_built_after_${program} PROPERTIES
    PASS_REGULAR_EXPRESSION "\n *[|][|] bin/${program}\n")
endfunction()
