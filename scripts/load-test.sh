#!/usr/bin/env bash
# scripts/load-test.sh [runs] [ctest args...] : the test suite as a loaded two-core
# CI machine runs it. The test build (build/asan, as scripts/test.sh makes it) runs
# with `ctest -j4` pinned to two cores while stress-ng keeps the same two cores
# busy; then the journey and screen tests run once more, three processes at a
# time. Repeats <runs> times (3 by default) and prints each run's failures
# and time. Exits non-zero when any run had a failure.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
[ $# -gt 0 ] && shift
"$root/scripts/install-deps.sh" "$root/scripts/packages-load.txt"
build="$root/build/asan"
[ -f "$build/CTestTestfile.cmake" ] || { echo "no test build: run scripts/test.sh first" >&2; exit 2; }

cores=${TAV_LOAD_CORES:-0,1}
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
logs="$root/build/load-test"
mkdir -p "$logs"

taskset -c "$cores" stress-ng --cpu 2 --timeout 0 >/dev/null 2>&1 &
stress=$!
trap 'kill $stress 2>/dev/null' EXIT

failed=0
for run in $(seq 1 "$runs"); do
  start=$(date +%s)
  log="$logs/run$run.log"
  (cd "$build" && taskset -c "$cores" xvfb-run -a -s "-screen 0 1600x1000x24" \
     ctest --output-on-failure -j4 "$@") >"$log" 2>&1
  rc=$?
  # The journey and screen tests again, three processes at a time (the random
  # walks, the longest of them, ran above).
  (cd "$build" && taskset -c "$cores" xvfb-run -a -s "-screen 0 1600x1000x24" \
     ctest --output-on-failure -j3 -L journey -E Walk "$@" &&
   taskset -c "$cores" xvfb-run -a -s "-screen 0 1600x1000x24" \
     ctest --output-on-failure -j3 -R screen "$@") >"$log.parallel" 2>&1
  prc=$?
  secs=$(( $(date +%s) - start ))
  echo "== run $run: ${secs}s, suite exit $rc, parallel journeys exit $prc"
  grep -h -E '^\s*[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)\)' \
    "$log" "$log".parallel* | sed 's/^/   /'
  [ $rc -ne 0 ] || [ $prc -ne 0 ] && failed=1
done
exit $failed
