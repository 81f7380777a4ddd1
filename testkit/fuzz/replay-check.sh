#!/usr/bin/env bash
# replay-check.sh <replay program of ReplayProbe.cpp>: the replay passes over
# inputs read within their bounds, and fails, naming the input and the
# sanitizer's finding, when one reads a byte past its end (each input is
# given in a buffer of its exact size); a folder without inputs fails too.
set -uo pipefail
replay=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/calm" "$dir/mixed" "$dir/empty"
printf 'calm input' >"$dir/calm/a"
printf '' >"$dir/calm/b"
cp "$dir/calm/a" "$dir/mixed/a"
printf 'over the end' >"$dir/mixed/over"
fail() { echo "FAIL: $*"; exit 1; }

out=$("$replay" "$dir/calm" 2>&1) || fail "calm inputs: exit $?: $out"
grep -q '^2 inputs replayed$' <<<"$out" || fail "calm inputs: not both replayed: $out"

out=$("$replay" "$dir/mixed" 2>&1) && fail "an input read past its end: the replay passed: $out"
grep -q 'heap-buffer-overflow' <<<"$out" || fail "an input read past its end: no overflow reported: $out"
grep -q "$dir/mixed/over" <<<"$out" || fail "an input read past its end: not named: $out"

out=$("$replay" "$dir/empty" 2>&1) && fail "no input: the replay passed: $out"
echo "replay checked"
