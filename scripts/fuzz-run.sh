#!/usr/bin/env bash
# scripts/fuzz-run.sh <seconds> [target ...] : builds the fuzz kind and runs
# the point readers' fuzz targets (or those named) for that many seconds, all
# at once, one process each, under AddressSanitizer and
# UndefinedBehaviorSanitizer. Each starts from its corpus in the tree
# (<area>/fuzz/corpus/<target>/) and keeps going past a crash. Then prints,
# per target, the executions, the coverage (cov: edges, ft: features), the
# corpus size and the crashes with their sanitizer summaries; the inputs that
# crashed are in build/fuzz/run/<target>/artifacts/, the corpus grown in
# build/fuzz/run/<target>/corpus/, the log in build/fuzz/run/<target>/log.
# TAV_FUZZ_NO_BUILD=1 skips the build; TAV_FUZZ_TIMEOUT=<seconds> sets how long one
# input may run before it counts as a timeout (30).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 <seconds> [target ...]" >&2
  exit 2
fi
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(lasio_fuzz vennik_fuzz codec_fuzz format_fuzz text_fuzz index_fuzz shp_fuzz)

[ "${TAV_FUZZ_NO_BUILD:-}" = 1 ] || bash "$root/scripts/build.sh" fuzz
bin="$root/build/fuzz/bin"
run="$root/build/fuzz/run"

corpus_of() {
  local found
  found=$(cd "$root" && ls -d -- */fuzz/corpus/"$1" */*/fuzz/corpus/"$1" 2>/dev/null | head -1)
  [ -n "$found" ] || { echo "$1: no corpus folder in the tree" >&2; exit 2; }
  echo "$root/$found"
}

pids=()
for t in "${targets[@]}"; do
  [ -x "$bin/$t" ] || { echo "$t: no such fuzz target in $bin" >&2; exit 2; }
  seeds=$(corpus_of "$t")
  rm -rf "${run:?}/$t"
  mkdir -p "$run/$t/corpus" "$run/$t/artifacts"
  # -fork=1 with the ignore switches: a crash is kept and the run goes on.
  # Leaks inside system libraries (the fonts of a target with widgets) are the tests'.
  (cd "$run/$t" && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0 \
     exec "$bin/$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
       -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout="${TAV_FUZZ_TIMEOUT:-30}" \
       -close_fd_mask=3 -artifact_prefix="$run/$t/artifacts/" corpus "$seeds" >log 2>&1) &
  pids+=($!)
done
echo "running ${targets[*]} for $seconds s; logs in $run/<target>/log"
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done

printf '\n%-14s %12s %7s %7s %7s %15s\n' target executions cov ft corpus oom/timeout/crash
for t in "${targets[@]}"; do
  # The last statistics line of the fork mode: #runs: cov: n ft: n corp: n exec/s n oom/timeout/crash: a/b/c ...
  line=$(grep -a '^#[0-9]*: cov:' "$run/$t/log" | tail -1 || true)
  field() { sed -n "s|.*$1 \([0-9/]*\).*|\1|p" <<<"$line"; }
  printf '%-14s %12s %7s %7s %7s %15s\n' "$t" "$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$line")" \
    "$(field cov:)" "$(field ft:)" "$(field corp:)" "$(field oom/timeout/crash:)"
done
# What each kept crash is: its sanitizer summary, once per kind (the fork
# mode's log holds only a crash's first line).
for t in "${targets[@]}"; do
  for input in "$run/$t"/artifacts/crash-*; do
    [ -e "$input" ] || continue
    (cd "$run/$t" && "$bin/$t" -runs=1 "$input" 2>&1 | grep -a -m1 '^SUMMARY' | sed "s|^|$t: |; s|/[^ ]*/\.\./\.\./||g" || true)
  done
done | sort | uniq -c
echo "(crashes: oom/timeout/crash; the inputs in $run/<target>/artifacts/)"
exit $status
