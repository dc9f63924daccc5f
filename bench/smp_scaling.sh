#!/usr/bin/env bash
# How the search scales with threads: the built-in benchmark (all its positions, a fixed
# depth, 64 MB of hash) with 1 and 2 threads in both SMP modes, giving for each the time to
# reach the depth, the nodes, the nodes per second, and both as a ratio to one thread of the
# same mode.
#
#   bench/smp_scaling.sh [DEPTH] [TOVRIN_BINARY] [THREADS...]
#
# Defaults: depth 12, build/release/tovrin, threads 1 2. Run it while nothing else runs: the
# load average is printed first, and figures taken with other programs on the cores say
# little. Time to depth counts for YBWC, whose threads share one tree; Lazy SMP's threads each
# search the whole tree, so its figure to watch is nodes per second (and playing strength).
set -euo pipefail
cd "$(dirname "$0")/.."

depth="${1:-12}"
tovrin="$(realpath "${2:-build/release/tovrin}")"
shift $(( $# > 2 ? 2 : $# ))
threads=("$@")
[ ${#threads[@]} -eq 0 ] && threads=(1 2)

if [ ! -x "$tovrin" ]; then
  echo "no Tovrin binary at $tovrin (build it first, or pass its path)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-5s %7s %10s %12s %12s %9s %9s\n' mode threads "time s" nodes "nodes/s" "speed x" "depth x"
for mode in ybwc lazy; do
  printf 'SMPMode=%s\n' "$mode" > "$work/tovrin.ini"
  base_time="" base_nps=""
  for n in "${threads[@]}"; do
    out="$(cd "$work" && "$tovrin" -benchmark 64 "$n" depth "$depth")"
    time_s="$(sed -n 's/^Time : \([0-9.]*\) s.*/\1/p' <<< "$out")"
    nodes="$(sed -n 's/^Nodes : //p' <<< "$out" | tr -d ' ')"
    nps="$(sed -n 's/^Average speed : \(.*\) nodes\/s/\1/p' <<< "$out" | tr -d ' ')"
    [ -z "$base_time" ] && base_time="$time_s" && base_nps="$nps"
    printf '%-5s %7s %10s %12s %12s %9.2f %9.2f\n' "$mode" "$n" "$time_s" "$nodes" "$nps" \
      "$(awk -v a="$nps" -v b="$base_nps" 'BEGIN { print a / b }')" \
      "$(awk -v a="$base_time" -v b="$time_s" 'BEGIN { print a / b }')"
  done
done
