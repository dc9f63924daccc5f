#!/usr/bin/env bash
# Plays Tovrin in the real xboard GUI, headless under Xvfb, in xboard's match mode:
#   1. Tovrin over xboard (CECP) against an xboard engine (phalanx, or fairymax), pondering on;
#   2. Tovrin over UCI through polyglot against the same engine, pondering on;
#   3. one Fischer random game (xboard -variant fischerandom), Tovrin over xboard, against
#      fairy-stockfish. Fairy-Stockfish 11.1 in xboard mode rejects the O-O castling that xboard
#      sends in this variant, so it plays through polyglot (UCI_Chess960) here.
# Each run saves its PGN and xboard's debug file; the script then checks that every game ended
# with a result, counts illegal moves and the engine's ponder hits and misses, checks in
# Tovrin's dialogue log that no "move" line came without a request (a stray move), and that
# Tovrin ended at "quit" as it should (its log closes with "End."), not by a crash.
#   4. an analysis session, once over xboard and once over UCI through polyglot: xboard starts in
#      Analysis mode on a mate-in-one position (7k/8/6K1/8/8/8/8/R7 w, Ra8 mates), Tovrin
#      analyses for a few seconds, then key presses sent with xdotool leave Analysis mode
#      (Ctrl+E, Edit Game: xboard sends "exit"), save the game (Ctrl+S, the path typed into the
#      file dialog) and quit (Ctrl+Q). Leaving analysis must not play the move found: the saved
#      game must hold the start position and no move, xboard's debug file must show no "move"
#      from Tovrin and Tovrin's log no "move" line written.
#
#   bash scripts/xboard_gui_games.sh [TOVRIN] [OUTDIR]
#
# Environment: GAMES (games per run, default 2), TC (base, default 0:20), INC (default 0.2),
# OPPONENT (phalanx or fairymax, default phalanx), FRC_GAMES (default 1), ANALYSIS_SECONDS
# (default 3), RUNS (the runs to do, default "cecp uci frc analysis"; RUNS=analysis runs the
# analysis session alone).
# Exit status 0 when every game of every run has a result, nothing illegal or stray was seen, no
# Tovrin crashed and no analysis session gained a move. scripts/test.sh runs a short stage of it:
# one game of each protocol against phalanx and both analysis sessions.
set -uo pipefail
cd "$(dirname "$0")/.."
TOVRIN=$(realpath "${1:-build/tovrin}")
OUT=$(realpath -m "${2:-$(mktemp -d /tmp/tovrin-xboard.XXXXXX)}")
GAMES=${GAMES:-2}
TC=${TC:-0:20}
INC=${INC:-0.2}
OPPONENT=${OPPONENT:-phalanx}
FRC_GAMES=${FRC_GAMES:-1}
ANALYSIS_SECONDS=${ANALYSIS_SECONDS:-3}
RUNS=" ${RUNS:-cecp uci frc analysis} "
export PATH=/usr/games:$PATH
mkdir -p "$OUT"

case "$OPPONENT" in
  phalanx) OPPONENT_CMD="phalanx -l- -b-" ;;
  fairymax) OPPONENT_CMD="fairymax" ;;
  *) echo "unknown opponent $OPPONENT" >&2; exit 1 ;;
esac

wanted() { [[ $RUNS == *" $1 "* ]]; }
for run_name in $RUNS; do
  case "$run_name" in
    cecp|uci|frc|analysis) ;;
    *) echo "unknown run $run_name (RUNS takes cecp, uci, frc, analysis)" >&2; exit 1 ;;
  esac
done

tools=(xboard xvfb-run polyglot)
if wanted cecp || wanted uci; then tools+=("${OPPONENT_CMD%% *}"); fi
if wanted frc; then tools+=(fairy-stockfish); fi
if wanted analysis; then tools+=(xdotool); fi
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install xboard polyglot xvfb phalanx fairymax fairy-stockfish xdotool)" >&2; exit 1; }
done
[ -x "$TOVRIN" ] || { echo "no engine at $TOVRIN (build it first)" >&2; exit 1; }

# Games take about 2 * (base + 60 * inc) each; xboard waits in a dialog when an engine cannot
# start, so every run has a deadline.
deadline() { echo $(( 120 + $1 * 200 )); }

# tovrin_dir DIR: the folder Tovrin starts in, with the whole dialogue in its log for the checks.
tovrin_dir() {
  mkdir -p "$1/tovrin"
  printf 'LogLevel=31\n' > "$1/tovrin/tovrin.ini"
}

