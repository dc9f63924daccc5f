#!/usr/bin/env bash
# How the search scales with threads. Two measurements:
#
# 1. Time to depth: the built-in benchmark (all its positions, a fixed depth, 64 MB of hash) at
#    each thread count in each SMP mode, giving the time to reach the depth, the nodes, the nodes
#    per second, and both as a ratio to one thread of the same mode. The depth must be deep
#    enough for many threads to matter: at depth 13 a position takes a few hundredths of a
#    second on 14 threads and the shallow iterations, which no parallel search speeds up, weigh
#    too much. At depth 15 a position still takes only about a third of a second on 14 threads,
#    at depth 16 about half a second; depth 17 (the default) takes about 170 seconds over all
#    positions at one thread on a current server core and about a second a position on 14
#    threads: still shorter than an analysis, but long enough for the last iterations, where
#    many threads pay, to outweigh the first ones.
# 2. Nodes per second beside the peers: Tovrin (both modes) and each peer engine on the six
#    middlegame positions of the shared match runner (scripts/speed.mjs: a fresh engine process
#    a position, "go movetime", 256 MB of hash), median over the positions, and the ratio to the
#    same engine's one-thread figure. Glaurung takes at most 8 threads.
#
#   bench/smp_scaling.sh [-m MODES] [-p PEERS] [-t MS] [-r RUNS] [DEPTH [TOVRIN_BINARY [THREADS...]]]
#     -m  SMP modes to time, default "ybwc lazy"
#     -r  runs of the benchmark at each thread count in part 1, default 1; with more, the row
#         is the run of median time and "spread" gives the fastest and slowest times. A
#         parallel search is not deterministic: one run's time to depth can differ from the
#         next by 20 % and more at 12 threads and up, so compare modes and builds on 3 or 5 runs.
#         One thread searches the same tree every time, but its time still varies by a few per
#         cent from run to run, and every ratio of the row is taken to it: it runs as often.
#     -p  peers for part 2 (presets of the match runner), default "stockfish ethereal glaurung";
#         "" skips part 2
#     -t  search time per position in part 2, default 3000 ms
#   Defaults: depth 17, build/release/tovrin, threads 1 2 4 8 and the machine's cores. DEPTH 0
#   leaves part 1 out: only the node rates, of the modes and the peers.
#
# Run it while nothing else runs: the load average is printed first, and figures taken with
# other programs on the cores say little. Time to depth counts for YBWC, whose threads share one
# tree; Lazy SMP's threads each search the whole tree, so its time to depth says less than its
# playing strength. The peers come from Debian (bash scripts/install-deps.sh tune) and part 2
# needs node and the shared match runner (TOVRIN_SHARED_DIR, by default ../shared).
set -euo pipefail
cd "$(dirname "$0")/.."

modes="ybwc lazy"
peers="stockfish ethereal glaurung"
movetime=3000
runs=1
while getopts "m:p:t:r:" option; do
  case "$option" in
    m) modes="$OPTARG" ;;
    p) peers="$OPTARG" ;;
    t) movetime="$OPTARG" ;;
    r) runs="$OPTARG" ;;
    *) sed -n '2,30p' "$0"; exit 1 ;;
  esac
done
shift $((OPTIND - 1))

