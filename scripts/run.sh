#!/usr/bin/env bash
# Installs what is missing, builds the release programs and runs the main job:
# the demo folder is written afresh and tavenor opens it (under Xvfb without a
# display, saving the screen as build/demo/tavenor.png). Then harbeck compares
# two of its point files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
bin="$root/build/release/bin"
demo="$root/build/demo"
"$root/scripts/demo.sh" "$bin" "$demo"

echo
echo "== harbeck: the same scan written twice, then against another format"
"$bin/demo_clouds" -points 300000 -format 1 -seed 7 "$demo/again_f1.las"
"$bin/harbeck" -i "$demo/terrain_f1.las" -i "$demo/again_f1.las" && echo "  identical (exit 0)"
"$bin/harbeck" -i "$demo/terrain_f1.las" -i "$demo/terrain_f3.las" || echo "  different (exit 1)"
