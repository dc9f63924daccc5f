#!/usr/bin/env bash
# Endgame play with and without Syzygy tables: Tovrin against glaurung from the won positions
# of tablebase_endgames.epd (Tovrin has the winning side in the even games) and the drawn ones
# of tablebase_draws.epd. Run while nothing else runs.
#   bash bench/tablebase_games.sh [TOVRIN_BINARY] [SHARED_DIR] [OUT_DIR]
#   SHARED_DIR defaults to $TOVRIN_SHARED_DIR, else ../shared beside the clone.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tovrin="$(realpath "${1:-$here/../build/release/tovrin}")"
shared="$(realpath "${2:-${TOVRIN_SHARED_DIR:-$here/../../shared}}")"
out="${3:-$(mktemp -d)}"
mkdir -p "$out"
tables="$shared/syzygy:$shared/syzygy/five-piece"
match="$shared/tools/match/match.mjs"
run() {  # name, openings file, extra engine words
    local name="$1" file="$2"; shift 2
    local games=$(( $(grep -vc '^#' "$file") * 2 ))
    echo "== $name"
    node "$match" --engine name=tovrin cmd="$tovrin" proto=uci hash=64 "$@" --engine preset=glaurung \
        --games "$games" --tc 5+0.05 --openings "$file" --pgn "$out/$name.pgn" --json "$out/$name.json" --quiet
}
run won-with-tables "$here/tablebase_endgames.epd" opt.SyzygyPath="$tables"
run won-without-tables "$here/tablebase_endgames.epd"
run drawn-with-tables "$here/tablebase_draws.epd" opt.SyzygyPath="$tables"
# Every position is won for White: count the games Tovrin won as White and lost as Black.
for name in won-with-tables won-without-tables drawn-with-tables; do
    node -e '
        const r = require(process.argv[1]);
        let asWhite = 0, wonAsWhite = 0, lost = 0;
        for (const g of r.games) {
            if (g.white === "tovrin") { asWhite++; if (g.result === "1-0") wonAsWhite++; }
            if ((g.white === "tovrin" && g.result === "0-1") || (g.black === "tovrin" && g.result === "1-0")) lost++;
        }
        console.log(process.argv[2] + ": won " + wonAsWhite + " of " + asWhite + " as White, lost " + lost + " of " + r.games.length);
    ' "$out/$name.json" "$name"
done
echo "PGN and JSON in $out"
