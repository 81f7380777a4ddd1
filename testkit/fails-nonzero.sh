#!/usr/bin/env bash
# fails-nonzero.sh <test program> [gtest filter]
# A test program must end with a non-zero status when a test failed, also
# when the tests it ran left windows, servers or children behind. Runs the
# tests of the filter (the program's first test when none is given) with one
# failure planted after them (TAV_TEST_PLANT_FAILURE, testkit/TestMain.cpp)
# and fails unless the chosen tests passed, the planted failure was reported
# and the program's status is not 0.
set -uo pipefail
program=$1
filter=${2:-}
if [ -z "$filter" ]; then
  # The first test: a line without indent names the suite, the next
  # indented one a test of it.
  filter=$("$program" --gtest_list_tests | awk '
    /^[^ ]/ { suite = $1; next }
    /^  [^ ]/ { print suite $1; exit }')
fi
if [ -z "$filter" ]; then
  echo "fails-nonzero: $program lists no test" >&2
  exit 1
fi
out=$(TAV_TEST_PLANT_FAILURE=1 "$program" --gtest_filter="$filter" 2>&1)
status=$?
printf '%s\n' "$out"
if ! grep -q '^\[       OK \] ' <<<"$out"; then
  echo "fails-nonzero: no test of '$filter' passed in $program: the check needs one that passes" >&2
  exit 1
fi
if ! grep -q 'planted failure' <<<"$out"; then
  echo "fails-nonzero: $program did not report the planted failure (does it use testkit_main?)" >&2
  exit 1
fi
if [ "$status" -eq 0 ]; then
  echo "fails-nonzero: $program ended with status 0 after a failed test" >&2
  exit 1
fi
echo "fails-nonzero: $program ended with status $status after a failed test, as it must"
