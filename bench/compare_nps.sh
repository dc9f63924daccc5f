#!/usr/bin/env bash
# Nodes per second of Tovrin's benchmark next to two peer engines (Toga II and Glaurung, Debian
# packages toga2 and glaurung in /usr/games) on the same 24 positions, one thread each, 64 MB of
# hash, a fixed time per position.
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

# The benchmark's built-in positions (successive positions of one game, Black to move).
cat > "$work/positions.epd" <<'EOF'
r2qkbnr/ppp2p1p/2n5/3P4/2BP1pb1/2N2p2/PPPQ2PP/R1B2RK1 b kq - 0 1
r2qkbnr/ppp2p1p/8/nB1P4/3P1pb1/2N2p2/PPPQ2PP/R1B2RK1 b kq - 0 1
r2qkbnr/pp3p1p/2p5/nB1P4/3P1Qb1/2N2p2/PPP3PP/R1B2RK1 b kq - 0 1
r2qkb1r/pp3p1p/2p2n2/nB1P4/3P1Qb1/2N2p2/PPP3PP/R1B1R1K1 b kq - 0 1
r2q1b1r/pp1k1p1p/2P2n2/nB6/3P1Qb1/2N2p2/PPP3PP/R1B1R1K1 b - - 0 1
r2q1b1r/p2k1p1p/2p2n2/nB6/3PNQb1/5p2/PPP3PP/R1B1R1K1 b - - 0 1
r2q1b1r/p2k1p1p/2p5/nB6/3Pn1Q1/5p2/PPP3PP/R1B1R1K1 b - - 0 1
r2q1b1r/p1k2p1p/2p5/nB6/3PR1Q1/5p2/PPP3PP/R1B3K1 b - - 0 1
r2q1b1r/p1k2p1p/8/np6/3PR3/5Q2/PPP3PP/R1B3K1 b - - 0 1
r4b1r/p1kq1p1p/8/np6/3P1R2/5Q2/PPP3PP/R1B3K1 b - - 0 1
r6r/p1kqbR1p/8/np6/3P4/5Q2/PPP3PP/R1B3K1 b - - 0 1
5r1r/p1kqbR1p/8/np6/3P1B2/5Q2/PPP3PP/R5K1 b - - 0 1
5r1r/p2qbR1p/1k6/np2B3/3P4/5Q2/PPP3PP/R5K1 b - - 0 1
5rr1/p2qbR1p/1k6/np2B3/3P4/2P2Q2/PP4PP/R5K1 b - - 0 1
5rr1/p2qbR1p/1kn5/1p2B3/3P4/2P2Q2/PP4PP/4R1K1 b - - 0 1
4qRr1/p3b2p/1kn5/1p2B3/3P4/2P2Q2/PP4PP/4R1K1 b - - 0 1
5qr1/p3b2p/1kn5/1p1QB3/3P4/2P5/PP4PP/4R1K1 b - - 0 1
5q2/p3b2p/1kn5/1p1QB1r1/P2P4/2P5/1P4PP/4R1K1 b - - 0 1
5q2/p3b2p/1kn5/3QB1r1/p1PP4/8/1P4PP/4R1K1 b - - 0 1
5q2/p3b2p/1k6/3QR1r1/p1PP4/8/1P4PP/6K1 b - - 0 1
5q2/p3b2p/1k6/4Q3/p1PP4/8/1P4PP/6K1 b - - 0 1
3q4/p3b2p/1k6/2P1Q3/p2P4/8/1P4PP/6K1 b - - 0 1
3q4/p3b2p/8/1kP5/p2P4/8/1P2Q1PP/6K1 b - - 0 1
3q4/p3b2p/8/2P5/pk1P4/3Q4/1P4PP/6K1 b - - 0 1
EOF

tovrin_abs="$(cd "$(dirname "$tovrin")" && pwd)/$(basename "$tovrin")"
echo "Tovrin: -benchmark 64 1 time $seconds over the 24 positions"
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
