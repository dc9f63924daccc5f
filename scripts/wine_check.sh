#!/usr/bin/env bash
# Checks the Windows engine under Wine, against the Linux build of the same sources:
#   1. `-benchmark 64 1 depth 10` gives the Linux engine's node count (the same tree searched);
#   2. `-perft 5` from the start position gives 4,865,609;
#   3. the Syzygy tables: `-probetb` gives the Linux engine's report, line for line, on every
#      position of the shared tables' verified list (their README), with the tables named by a
#      Windows path (Z:\... is Wine's drive for the Linux root) in tovrin.ini;
#   4. a UCI session and an xboard session over pipes, from "uci" / "xboard" to "quit", with a
#      search in each, a ping, the tables of tovrin.ini, and in UCI a SyzygyPath of two Windows
#      folders (separated by ';') and an endgame search that reports tablebase hits; neither says
#      "no tablebase support"; the transcripts are kept;
#   5. games through the match runner against Linux peers at 5+0.05, the tables set: half over
#      UCI against glaurung, half over xboard against phalanx, then more over UCI against
#      glaurung from won endgames (bench/tablebase_endgames.epd); no illegal move, crash, time
#      loss or protocol fault may occur.
#
#   bash scripts/wine_check.sh [-g GAMES] [-t GAMES] [-e TOVRIN_EXE] [-l LINUX_TOVRIN] [-s SHARED_DIR] [OUT_DIR]
#     -g GAMES  games from the openings (default 20, split evenly between the two protocols; 0: none)
#     -t GAMES  games from the won endgames (default 10; 0: none)
#     -e, -l    the engines to check; by default both are built (build/windows with the prober
#               built from Debian's fathom source package by scripts/cross_fathom.sh,
#               build/portable)
#     -s        the shared folder (default: $TOVRIN_SHARED_DIR, else ../shared beside the clone)
#     OUT_DIR   transcripts, PGN and logs (default: a new folder under /tmp)
# Takes about 10 minutes with 20 + 10 games. Run it on a quiet machine: the games keep real clocks,
# and Wine adds to each move's time. Exit status 0 when every check passed.
set -uo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
games=20
endgame_games=10
exe=""
linux=""
shared="${TOVRIN_SHARED_DIR:-$root/../shared}"
while getopts "g:t:e:l:s:" option; do
  case "$option" in
    g) games="$OPTARG" ;;
    t) endgame_games="$OPTARG" ;;
    e) exe="$OPTARG" ;;
    l) linux="$OPTARG" ;;
    s) shared="$OPTARG" ;;
    *) sed -n '2,27p' "$0"; exit 1 ;;
  esac
done
shift $((OPTIND - 1))
out="$(realpath -m "${1:-$(mktemp -d /tmp/tovrin-wine.XXXXXX)}")"
mkdir -p "$out"
shared="$(realpath "$shared")"
bash scripts/install-deps.sh wine cross || exit 1

if [ -z "$exe" ]; then
  echo "== building the Windows engine in build/windows"
  fathom="$(bash scripts/cross_fathom.sh x86_64-w64-mingw32 build/fathom-windows 2>/dev/null)" || exit 1
  exe="$(bash scripts/build.sh portable build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DFATHOM_INCLUDE_DIR="$fathom/include" -DFATHOM_LIBRARY="$fathom/lib/libfathom.a" 2>/dev/null)" || exit 1
fi
if [ -z "$linux" ]; then
  echo "== building the Linux engine in build/portable"
  linux="$(bash scripts/build.sh portable 2>/dev/null)" || exit 1
fi
exe="$(realpath "$exe")"
linux="$(realpath "$linux")"

# A Wine folder of its own, made once; one Wine server kept running for the whole check, so that
# starting the engine does not start Wine anew each time (the match runner waits only 2 s for an
# xboard engine's features).
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$root/build/wine}"
mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -p
trap 'wineserver -k 2>/dev/null' EXIT

failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    echo "ok    $1: $3"
  else
    echo "FAIL  $1: expected $2, got ${3:-nothing}"
    failures=$((failures + 1))
  fi
}

# The shared tables, as the Linux engine names them and as the Windows engine does: Wine's drive
# Z: is the Linux root, and ';' separates the folders of a Windows tablebase path.
windows_path() { echo "Z:${1//\//\\}"; }
linux_tables="$shared/syzygy:$shared/syzygy/five-piece"
windows_tables="$(windows_path "$shared/syzygy");$(windows_path "$shared/syzygy/five-piece")"

