#!/usr/bin/env bash
# Installs what is missing, builds the release programs and runs the main job.
# The windowed workbench is not there yet, so the job shows what the project
# can do so far: it writes a demo folder of synthetic laser scans (LAS and
# LAZ), simplifies a contour-line stream and compares files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
bin="$root/build/release/bin"
demo="$root/build/demo"
mkdir -p "$demo"

echo
echo "== demo point clouds in $demo"
for spec in "terrain_f1.las 1" "terrain_f3.las 3" "terrain_f3.laz 3" "terrain_f6.laz 6" "terrain_f8.laz 8"; do
  set -- $spec
  "$bin/demo_clouds" -points 500000 -format "$2" -seed 7 "$demo/$1"
  printf '  %-16s format %-2s %10d bytes\n' "$1" "$2" "$(stat -c %s "$demo/$1")"
done

echo
echo "== ostvale: simplifying contour lines (segments under 0.5, bumps under 2 square units)"
awk 'BEGIN {
  n = 0
  for (line = 0; line < 50; line++) {
    first = n + 1
    for (i = 0; i < 400; i++) {
      a = i * 6.2831853 / 400; r = 100 + line * 5 + 0.8 * sin(a * 37)
      printf "v %.3f %.3f %d\n", r * cos(a), r * sin(a), line * 2; n++
      if (i > 0) printf "l %d %d\n", n - 1, n
    }
    printf "l %d %d\n", n, first
  }
}' > "$demo/contours.sla"
"$bin/ostvale" -i "$demo/contours.sla" -o "$demo/contours.shp" -length 0.5 -area 2
"$bin/ostvale" -i "$demo/contours.sla" -o "$demo/contours.kml" -length 0.5 -area 2
printf '  contours.sla %d bytes -> contours.shp %d bytes, contours.kml %d bytes\n' \
  "$(stat -c %s "$demo/contours.sla")" "$(stat -c %s "$demo/contours.shp")" "$(stat -c %s "$demo/contours.kml")"
if command -v ogrinfo >/dev/null; then
  ogrinfo -so -al "$demo/contours.shp" | grep -E 'Geometry|Feature Count' | sed 's/^/  /'
fi

echo
echo "== harbeck: the same scan written twice, then against another format"
"$bin/demo_clouds" -points 500000 -format 1 -seed 7 "$demo/again_f1.las"
"$bin/harbeck" -i "$demo/terrain_f1.las" -i "$demo/again_f1.las" && echo "  identical (exit 0)"
"$bin/harbeck" -i "$demo/terrain_f1.las" -i "$demo/terrain_f3.las" || echo "  different (exit 1)"
