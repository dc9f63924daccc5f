#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three times: optimised (warnings are
# errors), with the invariant checks and the standard library's assertions, and under
# AddressSanitizer + UndefinedBehaviorSanitizer; then the optimised engine in a real GUI (xboard,
# headless); then the threaded searches under ThreadSanitizer; last, a short run of every fuzz
# target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh gui
jobs="$(nproc)"
for kind in release checks asan; do
  dir="build/test-$kind"
  case "$kind" in
    release) cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTOVRIN_WERROR=ON >/dev/null ;;
    # Optimised as the engine is, so that the timed tests keep their margins; a broken
    # invariant aborts the test that reached it with its file, line and condition.
    checks) cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTOVRIN_CHECKS=ON >/dev/null ;;
    asan) cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_SANITIZE=address >/dev/null ;;
  esac
  cmake --build "$dir" -j"$jobs"
  echo "== tests: $kind"
  (cd "$dir" && ctest --output-on-failure -j"$jobs")
done

# The optimised engine in xboard under Xvfb, as a user runs it: one short game over the xboard
# protocol and one over UCI through polyglot, against phalanx, and an analysis of a mate in one
# over each, left through the GUI's menu keys. It fails on a crash, an illegal or stray move, a
# game without a result, or an analysis that played its move into the game; about half a minute.
echo "== real GUI: xboard"
gui_start=$SECONDS
rm -rf build/gui-stage
GAMES=1 TC=0:06 INC=0.1 OPPONENT=phalanx RUNS="cecp uci analysis" \
  bash scripts/xboard_gui_games.sh build/test-release/tovrin build/gui-stage
echo "   real GUI stage: $((SECONDS - gui_start)) s (games and logs in build/gui-stage)"

# ThreadSanitizer over the threaded searches: only the engine and the threaded tests are built
# and run, which keeps the stage to a few minutes. Reports of the engine processes those tests
# start go to files, so that a race in a child process fails the stage as well.
dir=build/test-tsan
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_SANITIZE=thread >/dev/null
cmake --build "$dir" -j"$jobs" --target tovrin tovrin_smp_tests
echo "== tests: tsan (threaded searches)"
rm -rf "$dir/tsan-reports" && mkdir -p "$dir/tsan-reports"
(cd "$dir" && TSAN_OPTIONS="halt_on_error=1 log_path=$PWD/tsan-reports/report" TOVRIN_SMP_ROUNDS=10 \
  ctest --output-on-failure -j"$jobs" -R 'Smp|SelectBestThread')
if [ -n "$(ls -A "$dir/tsan-reports")" ]; then
  cat "$dir"/tsan-reports/* >&2
  exit 1
fi

# A fixed, small number of inputs per fuzz target from a fixed seed: a smoke test of the targets
# and their checks that gives the same inputs each time (the long runs are scripts/fuzz.sh with
# -n 1000000).
echo "== fuzzing"
bash scripts/fuzz.sh -n 1000 -s 1