# Each engine runs in a folder of its own (it writes logfile.txt where it runs), whose tovrin.ini
# names the tables.
engine_dir="$out/engine"
linux_dir="$out/linux-engine"
mkdir -p "$engine_dir" "$linux_dir"
printf 'Hash=64\r\nLogLevel=7\r\nSyzygyPath=%s\r\n' "$windows_tables" >"$engine_dir/tovrin.ini"
printf 'Hash=64\nLogLevel=7\nSyzygyPath=%s\n' "$linux_tables" >"$linux_dir/tovrin.ini"
win() { (cd "$engine_dir" && wine "$exe" "$@" 2>/dev/null); }
nodes() { sed -n 's/^Nodes *[:=] *//p' | tr -dc '0-9'; }

echo "== benchmark and perft"
win -benchmark 64 1 depth 10 >"$out/benchmark-windows.txt"
(cd "$linux_dir" && "$linux" -benchmark 64 1 depth 10) >"$out/benchmark-linux.txt"
check "benchmark 64 1 depth 10 nodes, Windows = Linux" "$(nodes <"$out/benchmark-linux.txt")" \
  "$(nodes <"$out/benchmark-windows.txt")"
win -perft 5 >"$out/perft5.txt"
check "perft 5" 4865609 "$(nodes <"$out/perft5.txt")"

echo "== -probetb on the tables' verified positions"
fens=()
while IFS= read -r fen; do fens+=("$fen"); done < <(sed -n 's/^| [0-9]* | `\([^`]*\)` .*/\1/p' "$shared/syzygy/README.md")
agreed=0
: >"$out/probetb.txt"
for fen in "${fens[@]}"; do
  windows_report="$(win -probetb "$fen" | tr -d '\r')"
  linux_report="$(cd "$linux_dir" && "$linux" -probetb "$fen")"
  if [ "$windows_report" = "$linux_report" ]; then
    agreed=$((agreed + 1))
  else
    printf '== %s\n-- Linux:\n%s\n-- Windows:\n%s\n' "$fen" "$linux_report" "$windows_report" >>"$out/probetb.txt"
  fi
done
check "-probetb reports equal to the Linux engine's (of ${#fens[@]} positions)" "${#fens[@]}" "$agreed"
check "-probetb: the Windows engine loads the 5-piece table" "Tablebases loaded = 5" \
  "$(win -probetb "${fens[0]}" | tr -d '\r' | head -1)"

# session NAME: plays the script on standard input against the engine line by line; a line
# "wait REGEX" waits (at most 30 s) until the engine has written a line matching it. The whole
# dialogue goes to OUT/NAME.txt ("<<" to the engine, ">>" from it).
session() {
  local name="$1" transcript="$out/$1.txt" line pattern
  : >"$transcript"
  coproc ENGINE { cd "$engine_dir" && exec wine "$exe" 2>/dev/null; }
  local to="${ENGINE[1]}" from="${ENGINE[0]}" pid="$ENGINE_PID"
  while IFS= read -r line; do
    if [[ "$line" == wait\ * ]]; then
      pattern="${line#wait }"
      local found=no reply
      while IFS= read -r -t 30 reply <&"$from"; do
        reply="${reply%$'\r'}"
        echo ">> $reply" >>"$transcript"
        if [[ "$reply" =~ $pattern ]]; then found=yes; break; fi
      done
      [ "$found" = yes ] || { echo "-- no line matching /$pattern/ within 30 s" >>"$transcript"; break; }
    else
      echo "<< $line" >>"$transcript"
      echo "$line" >&"$to"
    fi
  done
  # After "quit" the engine ends; what it still writes is kept.
  while IFS= read -r -t 10 line <&"$from"; do echo ">> ${line%$'\r'}" >>"$transcript"; done
  wait "$pid" 2>/dev/null
  echo "-- exit status $?" >>"$transcript"
}

