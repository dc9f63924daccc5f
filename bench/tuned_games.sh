#!/usr/bin/env bash
# What the tuned evaluation (personalities/tuned.txt) is worth in games: the tuned engine against
# the built-in evaluation at 10+0.1, and each of them against glaurung, toga2 and ethereal-chess
# at 5+0.05, tuned and built-in against the same opponent one after the other so that both meet
# the same machine. One game at a time, one thread and 64 MB each, the positions of
# bench/book_openings.epd with both colours. Prints one table row per match: the clock, the
# opponent, the games, the score and the Elo difference from the first engine's side with its
# 95% interval, and the games lost to an illegal move, a crash, the clock or a protocol fault.
# Run it while nothing else runs (-j plays several games at once on a machine with cores to
# spare: a game keeps two engines busy, so at most half the cores less one); on the 2-core
# development machine a 10+0.1 game takes 30 to 36 seconds (the 400 games three and a half to
# four hours) and each 5+0.05 match of 100 games about half an hour. The file holds 195
# positions: the 400 games play positions 0 to 4 twice.
#
#   bench/tuned_games.sh [-g GAMES] [-k FIRST] [-c CLOCK] [-a] [-j N] [-t DIR]
#                        [-b TOVRIN_BINARY] [-s SHARED_DIR] [-o OUT_DIR] [ROW...]
#     -g GAMES  games per row (default: 400 for tuned-default, 100 for the others)
#     -k FIRST  the opening position to start from (0-based; default 0): a match continued in a
#               later sitting starts at its games so far / 2, so that it plays new positions
#     -c CLOCK  every row at this clock instead (a quick screen, e.g. 3+0.03)
#     -a        adjudicate, for screens: a win after 4 moves each beyond 10 pawns, a draw from
#               move 40 after 8 moves each within 0.1 pawn
#     -j N      N games at once (default 1)
#     -t DIR    the tuned side runs in DIR, which holds personalities/tuned.txt and the eval data
#               file it names (default: the clone's top folder): a candidate before it is shipped
#     -s        the shared folder (default: $TOVRIN_SHARED_DIR, else ../shared beside the clone)
#     ROW       names from the list below (default: all)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
games=""
first=0
clock_override=""
adjudication=()
concurrency=1
top="$(realpath "$here/..")"
tovrin="$here/../build/release/tovrin"
shared="${TOVRIN_SHARED_DIR:-$here/../../shared}"
out=""
while getopts "g:k:c:aj:t:b:s:o:" option; do
  case "$option" in
    g) games="$OPTARG" ;;
    k) first="$OPTARG" ;;
    c) clock_override="$OPTARG" ;;
    a) adjudication=(--resign 4:1000 --draw 40:8:10) ;;
    j) concurrency="$OPTARG" ;;
    t) top="$(realpath "$OPTARG")" ;;
    b) tovrin="$OPTARG" ;;
    s) shared="$OPTARG" ;;
    o) out="$OPTARG" ;;
    *) sed -n '2,27p' "$0"; exit 1 ;;
  esac
done
shift $((OPTIND - 1))
source "$here/match_paths.sh"

# The personality names its eval data file relative to the folder the engine runs in: the
# clone's top folder, or the candidate's. The built-in side runs in a folder of its own (each
# writes a log there).
mkdir -p "$out/default"
tuned="name=tuned cmd=$tovrin proto=uci dir=$top opt.UsePersonality=true opt.PersonalityFile=personalities/tuned.txt"
default="name=default cmd=$tovrin proto=uci dir=$out/default"

# name | first engine | second engine | clock | games
rows=(
  "tuned-default|$tuned|$default|10+0.1|400"
  "tuned-glaurung|$tuned|preset=glaurung|5+0.05|100"
  "default-glaurung|$default|preset=glaurung|5+0.05|100"
  "tuned-toga2|$tuned|preset=toga2|5+0.05|100"
  "default-toga2|$default|preset=toga2|5+0.05|100"
  "tuned-ethereal|$tuned|preset=ethereal|5+0.05|100"
  "default-ethereal|$default|preset=ethereal|5+0.05|100"
)

wanted=("$@")
echo "| engine | clock | opponent | games | score | Elo difference | lost to faults |"
echo "|---|---|---|---|---|---|---|"
for row in "${rows[@]}"; do
  IFS='|' read -r name one two clock count <<<"$row"
  clock="${clock_override:-$clock}"
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " == *" $name "* ]]; then continue; fi
  # shellcheck disable=SC2086  # the engine words are meant to split
  node "$match" --engine $one --engine $two --hash 64 --threads 1 --games "${games:-$count}" \
    --tc "$clock" --openings "$here/book_openings.epd" --openings-start "$first" --concurrency "$concurrency" \
    "${adjudication[@]}" --pgn "$out/$name.pgn" --json "$out/$name.json" --quiet >"$out/$name.log" 2>&1
  node "$here/match_row.mjs" "$out/$name.json" "$clock" "${name%%-*}"
done
echo "PGN, JSON and logs in $out"
