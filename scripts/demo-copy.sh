#!/usr/bin/env bash
# scripts/demo-copy.sh <journeydir> <to> <bindir> : the demo folder for a journey
# test, copied into <to>. One template per build is written by demo.sh into
# <journeydir>/demo-template under a lock (tests run side by side) and written
# anew when the programs or demo.sh are newer; each copy takes the large tool
# programs as hard links.
set -e
here=$(cd "$(dirname "$0")" && pwd)
exec 9>"$1/demo.lock"; flock 9
tpl="$1/demo-template"
if [ ! -f "$tpl/.stamp" ] || [ "$3/demo_clouds" -nt "$tpl/.stamp" ] || [ "$here/demo.sh" -nt "$tpl/.stamp" ] ||
   [ "$3/brekkans/dunmere64" -nt "$tpl/.stamp" ]; then
  rm -rf "$tpl" "$tpl.tmp"
  TAV_DEMO_WRITE_ONLY=1 bash "$here/demo.sh" "$3" "$tpl.tmp" >/dev/null
  touch "$tpl.tmp/.stamp"
  mv "$tpl.tmp" "$tpl"
fi
mkdir -p "$2"
for f in "$tpl"/* "$tpl"/.stamp; do
  if [ "$(basename "$f")" = brekkans ]; then cp -al "$f" "$2/"; else cp -a "$f" "$2/"; fi
done
# the project names the folder it was written for
sed -i "s|$tpl.tmp|$2|g" "$2/demo.quelt"