echo "== UCI and xboard sessions"
uci_script="$(cat <<'EOF'
uci
wait ^uciok$
setoption name Hash value 64
setoption name SyzygyPath value WINDOWS_TABLES
isready
wait ^readyok$
ucinewgame
position startpos moves e2e4 e7e5 g1f3
go depth 10
wait ^bestmove
position startpos moves e2e4 e7e5 g1f3 b8c6
go wtime 3000 btime 3000 winc 50 binc 50
wait ^bestmove
position fen r1bq1rk1/pp2nppp/2n1p3/2ppP3/3P2Q1/P1PB4/2P2PPP/R1B1K1NR w KQ - 5 9
go movetime 300
wait ^bestmove
position fen 8/8/8/3k4/8/8/3P4/2RK4 w - - 0 1
go depth 12
wait ^bestmove
isready
wait ^readyok$
quit
EOF
)"
session uci <<<"${uci_script//WINDOWS_TABLES/$windows_tables}"
session xboard <<'EOF'
xboard
protover 2
wait done=1
new
post
sd 8
e2e4
wait ^move
ping 1
wait ^pong 1$
new
setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3
level 40 1 0
time 6000
otim 6000
go
wait ^move
ping 2
wait ^pong 2$
quit
EOF
uci="$out/uci.txt"
xboard="$out/xboard.txt"
check "UCI: uciok" 1 "$(grep -c '^>> uciok$' "$uci")"
check "UCI: bestmove lines" 4 "$(grep -c '^>> bestmove [a-h][1-8][a-h][1-8]' "$uci")"
check "UCI: answers saying there is no tablebase support" 0 "$(grep -c 'no tablebase support' "$uci")"
# The largest tablebase hit count the endgame search reported (K+R+P against K: every position
# of the search is in the tables).
tbhits="$(sed -n '/^<< position fen 8\/8\/8\/3k4/,$p' "$uci" | sed -n 's/.* tbhits \([0-9]*\).*/\1/p' | sort -n | tail -1)"
check "UCI: the endgame search hit the tables of SyzygyPath $windows_tables" yes \
  "$([ "${tbhits:-0}" -gt 0 ] && echo yes || echo "no (tbhits ${tbhits:-none})")"
echo "      (tbhits $tbhits at the search's last line)"
check "UCI: exit status after quit" "-- exit status 0" "$(tail -1 "$uci")"
check "xboard: answers saying there is no tablebase support" 0 "$(grep -c 'no tablebase support' "$xboard")"
check "xboard: features" 1 "$(grep -c '^>> feature done=1$' "$xboard")"
check "xboard: moves" 2 "$(grep -c '^>> move [a-h][1-8][a-h][1-8]' "$xboard")"
check "xboard: pongs" 2 "$(grep -c '^>> pong [12]$' "$xboard")"
check "xboard: exit status after quit" "-- exit status 0" "$(tail -1 "$xboard")"

# The match runner needs its one npm package; the shared folder may be read-only, so without it the
# runner is copied and installed in a scratch folder.
match_dir="$shared/tools/match"
if [ ! -d "$match_dir/node_modules/chessops" ]; then
  copy="$(mktemp -d)"
  cp -r "$match_dir/." "$copy/" && (cd "$copy" && npm ci --silent) || exit 1
  match_dir="$copy"
fi

# match NAME GAMES TOVRIN_PROTOCOL OPPONENT_PRESET [OPENINGS]: the tables are those of tovrin.ini.
match() {
  local name="$1" count="$2" proto="$3" opponent="$4" openings="${5:-$match_dir/openings.epd}"
  echo "== $count games: Tovrin for Windows (Wine, $proto) against $opponent (Linux), 5+0.05, from $(basename "$openings")"
  node "$match_dir/match.mjs" --engine name=tovrin-windows cmd="wine $exe" proto="$proto" dir="$engine_dir" \
    --engine preset="$opponent" --games "$count" --tc 5+0.05 --hash 64 --threads 1 --concurrency 1 \
    --openings "$openings" --pgn "$out/$name.pgn" --json "$out/$name.json" --strict \
    >"$out/$name.log" 2>&1
  local status=$?
  sed -n '/^====/,/^Game ends/p' "$out/$name.log"
  check "$name: match runner exit status (2: a game ended by a failure)" 0 "$status"
}
half=$((games / 2))
[ "$half" -eq 0 ] || match games-uci "$half" uci glaurung
[ "$games" -eq "$half" ] || match games-xboard "$((games - half))" xboard phalanx
[ "$endgame_games" -eq 0 ] || match games-endgames "$endgame_games" uci glaurung "$root/bench/tablebase_endgames.epd"

echo "== transcripts, PGN and logs in $out"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "every check passed"
