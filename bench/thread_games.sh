#!/usr/bin/env bash
# What more threads are worth in games: Tovrin with 8 threads against itself with one, in each SMP
# mode, and YBWC against Lazy SMP at 8 threads each, at 10+0.1 with 128 MB each, the positions
# of bench/book_openings.epd with both colours, pondering off. One game at a time: a game of an
# 8-thread engine keeps 8 cores busy while it thinks, so a machine needs that many cores free
# (on fewer the figures measure the scheduler). A 10+0.1 game takes about half a minute, a row of
# 100 games about fifty minutes. Prints one table row per match from the first engine's side: the
# clock, the opponent, the games, the score, the Elo difference with its 95% interval, and the
# games the first engine lost to an illegal move, a crash, the clock or a protocol fault (the
# JSON record has both engines' faults).
#
#   bench/thread_games.sh [-g GAMES] [-k FIRST] [-c CLOCK] [-t THREADS] [-b TOVRIN_BINARY]
#                         [-s SHARED_DIR] [-o OUT_DIR] [ROW...]
#     -g GAMES    games per row (default 100)
#     -k FIRST    the opening position to start from (0-based; default 0), to continue a match in
#                 a later sitting with new positions
#     -c CLOCK    the clock (default 10+0.1)
#     -t THREADS  the threads of the many-thread side (default 8)
#     -s          the shared folder (default: $TOVRIN_SHARED_DIR, else ../shared beside the clone)
#     ROW         ybwc-threads, lazy-threads, ybwc-lazy (default: all three)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
games=100
first=0
clock=10+0.1
threads=8
tovrin="$here/../build/release/tovrin"
shared="${TOVRIN_SHARED_DIR:-$here/../../shared}"
out=""
while getopts "g:k:c:t:b:s:o:" option; do
  case "$option" in
    g) games="$OPTARG" ;;
    k) first="$OPTARG" ;;
    c) clock="$OPTARG" ;;
    t) threads="$OPTARG" ;;
    b) tovrin="$OPTARG" ;;
    s) shared="$OPTARG" ;;
    o) out="$OPTARG" ;;
    *) sed -n '2,20p' "$0"; exit 1 ;;
  esac
done
shift $((OPTIND - 1))
source "$here/match_paths.sh"

# Each engine runs in a folder of its own (each writes a log there).
engine() {  # NAME MODE THREADS
  mkdir -p "$out/$1"
  echo "name=$1 cmd=$tovrin proto=uci dir=$out/$1 threads=$3 opt.SMPMode=$2"
}

# name | first engine | second engine
rows=(
  "ybwc-threads|$(engine "ybwc-$threads" ybwc "$threads")|$(engine ybwc-1 ybwc 1)"
  "lazy-threads|$(engine "lazy-$threads" lazy "$threads")|$(engine lazy-1 lazy 1)"
  "ybwc-lazy|$(engine "ybwc-$threads" ybwc "$threads")|$(engine "lazy-$threads" lazy "$threads")"
)

wanted=("$@")
echo "| engine | clock | opponent | games | score | Elo difference | lost to faults |"
echo "|---|---|---|---|---|---|---|"
for row in "${rows[@]}"; do
  IFS='|' read -r name one two <<<"$row"
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " == *" $name "* ]]; then continue; fi
  # shellcheck disable=SC2086  # the engine words are meant to split
  node "$match" --engine $one --engine $two --hash 128 --games "$games" --tc "$clock" \
    --openings "$here/book_openings.epd" --openings-start "$first" \
    --pgn "$out/$name.pgn" --json "$out/$name.json" --quiet >"$out/$name.log" 2>&1
  first_name="${one#name=}"
  node "$here/match_row.mjs" "$out/$name.json" "$clock" "${first_name%% *}"
done
echo "PGN, JSON and logs in $out"
