#!/usr/bin/env bash
# The long runs that are too slow for CI, against the real program over pipes:
#   1. a session of 100,000 protocol commands (positions, searches of every kind, options, debug
#      commands, bad input), with the resident memory after a warm-up of 1,000 commands and at
#      the end: it must not grow by more than 1 MB;
#   2. "setoption name Hash value" 1, 1024, 16384 and 1 again, a search after each, with the
#      resident memory after each search.
# Both run on the optimised program (the memory figures) and then on the ASan + UBSan build,
# whose leak check runs at exit. Run it niced: the 16 GB table is zeroed page by page.
#
#   scripts/long-runs.sh [COMMANDS]     (default 100000)
# TOVRIN_RELEASE and TOVRIN_ASAN name programs already built, instead of building them here.
set -euo pipefail
cd "$(dirname "$0")/.."
commands="${1:-100000}"
jobs="$(nproc)"
release="${TOVRIN_RELEASE:-}"
asan="${TOVRIN_ASAN:-}"
if [ -z "$release" ]; then
  cmake -S . -B build/long-release -DCMAKE_BUILD_TYPE=Release -DTOVRIN_BUILD_TESTS=OFF >/dev/null
  cmake --build build/long-release -j"$jobs" --target tovrin >/dev/null
  release="$PWD/build/long-release/tovrin"
fi
if [ -z "$asan" ]; then
  cmake -S . -B build/long-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_SANITIZE=address \
    -DTOVRIN_BUILD_TESTS=OFF >/dev/null
  cmake --build build/long-asan -j"$jobs" --target tovrin >/dev/null
  asan="$PWD/build/long-asan/tovrin"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One engine as a coprocess; every command goes through send, and sync reads everything up to
# the "readyok" of an "isready" (the pipe never fills).
start_engine() {
  coproc ENGINE { cd "$work" && exec "$1" 2>"$work/stderr"; }
  engine_pid=$ENGINE_PID
  sent=0
  send uci
  sync
}
send() {
  printf '%s\n' "$1" >&"${ENGINE[1]}"
  sent=$((sent + 1))
}
sync() {
  local line
  send isready
  while IFS= read -r -t 600 line <&"${ENGINE[0]}"; do
    [ "$line" = readyok ] && return 0
  done
  echo "no readyok from the engine (after $sent commands)" >&2
  exit 1
}
# Sends a "go" and reads up to its "bestmove".
search() {
  local line
  send "$1"
  while IFS= read -r -t 600 line <&"${ENGINE[0]}"; do
    case "$line" in bestmove*) return 0 ;; esac
  done
  echo "no bestmove for '$1'" >&2
  exit 1
}
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$engine_pid/status"; }
stop_engine() {
  send quit
  local status=0
  wait "$engine_pid" || status=$?
  if [ "$status" -ne 0 ] || grep -q "Sanitizer" "$work/stderr"; then
    echo "the engine ended with status $status:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
}

# Twenty commands of every kind; the session repeats them.
round() {
  search "go depth 2"
  send "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6"
  send "printFEN"
  send "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 moves e1g1"
  search "go nodes 3000"
  send "eval"
  send "perft 2"
  send "setoption name MultiPV value 3"
  search "go depth 3"
  send "setoption name MultiPV value 1"
  send "position startpos moves e2e4 e7e9"
  send "go infinite"
  send "printHashKey"
  search "stop"
  send "garbage words here"
  send "setoption name Clear Hash"
  send "ucinewgame"
  send "position startpos moves d2d4 d7d5 c2c4"
  sync
}

command_session() {
  start_engine "$1"
  while [ "$sent" -lt 1000 ]; do round; done
  local before after
  before=$(rss_kb)
  while [ "$sent" -lt "$commands" ]; do round; done
  after=$(rss_kb)
  stop_engine
  echo "$2: $sent commands, resident memory $before kB after 1,000, $after kB at the end"
  # ASan's quarantine of freed memory fills up over the run: only the optimised figures count.
  if [ "$2" = optimised ] && [ "$after" -gt $((before + 1024)) ]; then
    echo "$2: resident memory grew by $((after - before)) kB" >&2
    exit 1
  fi
}

hash_sizes() {
  start_engine "$1"
  local report="$2: resident memory after a search with Hash"
  for mb in 1 1024 16384 1; do
    send "setoption name Hash value $mb"
    send "position startpos moves e2e4 e7e5 g1f3"
    search "go depth 8"
    sync
    report+=" $mb MB: $(rss_kb) kB;"
  done
  stop_engine
  echo "$report"
}

command_session "$release" optimised
hash_sizes "$release" optimised
command_session "$asan" ASan
hash_sizes "$asan" ASan
echo "long runs: no crash, no growth, no sanitizer report"