depth="${1:-17}"
tovrin="$(realpath "${2:-build/release/tovrin}")"
shift $(( $# > 2 ? 2 : $# ))
threads=("$@")
cores="$(nproc)"
if [ ${#threads[@]} -eq 0 ]; then
  mapfile -t threads < <(printf '%s\n' 1 2 4 8 "$cores" | awk -v c="$cores" '$1 <= c' | sort -n -u)
fi
for n in "${threads[@]}"; do
  [ "$n" -gt "$cores" ] && echo "note: $n threads on $cores cores measure the operating system's scheduler too" >&2
done

if [ ! -x "$tovrin" ]; then
  echo "no Tovrin binary at $tovrin (build it first, or pass its path)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $cores cores ($(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1))"
# Depth 0 leaves part 1 out: no mode is timed to a depth.
timed_modes="$modes"
[ "$depth" -eq 0 ] && timed_modes=""
if [ -n "$timed_modes" ]; then
  echo "time to depth $depth over the benchmark positions, 64 MB:"
  printf '%-5s %7s %10s %12s %12s %9s %9s %s\n' mode threads "time s" nodes "nodes/s" "speed x" "depth x" \
    "$([ "$runs" -gt 1 ] && echo "spread s")"
fi
for mode in $timed_modes; do
  printf 'SMPMode=%s\n' "$mode" > "$work/tovrin.ini"
  base_time="" base_nps=""
  for n in "${threads[@]}"; do
    # One line per run: time, nodes, nodes/s; the row is the run of median time.
    results=""
    for ((r = 0; r < runs; r++)); do
      out="$(cd "$work" && "$tovrin" -benchmark 64 "$n" depth "$depth")"
      results+="$(sed -n 's/^Time : \([0-9.]*\) s.*/\1/p' <<< "$out") $(sed -n 's/^Nodes : //p' <<< "$out" | tr -d ' ') $(sed -n 's/^Average speed : \(.*\) nodes\/s/\1/p' <<< "$out" | tr -d ' ')"$'\n'
    done
    sorted="$(sed '/^$/d' <<< "$results" | sort -n)"
    read -r time_s nodes nps < <(sed -n "$(( (runs + 1) / 2 ))p" <<< "$sorted")
    spread=""
    [ "$runs" -gt 1 ] && spread="$(head -1 <<< "$sorted" | cut -d' ' -f1)-$(tail -1 <<< "$sorted" | cut -d' ' -f1)"
    [ -z "$base_time" ] && base_time="$time_s" && base_nps="$nps"
    printf '%-5s %7s %10s %12s %12s %9.2f %9.2f %s\n' "$mode" "$n" "$time_s" "$nodes" "$nps" \
      "$(awk -v a="$nps" -v b="$base_nps" 'BEGIN { print a / b }')" \
      "$(awk -v a="$base_time" -v b="$time_s" 'BEGIN { print a / b }')" "$spread"
  done
done

# With part 1 left out, part 2 still gives the modes' own rates when no peer is named.
[ -z "$peers" ] && [ -n "$timed_modes" ] && exit 0
shared="${TOVRIN_SHARED_DIR:-$(cd .. && pwd)/shared}"
speed="$shared/tools/match/scripts/speed.mjs"
if [ ! -f "$speed" ] || ! command -v node >/dev/null; then
  echo "no match runner at $speed, or no node: the peers' node rates are left out" >&2
  exit 0
fi

echo
echo "nodes per second on the six middlegames, ${movetime} ms each, 256 MB (median over the positions):"
printf '%-16s %7s %12s %9s\n' engine threads "nodes/s" "speed x"
for engine in $modes $peers; do
  case "$engine" in
    ybwc | lazy)
      dir="$work/$engine" && mkdir -p "$dir" && printf 'SMPMode=%s\n' "$engine" > "$dir/tovrin.ini"
      spec=(name="tovrin-$engine" cmd="$tovrin" dir="$dir" proto=uci) ;;
    *) spec=(preset="$engine") ;;
  esac
  base=""
  for n in "${threads[@]}"; do
    [ "$engine" = glaurung ] && [ "$n" -gt 8 ] && continue
    node "$speed" --engine "${spec[@]}" --threads "$n" --hash 256 --movetime "$movetime" --runs 1 \
      --json "$work/result.json" >"$work/speed.log" 2>&1 || { echo "$engine at $n threads failed:" >&2; tail -3 "$work/speed.log" >&2; continue; }
    nps="$(node -e 'console.log(Math.round(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).median))' "$work/result.json")"
    base="${base:-$nps}"
    printf '%-16s %7s %12s %9.2f\n' "$engine" "$n" "$nps" "$(awk -v a="$nps" -v b="$base" 'BEGIN { print a / b }')"
  done
done
