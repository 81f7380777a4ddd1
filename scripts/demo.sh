#!/usr/bin/env bash
# scripts/demo.sh <bindir> <demofolder>
# Writes the demo folder afresh (point clouds in several LAS/LAZ formats, a
# contour shapefile, a tools folder with the stand-in tools and their
# READMEs, the sample tool catalogue and the project demo.quelt) and opens
# tavenor on it. Without a display tavenor runs under Xvfb with its data
# folder inside the demo folder; the screen is saved as tavenor.png once the
# main window runs, shows the selected file's information and has read its
# points (or after 60 s),
# then tavenor is ended with SIGTERM. Prints the picture's path; fails without one.
# With TAV_DEMO_WRITE_ONLY=1 it writes the folder and opens nothing.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 <bindir> <demofolder>" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "$1" && pwd)
demo=$2
for f in tavenor demo_clouds ostvale brekkans/dunmere64; do
  [ -x "$bin/$f" ] || { echo "missing $bin/$f: build first" >&2; exit 1; }
done
rm -rf "$demo"
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)

echo "== demo point clouds in $demo"
for spec in "terrain_f1.las 1" "terrain_f3.las 3" "terrain_f3.laz 3" "terrain_f6.laz 6" "terrain_f8.laz 8"; do
  set -- $spec
  "$bin/demo_clouds" -points 300000 -format "$2" -seed 7 "$demo/$1"
  printf '  %-16s format %-2s %10d bytes\n' "$1" "$2" "$(stat -c %s "$demo/$1")"
done

echo "== contour lines: ostvale writes the shapefile"
# Rings around the middle of the clouds' area (from the bounds in the first
# cloud's header: max x, min x, max y, min y), all inside it; the centre goes
# in as the offset.
set -- $(od -A n -t f8 -j 179 -N 32 "$demo/terrain_f1.las")
awk -v x1="$1" -v x0="$2" -v y1="$3" -v y0="$4" 'BEGIN {
  half = (x1 - x0 < y1 - y0 ? x1 - x0 : y1 - y0) / 2 - 1
  printf "# offset_d %.3f %.3f 0\n", (x0 + x1) / 2, (y0 + y1) / 2
  n = 0
  for (line = 0; line < 50; line++) {
    first = n + 1
    for (i = 0; i < 400; i++) {
      a = i * 6.2831853 / 400; r = half * (0.08 + line * 0.0185) + 0.8 * sin(a * 37)
      printf "v %.3f %.3f %d\n", r * cos(a), r * sin(a), line * 2; n++
      if (i > 0) printf "l %d %d\n", n - 1, n
    }
    printf "l %d %d\n", n, first
  }
}' > "$demo/contours.sla"
"$bin/ostvale" -i "$demo/contours.sla" -o "$demo/contours.shp" -length 0.5 -area 2
rm -f "$demo/contours.sla"

echo "== tools folder and sample catalogue"
tools="$demo/brekkans"
mkdir -p "$tools"
# The tools are one program under many names (hard links): linked to the build
# where the demo folder shares its file system, else copied with the links kept.
mapfile -t files < <(find "$bin/brekkans" -maxdepth 1 -type f ! -name '*.db3')
cp -al "${files[@]}" "$tools/" 2>/dev/null || cp -a "${files[@]}" "$tools/"
home="$demo/home"
data="$home/Documents/Corvanel/tavenor"
mkdir -p "$data"
sqlite3 -bail "$data/brekkans.db3.tmp" ".read $root/data/sql/brekkans.sql" ".read $root/platform/suite/brekkans.sql"
mv "$data/brekkans.db3.tmp" "$data/brekkans.db3"
echo "  $(ls "$tools" | wc -l) files in $tools, catalogue $data/brekkans.db3"

cat > "$demo/demo.quelt" <<JSON
{
  "LasFiles": {
    "Dir": "$demo",
    "FileCurrent": "terrain_f1.las"
  }
}
JSON

# The user-mode question is answered (expert) and the tools folder is left to
# the settings page's own search, which finds it on PATH.
cat > "$data/tavenor.ini" <<INI
[frSettings]
cbxAskUserMode=0
rgpUserMode=1
INI

# TAV_DEMO_WRITE_ONLY=1: the folder only (the journey tests start tavenor themselves).
[ "${TAV_DEMO_WRITE_ONLY:-}" = 1 ] && exit 0

export PATH="$tools:$PATH"
if [ -n "${DISPLAY:-}" ]; then
  echo "== tavenor on $demo/demo.quelt"
  HOME="$home" "$bin/tavenor" /user_private "$demo/demo.quelt"
  exit 0
fi

echo "== tavenor under Xvfb"
png="$demo/tavenor.png"
log="$data/tavenor.log"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
export LIBGL_ALWAYS_SOFTWARE=1
HOME="$home" xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  bin=$1; quelt=$2; log=$3; png=$4
  "$bin/tavenor" /user_private /log2file "$quelt" &
  pid=$!
  for _ in $(seq 1 120); do
    # the window runs, shows the file information and has the points read
    if [ -f "$log" ] && grep -q "main window running" "$log" && grep -q "file information \[" "$log" &&
       grep -q "✔\[" "$log"; then break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  sleep 2
  import -window root "$png" || true
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
' _ "$bin" "$demo/demo.quelt" "$log" "$png"
if [ ! -s "$png" ]; then
  echo "no screenshot written; log: $log" >&2
  exit 1
fi
echo "$png"
