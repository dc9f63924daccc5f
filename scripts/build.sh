#!/usr/bin/env bash
# Builds the engine (no tests) in one of three ways; prints the binary's path last.
#
#   scripts/build.sh portable|native|pgo [BUILD_DIR]
#     portable  runs on any x86-64: what CI tests, for a binary that must run elsewhere
#     native    uses every instruction of this machine (-march=native); runs only on machines like it
#     pgo       native, link-time optimised and profile-guided (trained on the benchmark and perft):
#               the fastest here, and what scripts/run.sh builds (needs GCC)
#   BUILD_DIR defaults to build/<way>. The build's own output goes to standard error, so that a
#   program reading the engine's standard output sees only the path.
set -euo pipefail
cd "$(dirname "$0")/.."
way="${1:-}"
case "$way" in
  portable) options=() ;;
  native) options=(-DTOVRIN_NATIVE=ON) ;;
  pgo) options=(-DTOVRIN_NATIVE=ON -DTOVRIN_LTO=ON -DTOVRIN_PGO=ON) ;;
  *) sed -n '2,11p' "$0" >&2; exit 1 ;;
esac
dir="${2:-build/$way}"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTOVRIN_BUILD_TESTS=OFF -DTOVRIN_NATIVE=OFF \
  -DTOVRIN_LTO=OFF -DTOVRIN_PGO=OFF "${options[@]}" >&2
cmake --build "$dir" -j"$(nproc)" --target tovrin >&2
echo "$dir/tovrin"
