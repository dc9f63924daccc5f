#!/usr/bin/env bash
# Nodes per second with and without Syzygy tables, in the middlegame positions (no probe can
# happen there, so the figures must match within noise) and in endgames of 5 and 6 pieces
# (where the search probes). Runs A and B in turn ROUNDS times. Run while nothing else runs.
#   bash bench/tablebase_speed.sh [TOVRIN_BINARY] [SHARED_DIR] [ROUNDS]
#   SHARED_DIR defaults to $TOVRIN_SHARED_DIR, else ../shared beside the clone.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tovrin="$(realpath "${1:-$here/../build/release/tovrin}")"
shared="$(realpath "${2:-${TOVRIN_SHARED_DIR:-$here/../../shared}}")"
rounds="${3:-3}"
with="$(mktemp -d)"; without="$(mktemp -d)"
trap 'rm -rf "$with" "$without"' EXIT
echo "SyzygyPath=$shared/syzygy:$shared/syzygy/five-piece" > "$with/tovrin.ini"
grep -v '^#' "$shared/tools/match/middlegames.epd" > "$with/middlegames.epd"
cp "$with/middlegames.epd" "$without/"
cp "$here/tablebase_endgame_speed.epd" "$with/endgames.epd"
cp "$here/tablebase_endgame_speed.epd" "$without/endgames.epd"
speed() {  # dir, file, depth -> "nodes nps"
    (cd "$1" && "$tovrin" -benchmark 64 1 depth "$3" "$2") |
        awk '/^Nodes :/ {gsub(/[^0-9]/, "", $0); n = $0} /^Average speed/ {gsub(/[^0-9]/, "", $0); s = $0} END {print n, s}'
}
for set in "middlegames.epd 12" "endgames.epd 18"; do
    read -r file depth <<<"$set"
    for ((r = 1; r <= rounds; r++)); do
        read -r n1 s1 <<<"$(speed "$without" "$file" "$depth")"
        read -r n2 s2 <<<"$(speed "$with" "$file" "$depth")"
        echo "$file depth $depth round $r: without tables $n1 nodes $s1 nps | with tables $n2 nodes $s2 nps | ratio $(awk -v a="$s2" -v b="$s1" 'BEGIN {printf "%.3f", a / b}')"
    done
done
