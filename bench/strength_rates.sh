#!/usr/bin/env bash
# The strength limit on real searches: the node rate that speed mode holds at Elo 1000, 1500,
# 2000 and 2500 in 5-second searches (with 1 thread, 2 YBWC threads and 2 Lazy SMP threads),
# and the nodes per move that nodes mode gives over one game at Elo 1500 under a 10+0.1 clock
# and one under a 2+0.02 clock.
#
#   bench/strength_rates.sh [BUILD_DIR]        (default: build/release, a configured build with tests)
#
# Builds the strength_bench target in BUILD_DIR and runs it; takes about
# two minutes. Rates can only come out lower than the limit when other programs take the cores
# (a busy machine slows the full-speed search); look at `top` first and say what else ran.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/release}"
bin="$build/strength_bench"
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "no build in $build: configure it first (cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release)" >&2
  exit 1
fi
cmake --build "$build" --target strength_bench >&2

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$bin" --threads 1
echo
"$bin" --threads 2 --rates-only
echo
"$bin" --threads 2 --lazy --rates-only
echo "== load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
