#!/usr/bin/env bash
# Installs what is missing, builds the release programs and runs the main job.
# The windowed programs are not there yet: this shows what the project can do
# so far, the byte comparison tool on a pair of files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
bin="$root/build/release/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== harbeck: comparing two files that differ in three bytes"
head -c 1000000 /dev/urandom > "$work/a.bin"
cp "$work/a.bin" "$work/b.bin"
printf 'XYZ' | dd of="$work/b.bin" bs=1 seek=500000 conv=notrunc status=none
"$bin/harbeck" -v -i "$work/a.bin" -i "$work/b.bin" || true
