#!/usr/bin/env bash
# Installs what is missing, builds the optimised engine and starts it (it then waits for "uci" or "xboard").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTOVRIN_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target tovrin
exec ./build/release/tovrin
