#!/usr/bin/env bash
# Plays Tovrin in the real xboard GUI, headless under Xvfb, in xboard's match mode:
#   1. Tovrin over xboard (CECP) against an xboard engine (phalanx, or fairymax), pondering on;
#   2. Tovrin over UCI through polyglot against the same engine, pondering on;
#   3. one Fischer random game (xboard -variant fischerandom), Tovrin over xboard, against
#      fairy-stockfish. Fairy-Stockfish 11.1 in xboard mode rejects the O-O castling that xboard
#      sends in this variant, so it plays through polyglot (UCI_Chess960) here.
# Each run saves its PGN and xboard's debug file; the script then checks that every game ended
# with a result, counts illegal moves and the engine's ponder hits and misses, and checks in
# Tovrin's dialogue log that no "move" line came without a request (a stray move).
#
#   bash scripts/xboard_gui_games.sh [TOVRIN] [OUTDIR]
#
# Environment: GAMES (games per run, default 2), TC (base, default 0:20), INC (default 0.2),
# OPPONENT (phalanx or fairymax, default phalanx), FRC_GAMES (default 1).
# Exit status 0 when every game of every run has a result and nothing illegal or stray was seen.
set -uo pipefail
cd "$(dirname "$0")/.."
TOVRIN=$(realpath "${1:-build/tovrin}")
OUT=$(realpath -m "${2:-$(mktemp -d /tmp/tovrin-xboard.XXXXXX)}")
GAMES=${GAMES:-2}
TC=${TC:-0:20}
INC=${INC:-0.2}
OPPONENT=${OPPONENT:-phalanx}
FRC_GAMES=${FRC_GAMES:-1}
export PATH=/usr/games:$PATH
mkdir -p "$OUT"

case "$OPPONENT" in
  phalanx) OPPONENT_CMD="phalanx -l- -b-" ;;
  fairymax) OPPONENT_CMD="fairymax" ;;
  *) echo "unknown opponent $OPPONENT" >&2; exit 1 ;;
esac

for tool in xboard xvfb-run polyglot "${OPPONENT_CMD%% *}" fairy-stockfish; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install xboard polyglot xvfb phalanx fairymax fairy-stockfish)" >&2; exit 1; }
done
[ -x "$TOVRIN" ] || { echo "no engine at $TOVRIN (build it first)" >&2; exit 1; }

# Games take about 2 * (base + 60 * inc) each; xboard waits in a dialog when an engine cannot
# start, so every run has a deadline.
deadline() { echo $(( 120 + $1 * 200 )); }

# run NAME GAMES FIRST_ENGINE_ARGS... : one xboard match, Tovrin first.
run() {
  local name=$1 games=$2; shift 2
  local dir="$OUT/$name"
  mkdir -p "$dir/tovrin" "$dir/opponent"
  # The whole dialogue in Tovrin's log, for the stray-move check.
  printf 'LogLevel=31\n' > "$dir/tovrin/tovrin.ini"
  echo "== $name: $games game(s), $TC + $INC s"
  timeout "$(deadline "$games")" xvfb-run -a xboard "$@" \
    -matchMode true -matchGames "$games" -tc "$TC" -inc "$INC" -ponderNextMove true \
    -saveGameFile "$dir/games.pgn" -autoCallFlag true -popupExitMessage false \
    -debugMode true -nameOfDebugFile "$dir/xboard.debug" >"$dir/xboard.out" 2>&1
  echo "   xboard exit status $?"
}

run cecp "$GAMES" -fcp "$TOVRIN" -fd "$OUT/cecp/tovrin" -scp "$OPPONENT_CMD" -sd "$OUT/cecp/opponent"
run uci "$GAMES" -fcp "$TOVRIN" -fUCI -fd "$OUT/uci/tovrin" -scp "$OPPONENT_CMD" -sd "$OUT/uci/opponent"
run frc "$FRC_GAMES" -variant fischerandom -fcp "$TOVRIN" -fd "$OUT/frc/tovrin" \
  -scp "fairy-stockfish" -sUCI -sd "$OUT/frc/opponent"

python3 - "$OUT" "$GAMES" "$FRC_GAMES" <<'EOF'
import re, sys, pathlib
out, games, frc_games = pathlib.Path(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
ok = True
for name, expected in (("cecp", games), ("uci", games), ("frc", frc_games)):
    d = out / name
    pgn = (d / "games.pgn").read_text(errors="replace") if (d / "games.pgn").exists() else ""
    results = re.findall(r'\[Result "([^"]*)"\]', pgn)
    # The game's last comment says how it ended ("White mates", "Black wins on time", ...).
    endings = re.findall(r'\{([^{}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*(?:\n|$)', pgn)
    debug = (d / "xboard.debug").read_text(errors="replace") if (d / "xboard.debug").exists() else ""
    # Tovrin is xboard's first engine; the opponent's own complaints ("second") are not ours.
    illegal = len(re.findall(r'<first : Illegal move', debug))
    hints = len(re.findall(r'<first : Hint: ', debug))
    log = (d / "tovrin" / "logfile.txt").read_text(errors="replace") if (d / "tovrin" / "logfile.txt").exists() else ""
    hits = log.count("xboard ponder hit")
    misses = log.count("xboard ponder miss")
    # xboard: a "move" line is owed after "go", and after an opponent's move outside force mode
    # (a ponder hit included); one without that is a stray move. UCI: every "go" (ponder or
    # not) gets exactly one "bestmove".
    stray = 0
    owed = 0
    forced = False
    gos = bestmoves = ponders = ponderhits = 0
    move_word = re.compile(r'^(?:[a-h][1-8][a-h][1-8][nbrq]?|O-O(?:-O)?)$')
    for line in log.splitlines():
        m = re.search(r'GUI (<<|>>) (.*)$', line)
        if not m:
            continue
        direction, text = m.groups()
        word = text.split(" ")[0]
        if name == "uci":
            is_go = direction == "<<" and word == "go"
            ponders += is_go and "ponder" in text.split(" ")
            ponderhits += direction == "<<" and word == "ponderhit"
            gos += is_go
            bestmoves += direction == ">>" and word == "bestmove"
        elif direction == "<<":
            if word == "go":
                forced, owed = False, 1
            elif word == "force":
                forced = True
            elif word == "new":
                forced, owed = False, 0
            elif move_word.match(word) and not forced:
                owed = 1
        elif word == "move":
            if owed == 0:
                stray += 1
            owed = 0
    if name == "uci":
        stray = max(bestmoves - gos, 0)
        hits, misses = ponderhits, ponders - ponderhits
    print(f"{name}: {len(results)}/{expected} games, results {results}, endings {endings}")
    print(f"   illegal-move messages {illegal}, Hint lines {hints}, ponder hits {hits}, misses {misses}, stray moves {stray}")
    if len(results) != expected or "*" in results or illegal or stray:
        ok = False
print("every game ended with a result, nothing illegal or stray" if ok else "FAILURES: see above")
sys.exit(0 if ok else 1)
EOF
