#!/usr/bin/env bash
# Times harbeck against cmp on two 1 GiB files: equal, and differing near the
# end. Run after scripts/build.sh release; the files live in a temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
harbeck="$root/build/release/bin/harbeck"
work=$(mktemp -d "${TMPDIR:-/tmp}/harbeck-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
size=$((1024 * 1024 * 1024))
head -c $size /dev/urandom > "$work/a"
cp "$work/a" "$work/b"
cp "$work/a" "$work/c"
printf 'Z' | dd of="$work/c" bs=1 seek=$((size - 100)) conv=notrunc status=none
cat "$work/a" "$work/b" "$work/c" > /dev/null   # into the page cache

t() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N); awk "BEGIN{print $e - $s}"; }
min() { awk "BEGIN{print ($1 < $2) ? $1 : $2}"; }
for pair in "b equal" "c differing-near-end"; do
  set -- $pair
  best_h=999 best_c=999
  for _ in 1 2 3; do
    h=$(t "$harbeck" -i "$work/a" -i "$work/$1"); c=$(t cmp "$work/a" "$work/$1")
    best_h=$(min "$h" "$best_h")
    best_c=$(min "$c" "$best_c")
  done
  printf '%-22s harbeck %6.3f s   cmp %6.3f s\n' "$2" "$best_h" "$best_c"
done
