#!/usr/bin/env bash
# What a UCI_Elo setting plays like: Tovrin at a set strength against a Debian engine of about
# that level, one game at a time, openings from the match runner's openings.epd with both
# colours. Prints one table row per setting: the clock, the opponent, the games, Tovrin's score
# and the Elo difference from Tovrin's side with its 95% interval, and any game lost to an
# illegal move, a crash, the clock or a protocol fault. Run it while nothing else runs: a busy
# machine slows the opponent and the full-strength side, not the throttled one.
#
#   bench/elo_scale.sh [-g GAMES] [-b TOVRIN_BINARY] [-s SHARED_DIR] [-o OUT_DIR] [ROW...]
#     -g GAMES  games per row (default 100: about ±60 Elo where the score is near even)
#     -s        the shared folder (default: $TOVRIN_SHARED_DIR, else ../shared beside the clone)
#     ROW       names from the list below (default: all)
#
# Each opponent is picked to score near even against the setting, which keeps the interval
# narrow; a 90% result would need several times the games for the same margin. Stockfish with
# its own UCI_Elo (1350 at the lowest) is the only Debian engine that plays as low as 1400.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
games=100
tovrin="$here/../build/release/tovrin"
shared="${TOVRIN_SHARED_DIR:-$here/../../shared}"
out=""
while getopts "g:b:s:o:" option; do
  case "$option" in
    g) games="$OPTARG" ;;
    b) tovrin="$OPTARG" ;;
    s) shared="$OPTARG" ;;
    o) out="$OPTARG" ;;
    *) sed -n '2,15p' "$0"; exit 1 ;;
  esac
done
shift $((OPTIND - 1))
source "$here/match_paths.sh"

# name | Tovrin's engine words | opponent's engine words (@TOVRIN@: the program under test) | clock
rows=(
  "elo1400|opt.UCI_LimitStrength=true opt.UCI_Elo=1400|preset=stockfish opt.UCI_LimitStrength=true opt.UCI_Elo=1350|2+0.02"
  "elo1800|opt.UCI_LimitStrength=true opt.UCI_Elo=1800|preset=fairymax|2+0.02"
  "elo2200|opt.UCI_LimitStrength=true opt.UCI_Elo=2200|preset=phalanx|2+0.02"
  "elo2500|opt.UCI_LimitStrength=true opt.UCI_Elo=2500|preset=glaurung|2+0.02"
  "full|opt.UCI_LimitStrength=false|preset=glaurung|2+0.02"
  "below-full|opt.UCI_LimitStrength=true opt.UCI_Elo=2500|name=tovrin-full cmd=@TOVRIN@ proto=uci|2+0.02"
)

wanted=("$@")
echo "| Tovrin | clock | opponent | games | Tovrin's score | Elo difference | lost to faults |"
echo "|---|---|---|---|---|---|---|"
for row in "${rows[@]}"; do
  IFS='|' read -r name own opponent clock <<<"$row"
  opponent="${opponent//@TOVRIN@/$tovrin}"
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " == *" $name "* ]]; then continue; fi
  # shellcheck disable=SC2086  # the engine words are meant to split
  node "$match" --engine name=tovrin cmd="$tovrin" proto=uci threads=1 $own --engine $opponent threads=1 \
    --games "$games" --tc "$clock" --hash 16 --openings "$shared/tools/match/openings.epd" \
    --concurrency 1 --pgn "$out/$name.pgn" --json "$out/$name.json" --quiet >"$out/$name.log" 2>&1
  node "$here/match_row.mjs" "$out/$name.json" "$clock"
done
echo "PGN, JSON and logs in $out"
