#!/usr/bin/env bash
# The strength limit on real searches: the node rate that speed mode holds at Elo 1000, 1500,
# 2000 and 2500 in 5-second searches (with 1 thread, 2 YBWC threads and 2 Lazy SMP threads),
# and the nodes per move that nodes mode gives over one game at Elo 1500 under a 10+0.1 clock
# and one under a 2+0.02 clock.
#
#   bench/strength_rates.sh [BUILD_DIR]        (default: build/release; tovrin_lib built there)
#
# Builds bench/strength_bench.cpp against BUILD_DIR/libtovrin_lib.a and runs it; takes about
# two minutes. Rates can only come out lower than the limit when other programs take the cores
# (a busy machine slows the full-speed search); look at `top` first and say what else ran.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/release}"
lib="$build/libtovrin_lib.a"
bin="$build/strength_bench"
if [ ! -f "$lib" ]; then
  echo "no $lib: build the library first (cmake --build $build --target tovrin_lib)" >&2
  exit 1
fi
if [ ! -x "$bin" ] || [ "$bin" -ot "$lib" ] || [ "$bin" -ot bench/strength_bench.cpp ]; then
  g++ -std=c++20 -O3 -DNDEBUG -Wall -Wextra -Isrc bench/strength_bench.cpp "$lib" -lfathom -lpthread -o "$bin"
fi

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$bin" --threads 1
echo
"$bin" --threads 2 --rates-only
echo
"$bin" --threads 2 --lazy --rates-only
echo "== load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
