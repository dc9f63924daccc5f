#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build/fuzz and runs each for a fixed
# number of inputs, starting from the committed seeds, the kept crash inputs and the shared
# FENs, EPD suites and book. Prints inputs, seconds and inputs per second per target; exits 1
# when any target reports a crash, a leak, a hang (an input over the time-out), a sanitizer
# report or a failed check. The input that did it is left in build/fuzz/artifacts/<target>/:
# once the fault is mended, keep it as fuzz/regressions/<target>/<name> (the tests replay it).
#
#   scripts/fuzz.sh [-n INPUTS] [-s SEED] [-T SECONDS] [-t SECONDS] [-j JOBS] [TARGET...]
#     -n INPUTS   inputs per target (default 2000)
#     -s SEED     libFuzzer's random seed, for a run that repeats (default: a new one each run)
#     -T SECONDS  stop a target after this long, whatever its count (default: no limit)
#     -t SECONDS  time-out for one input (default 30)
#     -j JOBS     fuzz each target in JOBS processes at once (libFuzzer's fork mode), one per
#                 core, for the long runs; the count then ends a little past INPUTS
#   TARGET: fen session config personality eval_data epd book (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
inputs=2000
timeout=30
total_time=0
seed=0
jobs=1
while getopts "n:s:T:t:j:" option; do
  case "$option" in
    n) inputs="$OPTARG" ;;
    s) seed="$OPTARG" ;;
    T) total_time="$OPTARG" ;;
    t) timeout="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    *) sed -n '2,16p' "$0"; exit 1 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fen session config personality eval_data epd book)
shared="${TOVRIN_SHARED_DIR:-$(cd .. && pwd)/shared}"
export TOVRIN_SHARED_DIR="$shared"

# Absolute paths: the targets work in a scratch folder of their own, so libFuzzer's own
# relative paths would break.
build="$PWD/build/fuzz"
CC=clang CXX=clang++ cmake -S . -B "$build" -DTOVRIN_FUZZ=ON -DTOVRIN_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_SHARED_DIR="$shared" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzzer}" >/dev/null

# The longest input each target is given: enough for a few dozen lines, records or keys.
max_len() {
  case "$1" in
    fen) echo 256 ;;
    session | epd) echo 1024 ;;
    *) echo 4096 ;;
  esac
}

# Seeds from the shared data, written once into the target's corpus.
shared_seeds() {
  local target="$1" corpus="$2"
  [ -d "$shared" ] || return 0
  case "$target" in
    fen)
      { sed 's/ *;.*//' "$shared/perft/positions.epd"
        cut -d' ' -f1-4 "$shared"/epd/*.epd | sed 's/$/ 0 1/'
      } | awk -v dir="$corpus" 'NF { f = dir "/shared_" NR; printf "%s", $0 > f; close(f) }'
      ;;
    epd)
      cat "$shared"/epd/*.epd | awk -v dir="$corpus" '{ f = dir "/shared_" int((NR - 1) / 3); print > f }'
      ;;
  esac
}

status=0
summary=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  cp fuzz/seeds/"$target"/* "$corpus"/
  [ -d fuzz/regressions/"$target" ] && cp fuzz/regressions/"$target"/* "$corpus"/
  shared_seeds "$target" "$corpus"
  log="$build/$target.log"
  start=$(date +%s.%N)
  fork=()
  [ "$jobs" -gt 1 ] && fork=(-fork="$jobs")
  set +e
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/${target}_fuzzer" "${fork[@]}" -seed="$seed" -runs="$inputs" -max_len="$(max_len "$target")" \
      -timeout="$timeout" -max_total_time="$total_time" -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1
  result=$?
  set -e
  end=$(date +%s.%N)
  # One process prints its final statistics; fork mode only its running count ("#N: cov: ...").
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  [ -n "$units" ] || units=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -1)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  rate=$(awk -v n="${units:-0}" -v s="$seconds" 'BEGIN { printf "%.0f", (s > 0 ? n / s : 0) }')
  if [ "$result" -eq 0 ]; then
    summary+=("$(printf '%-12s %10s inputs %8s s %8s inputs/s  ok' "$target" "${units:-?}" "$seconds" "$rate")")
  else
    status=1
    summary+=("$(printf '%-12s %10s inputs %8s s %8s inputs/s  FAILED (see %s)' "$target" "${units:-?}" \
      "$seconds" "$rate" "$log")")
    grep -E "ERROR|fuzz check failed|SUMMARY|Test unit written" "$log" | head -5 >&2 || true
  fi
done
echo "== fuzzing: $inputs inputs per target"
printf '%s\n' "${summary[@]}"
exit "$status"
