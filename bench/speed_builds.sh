#!/usr/bin/env bash
# Tovrin's nodes per second next to Debian's glaurung and toga2, one thread each, 64 MB of hash,
# on the six middlegame positions of the shared match runner, for the ways to build the engine
# (scripts/build.sh: portable, native, pgo, and release and release-v3, the profile-guided builds
# of the release artefacts), or for given engines such as a release's artefacts. Each measurement is a fresh engine process
# searching one position for a fixed time ("go movetime"); per position the median of the runs,
# then the median over the positions (the runner's scripts/speed.mjs). Before timing, every build
# must give the same benchmark node count, and the time from start to "uciok" is reported.
#
#   bench/speed_builds.sh [-m MILLISECONDS] [-r RUNS] [-o OUTDIR] [-w WAYS] [-e NAME=BINARY]...
#     -m  search time per position (default 3000)
#     -r  runs per position and engine (default 3)
#     -o  where the builds' JSON results go (default build/speed-results)
#     -w  the builds to make and time, a space-separated list (default
#         "portable native pgo release release-v3"; "" for none)
#     -e  also time this engine, built elsewhere (for example -e
#         linux-x86-64=build/release-artifacts/tovrin-3.2.0-linux-x86-64); may be repeated
#         (a .exe runs under Wine, with the WINEPREFIX of the environment)
#     -c  the processors the timed engines run on (taskset's list, e.g. 5): on a machine shared
#         with other work, one core for all of them keeps the figures comparable
#
# Run it on an otherwise idle machine (check `uptime` first): nodes per second swing by 20-30%
# when other programs compete for the cores. The engines take turns, a run each per round, so a
# drift in the machine's speed touches all of them alike. Needs node (the match runner) and the
# peers in /usr/games.
set -euo pipefail
cd "$(dirname "$0")/.."
movetime=3000
runs=3
out=build/speed-results
ways=(portable native pgo release release-v3)
declare -A binary
extra=()
pin=()
while getopts "m:r:o:w:e:c:" option; do
  case "$option" in
    m) movetime="$OPTARG" ;;
    r) runs="$OPTARG" ;;
    o) out="$OPTARG" ;;
    c) pin=(taskset -c "$OPTARG") ;;
    w) read -r -a ways <<<"$OPTARG" ;;
    e) extra+=("${OPTARG%%=*}"); binary[${OPTARG%%=*}]="$(realpath "${OPTARG#*=}")" ;;
    *) sed -n '2,25p' "$0"; exit 1 ;;
  esac
done
shared="${TOVRIN_SHARED_DIR:-$(cd .. && pwd)/shared}"
speed="$shared/tools/match/scripts/speed.mjs"
if [ ! -f "$speed" ]; then
  echo "no match runner at $speed (set TOVRIN_SHARED_DIR)" >&2
  exit 1
fi
mkdir -p "$out"
out="$(cd "$out" && pwd)"

for way in "${ways[@]}"; do
  echo "building $way..." >&2
  binary[$way]="$(pwd)/$(bash scripts/build.sh "$way" "build/speed-$way" 2>"$out/build-$way.log")"
done
ways+=("${extra[@]}")
# launch ENGINE: the command that starts it; a Windows engine (.exe) runs under Wine, which then
# takes part in what is measured, as it does for a user who plays with it there.
export WINEDEBUG=-all
launch() { case "${binary[$1]}" in *.exe) echo "wine ${binary[$1]}" ;; *) echo "${binary[$1]}" ;; esac; }

# The builds must search the same tree.
echo "benchmark node count (-benchmark 64 1 depth 10):"
reference=""
for way in "${ways[@]}"; do
  nodes="$("${pin[@]}" $(launch "$way") -benchmark 64 1 depth 10 2>&1 | sed -n 's/^Nodes : //p' | tr -dc '0-9')"
  printf '  %-13s %s\n' "$way" "$nodes"
  reference="${reference:-$nodes}"
  if [ "$nodes" != "$reference" ]; then
    echo "the $way build searches a different tree" >&2
    exit 1
  fi
done

# Start-up: process start to "uciok", the median of 21 runs, in milliseconds.
echo "start-up to uciok (median of 21 runs):"
for way in "${ways[@]}"; do
  times=()
  for _ in $(seq 21); do
    start=$(date +%s%N)
    printf 'uci\n' | "${pin[@]}" $(launch "$way") | grep -q -m1 '^uciok' || true
    times+=($(( ($(date +%s%N) - start) / 1000 )))
  done
  median="$(printf '%s\n' "${times[@]}" | sort -n | sed -n 11p)"
  printf '  %-13s %d.%d ms\n' "$way" $((median / 1000)) $((median % 1000 / 100))
done

engines=(glaurung toga2 "${ways[@]}")
# The engines take turns, one run each per round, so that a drift in the machine's speed over
# the sitting (a virtual machine's neighbours come and go) touches all of them alike; each
# engine's runs of a position are then taken together.
for round in $(seq "$runs"); do
  for engine in "${engines[@]}"; do
    case "$engine" in
      glaurung | toga2) spec=(preset="$engine") ;;
      *) spec=(name="tovrin-$engine" cmd="$(launch "$engine")" proto=uci) ;;
    esac
    echo "timing $engine, round $round of $runs..." >&2
    "${pin[@]}" node "$speed" --engine "${spec[@]}" --threads 1 --hash 64 --movetime "$movetime" --runs 1 \
      --json "$out/$engine.$round.json" >"$out/$engine.$round.log" 2>&1
  done
done

# The table: per position the median of the rounds, then the median over the positions, and the
# ratio to glaurung.
echo
echo "| engine | median nodes/s | x glaurung | median depth |"
echo "| --- | ---: | ---: | ---: |"
node -e '
  const fs = require("fs");
  const [dir, runs, ...names] = process.argv.slice(1);
  const median = (a) => { const s = a.slice().sort((x, y) => x - y), n = s.length;
                          return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2; };
  const summary = (name) => {
    const rounds = [];
    for (let r = 1; r <= +runs; r++) rounds.push(JSON.parse(fs.readFileSync(`${dir}/${name}.${r}.json`, "utf8")));
    const rows = rounds[0].rows.map((row, i) => ({
      nps: median(rounds.map((round) => round.rows[i].nps)),
      depth: median(rounds.map((round) => round.rows[i].depth)),
    }));
    return { nps: median(rows.map((row) => row.nps)), depth: median(rows.map((row) => row.depth)) };
  };
  const results = names.map((n) => [n, summary(n)]);
  const base = results[0][1].nps;
  for (const [name, r] of results) {
    const label = name === "glaurung" || name === "toga2" ? name : `tovrin (${name})`;
    console.log(`| ${label} | ${Math.round(r.nps).toLocaleString("en")} | ${(r.nps / base).toFixed(2)} | ${r.depth} |`);
  }' "$out" "$runs" "${engines[@]}"
