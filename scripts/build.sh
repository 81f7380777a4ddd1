#!/usr/bin/env bash
# scripts/build.sh <release|asan|fuzz> : configures and builds into build/<kind>.
# TAV_CONFIGURE_ONLY=1 configures only. The fuzz kind builds the fuzz targets
# and what they link, nothing else.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
jobs=${TAV_JOBS:-$(nproc)}  # TAV_JOBS: fewer jobs where builds share the machine
# Cache hits across checkouts in other folders (CI builds in a fresh clone).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
case "$kind" in
  # Every kind compiles in batches (cmake/TavUnity.cmake):
  # about half the compile time, which keeps CI on two cores inside its time.
  release) flags=(-DCMAKE_BUILD_TYPE=Release -DTAV_BENCH=ON -DBUILD_TESTING=OFF -DCMAKE_UNITY_BUILD=ON) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DTAV_SANITIZE=ON -DBUILD_TESTING=ON -DCMAKE_UNITY_BUILD=ON) ;;
  # The fuzz kind: optimised as fuzzers are (-O1), assertions on, line tables
  # for the sanitizers' reports.
  fuzz)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAV_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_UNITY_BUILD=ON
                  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
                  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "usage: $0 release|asan|fuzz" >&2; exit 2 ;;
esac
[ "$kind" = fuzz ] && "$root/scripts/install-deps.sh" "$root/scripts/packages-fuzz.txt"
cmake -S "$root" -B "$root/build/$kind" -G Ninja "${flags[@]}" >/dev/null
[ "${TAV_CONFIGURE_ONLY:-}" = 1 ] && exit 0
targets=()
[ "$kind" = fuzz ] && targets=(--target fuzz_targets)
cmake --build "$root/build/$kind" -j "$jobs" "${targets[@]}"
