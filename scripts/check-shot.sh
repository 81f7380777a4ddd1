#!/usr/bin/env bash
# scripts/check-shot.sh <png> : fails unless the screenshot of the run command
# shows the demo cloud. The demo opens in the classification colours (ground,
# vegetation, buildings): the picture must hold enough strongly coloured,
# non-blue pixels; the window's own colours (grey, the blue selection, a few
# coloured texts) stay far below that.
set -euo pipefail
png=${1:?usage: $0 <png>}
[ -s "$png" ] || { echo "check-shot: no screenshot at $png" >&2; exit 1; }
least=${TAV_SHOT_LEAST:-10000}
count=$(convert "$png" -format %c histogram:info:- |
  sed -n 's/^ *\([0-9]*\): *( *\([0-9.]*\), *\([0-9.]*\), *\([0-9.]*\).*/\1 \2 \3 \4/p' | awk '
  { n = $1; r = $2; g = $3; b = $4
    hi = r; if (g > hi) hi = g; if (b > hi) hi = b
    lo = r; if (g < lo) lo = g; if (b < lo) lo = b
    if (hi - lo >= 60 && b < hi) sum += n }
  END { print sum + 0 }')
if [ "$count" -lt "$least" ]; then
  echo "check-shot: $png shows no point cloud ($count coloured pixels, at least $least expected)" >&2
  exit 1
fi
echo "check-shot: $png shows the cloud ($count coloured pixels)"
