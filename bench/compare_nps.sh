#!/usr/bin/env bash
# Nodes per second of Tovrin's benchmark next to two peer engines (Toga II and Glaurung, Debian
# packages toga2 and glaurung in /usr/games) on the benchmark's built-in positions, one thread
# each, 64 MB of hash, a fixed time per position.
#
#   bench/compare_nps.sh [SECONDS_PER_POSITION] [TOVRIN_BINARY]
#
# Defaults: 1 second, build/release/tovrin. Run it on a quiet machine: nodes per second swing by
# 20-30% between runs when other programs compete for the cores (check `top` first), and compare
# medians of several runs rather than single figures.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-1}"
tovrin="${2:-build/release/tovrin}"
peers=(toga2 glaurung)

if [ ! -x "$tovrin" ]; then
  echo "no Tovrin binary at $tovrin (build it first, or pass its path)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The benchmark's built-in positions, one quoted FEN a line in the engine's source, completed
# with the move counters.
positions_header=src/tools/benchmark_positions.h
sed -n 's/^ *"\(.*\)",$/\1/p' "$positions_header" | sed 's/ *$/ 0 1/' > "$work/positions.epd"
count="$(( $(wc -l < "$work/positions.epd") ))"
if [ "$count" -eq 0 ]; then
  echo "no benchmark positions found in $positions_header" >&2
  exit 1
fi

tovrin_abs="$(cd "$(dirname "$tovrin")" && pwd)/$(basename "$tovrin")"
echo "Tovrin: -benchmark 64 1 time $seconds over the $count positions"
# A completed tool ends with status 1, so the status says nothing here.
tovrin_out="$(cd "$work" && "$tovrin_abs" -benchmark 64 1 time "$seconds" positions.epd || true)"
tovrin_nps="$(printf '%s\n' "$tovrin_out" | sed -n 's/^Average speed : \(.*\) nodes\/s$/\1/p' | tr -d ' ')"
tovrin_depth="$(printf '%s\n' "$tovrin_out" | sed -n 's/^Average depth = \([0-9]*\).*/\1/p')"

# A peer gets the same positions over UCI with "go movetime"; its speed is its total nodes over
# its total time, both from the last info line before each bestmove.
peer_nps() {
  local engine="$1" threads_option="$2"
  local ms=$((seconds * 1000))
  {
    echo uci
    echo "setoption name $threads_option value 1"
    echo "setoption name Hash value 64"
    echo "setoption name OwnBook value false"
    echo "setoption name Ponder value false"
    echo isready
    while read -r fen; do
      echo ucinewgame
      echo "position fen $fen"
      echo "go movetime $ms"
      sleep "$(awk -v s="$seconds" 'BEGIN { print s + 0.4 }')"
    done < "$work/positions.epd"
    echo quit
  } | "$engine" 2>/dev/null | awk '
    /^info/ && / nodes / && / time / {
      for (i = 1; i < NF; i++) { if ($i == "nodes") n = $(i + 1); if ($i == "time") t = $(i + 1); if ($i == "depth") d = $(i + 1) }
    }
    /^bestmove/ { nodes += n; time += t; depth += d; count++; n = 0; t = 0; d = 0 }
    END { if (time > 0) printf "%d %.1f %d\n", nodes * 1000 / time, depth / count, count; else print "0 0 0" }'
}

printf '\n%-10s %14s %14s\n' engine "nodes/s" "avg depth"
printf '%-10s %14s %14s\n' tovrin "$tovrin_nps" "$tovrin_depth"
for peer in "${peers[@]}"; do
  binary="$(command -v "$peer" || true)"
  [ -z "$binary" ] && [ -x "/usr/games/$peer" ] && binary="/usr/games/$peer"
  if [ -z "$binary" ]; then
    printf '%-10s %14s\n' "$peer" "not installed (apt-get install $peer)"
    continue
  fi
  option="Threads"
  [ "$peer" = toga2 ] && option="Number of Threads"
  read -r nps depth count < <(peer_nps "$binary" "$option")
  printf '%-10s %14s %14s   (%s positions)\n' "$peer" "$nps" "$depth" "$count"
done
