#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: optimised, and under
# AddressSanitizer + UndefinedBehaviorSanitizer; last, a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="$(nproc)"
for kind in release asan; do
  dir="build/test-$kind"
  if [ "$kind" = release ]; then
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
  else
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_SANITIZE=address >/dev/null
  fi
  cmake --build "$dir" -j"$jobs"
  echo "== tests: $kind"
  (cd "$dir" && ctest --output-on-failure -j"$jobs")
done
# A fixed, small number of inputs per fuzz target from a fixed seed: a smoke test of the targets
# and their checks that gives the same inputs each time (the long runs are scripts/fuzz.sh with
# -n 1000000).
echo "== fuzzing"
bash scripts/fuzz.sh -n 1000 -s 1