# run NAME GAMES FIRST_ENGINE_ARGS... : one xboard match, Tovrin first.
run() {
  local name=$1 games=$2; shift 2
  local dir="$OUT/$name"
  mkdir -p "$dir/opponent"
  tovrin_dir "$dir"
  echo "== $name: $games game(s), $TC + $INC s"
  # xboard gets its own home: no settings file of the user's, none written back.
  mkdir -p "$dir/home"
  HOME="$dir/home" timeout "$(deadline "$games")" xvfb-run -a xboard "$@" \
    -matchMode true -matchGames "$games" -tc "$TC" -inc "$INC" -ponderNextMove true \
    -saveGameFile "$dir/games.pgn" -autoCallFlag true -popupExitMessage false \
    -debugMode true -nameOfDebugFile "$dir/xboard.debug" >"$dir/xboard.out" 2>&1
  echo "   xboard exit status $?"
}

wanted cecp && run cecp "$GAMES" -fcp "$TOVRIN" -fd "$OUT/cecp/tovrin" -scp "$OPPONENT_CMD" -sd "$OUT/cecp/opponent"
wanted uci && run uci "$GAMES" -fcp "$TOVRIN" -fUCI -fd "$OUT/uci/tovrin" -scp "$OPPONENT_CMD" -sd "$OUT/uci/opponent"
wanted frc && run frc "$FRC_GAMES" -variant fischerandom -fcp "$TOVRIN" -fd "$OUT/frc/tovrin" \
  -scp "fairy-stockfish" -sUCI -sd "$OUT/frc/opponent"

# White mates with Ra8: the one move an engine could wrongly play when analysis ends.
ANALYSIS_FEN="7k/8/6K1/8/8/8/8/R7 w - - 0 1"

# Drives xboard inside the Xvfb display with key presses on its main window. There is no window
# manager, so each key press first gives the window the input focus. Every step waits for its
# effect (a window, a line in the debug file, the saved file) and logs what it saw.
# Arguments: DIR SECONDS XBOARD_ARGS...
ANALYSIS_DRIVER='
dir=$1 seconds=$2; shift 2
step() { echo "$(date +%T) $*" >> "$dir/driver.log"; }
# wait_for SECONDS COMMAND...: polls COMMAND every 0.2 s until it succeeds.
wait_for() {
  local tries=$(( $1 * 5 )); shift
  until "$@"; do tries=$((tries - 1)); [ $tries -gt 0 ] || return 1; sleep 0.2; done
}
in_debug() { grep -q -- "$1" "$dir/xboard.debug" 2>/dev/null; }
main_window() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$xb" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = "Engine output" ] || { echo "$w"; return 0; }
  done
  return 1
}
keys() { xdotool windowfocus --sync "$1" && xdotool key --clearmodifiers "$2"; }
HOME="$dir/home" xboard "$@" >"$dir/xboard.out" 2>&1 &
xb=$!
wait_for 30 in_debug ">first : analyze" && step "analysis started" || step "analysis never started"
sleep "$seconds"
win=$(wait_for 10 main_window) && step "main window $win" || step "no main window"
keys "$win" ctrl+e
# "exit" is where the engine leaves analysis; a move written then would reach xboard at once.
wait_for 10 in_debug ">first : exit" && step "analysis left" || step "analysis not left"
sleep 1
keys "$win" ctrl+s
dialog=$(wait_for 10 xdotool search --onlyvisible --all --pid "$xb" --name "Save game file name")
if [ -n "$dialog" ]; then
  step "save dialog $dialog"
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 20 "$dir/game.pgn"
  xdotool key Return
  wait_for 10 test -s "$dir/game.pgn" && step "game saved" || step "game not saved"
else
  step "no save dialog"
fi
keys "$win" ctrl+q
gone() { ! kill -0 "$xb" 2>/dev/null; }
if wait_for 15 gone; then
  step "xboard quit"
else
  step "xboard still running: killed"; kill "$xb"
fi
wait "$xb"
'

# analysis NAME FIRST_ENGINE_ARGS... : one analysis session, Tovrin first.
analysis() {
  local name=$1; shift
  local dir="$OUT/$name"
  rm -rf "$dir"
  # xboard gets its own home: no settings file of the user's, none written back.
  mkdir -p "$dir/home"
  tovrin_dir "$dir"
  printf '%s\n' "$ANALYSIS_FEN" > "$dir/position.fen"
  echo "== $name: analysis of $ANALYSIS_FEN for $ANALYSIS_SECONDS s"
  timeout $(( 120 + ANALYSIS_SECONDS )) xvfb-run -a bash -c "$ANALYSIS_DRIVER" driver "$dir" "$ANALYSIS_SECONDS" \
    -mode Analysis -lpf "$dir/position.fen" -lpi 1 "$@" -fd "$dir/tovrin" -popupExitMessage false \
    -saveSettingsOnExit false -debugMode true -nameOfDebugFile "$dir/xboard.debug"
  echo "   xboard exit status $?"
}

if wanted analysis; then
  analysis analysis-cecp -fcp "$TOVRIN"
  analysis analysis-uci -fcp "$TOVRIN" -fUCI
fi

python3 - "$OUT" "$GAMES" "$FRC_GAMES" "$RUNS" "$ANALYSIS_FEN" <<'EOF'
import re, sys, pathlib
out, games, frc_games = pathlib.Path(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
runs, analysis_fen = sys.argv[4].split(), sys.argv[5]

def read(path):
    return path.read_text(errors="replace") if path.exists() else ""

# Tovrin writes "End." as its last log line when it shuts down: a log without it is a crash.
def ended(log):
    return log.rstrip().endswith("End.")

ok = True
for name, expected in (("cecp", games), ("uci", games), ("frc", frc_games)):
    if name not in runs:
        continue
    d = out / name
    pgn = read(d / "games.pgn")
    results = re.findall(r'\[Result "([^"]*)"\]', pgn)
    # The game's last comment says how it ended ("White mates", "Black wins on time", ...).
    endings = re.findall(r'\{([^{}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*(?:\n|$)', pgn)
    debug = read(d / "xboard.debug")
    # Tovrin is xboard's first engine; the opponent's own complaints ("second") are not ours.
    # xboard ends a game on an illegal move by an engine with a comment that says so.
    illegal = len(re.findall(r'<first : Illegal move', debug)) + sum("llegal" in e for e in endings)
    hints = len(re.findall(r'<first : Hint: ', debug))
    log = read(d / "tovrin" / "logfile.txt")
    crashed = not ended(log)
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
    print(f"   illegal-move messages {illegal}, Hint lines {hints}, ponder hits {hits}, misses {misses}, "
          f"stray moves {stray}, Tovrin {'CRASHED (no End. in its log)' if crashed else 'ended at quit'}")
    # A game that xboard ended because it lost an engine ("Error writing to second chess
    # program") proves nothing, whichever engine it was.
    broken = [e for e in endings if "rror" in e or "exited" in e]
    if broken:
        print(f"   FAILED: a game ended without its engines: {broken}")
    if len(results) != expected or "*" in results or illegal or stray or crashed or broken:
        ok = False

# Analysis sessions: the position must come back untouched. A move in the saved game, a "move"
# from Tovrin in xboard's debug file or in Tovrin's own log means leaving analysis played it.
for name in ("analysis-cecp", "analysis-uci") if "analysis" in runs else ():
    d = out / name
    pgn = read(d / "game.pgn")
    fen = re.search(r'\[FEN "([^"]*)"\]', pgn)
    movetext = "\n".join(l for l in pgn.splitlines() if not l.startswith("["))
    movetext = " ".join(re.sub(r"\{[^}]*\}", "{...}", movetext).split())
    moves = [w for w in re.sub(r"\{[^}]*\}", " ", movetext).split()
             if w not in ("*", "1-0", "0-1", "1/2-1/2") and not re.fullmatch(r"\d+\.+", w)]
    debug = read(d / "xboard.debug")
    debug_moves = re.findall(r"<first : move .*", debug)
    log = read(d / "tovrin" / "logfile.txt")
    sent = [m.group(1) for m in re.finditer(r"GUI >> (.*)", log)]
    log_moves = [t for t in sent if t.split(" ")[0] == "move"]
    # The session proves something only if Tovrin analysed and was then told to stop. Under UCI
    # "go infinite" the search ends only at "stop", even when a mate is proven at once.
    if name == "analysis-cecp":
        started = "GUI << analyze" in log
        stopped = "GUI << exit" in log
        early = 0
    else:
        started = "GUI << go infinite" in log
        stopped = "GUI << stop" in log
        early = searching = 0
        for m in re.finditer(r"GUI (<<|>>) (\S+)( infinite)?", log):
            if m.group(1) == "<<" and m.group(2) == "go":
                searching = bool(m.group(3))
            elif m.group(1) == "<<" and m.group(2) == "stop":
                searching = False
            elif m.group(2) == "bestmove":
                early += searching
    steps = [l.split(" ", 1)[1] for l in read(d / "driver.log").splitlines()]
    print(f"{name}: steps: {', '.join(steps) or 'none'}")
    print(f"   saved game: FEN {fen.group(1) if fen else None!r}, movetext {movetext!r}")
    crashed = not ended(log)
    print(f"   analysis started {started}, stopped {stopped}"
          + (f", bestmove before stop {early}" if name == "analysis-uci" else "")
          + f"; xboard debug 'move' lines from Tovrin {debug_moves or 0}; Tovrin log 'move' lines {log_moves or 0}"
          + ("; Tovrin CRASHED (no End. in its log)" if crashed else "; Tovrin ended at quit"))
    if not pgn or not fen or fen.group(1) != analysis_fen or moves:
        ok = False
        print(f"   FAILED: the saved game gained moves {moves}" if moves else
              "   FAILED: no saved game with the analysed position")
    if debug_moves or log_moves or early or not started or not stopped or crashed:
        ok = False
print("every game ended with a result, nothing illegal or stray, no crash, no move added by analysis"
      if ok else "FAILURES: see above")
sys.exit(0 if ok else 1)
EOF
