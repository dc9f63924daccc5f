#!/usr/bin/env bash
# Builds the engine (no tests) in one of five ways; prints the binary's path last.
#
#   scripts/build.sh WAY [BUILD_DIR [CMAKE_OPTION...]]
#     portable    runs on any x86-64: what CI tests
#     native      uses every instruction of this machine (-march=native); runs only on machines like it;
#                 the slider lookups use PEXT where this processor runs it in hardware
#     pgo         native, link-time optimised and profile-guided (trained on the benchmark and perft):
#                 the fastest here, and what scripts/run.sh builds (needs GCC)
#     release     portable, link-time optimised and profile-guided: the engine of the releases
#                 (scripts/release.sh), for a binary that must run elsewhere (needs GCC)
#     release-v3  as release, for x86-64-v3 (AVX2, BMI2: most x86-64 machines since 2015)
#   BUILD_DIR defaults to build/<way>. CMAKE_OPTIONs go to the configuration after the way's own
#   (a cross toolchain, the prober's paths, the package layout). Compiles with
#   CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set, else one per core. The build's own output goes
#   to standard error, so that a program reading the engine's standard output sees only the path.
set -euo pipefail
cd "$(dirname "$0")/.."
# PEXT pays only where the processor runs it in hardware: every Intel processor with BMI2, and
# AMD's from Zen 3 (family 25) on. Zen 1 and 2 (family 23, and Hygon's family 24) have BMI2 but
# microcode PEXT, tens to hundreds of cycles, so a native build there keeps the magic lookups.
fast_pext() {
  local flags vendor family
  flags=$(grep -m1 '^flags' /proc/cpuinfo 2>/dev/null || true)
  [[ " $flags " == *" bmi2 "* ]] || { echo OFF; return; }
  vendor=$(awk -F': ' '/^vendor_id/ {print $2; exit}' /proc/cpuinfo)
  family=$(awk -F': ' '/^cpu family/ {print $2; exit}' /proc/cpuinfo)
  case "$vendor" in
    GenuineIntel) echo ON ;;
    AuthenticAMD) if [ "${family:-0}" -ge 25 ]; then echo ON; else echo OFF; fi ;;
    *) echo OFF ;;
  esac
}
way="${1:-}"
case "$way" in
  portable) options=() ;;
  native) options=(-DTOVRIN_NATIVE=ON -DTOVRIN_PEXT="$(fast_pext)") ;;
  pgo) options=(-DTOVRIN_NATIVE=ON -DTOVRIN_PEXT="$(fast_pext)" -DTOVRIN_LTO=ON -DTOVRIN_PGO=ON) ;;
  release) options=(-DTOVRIN_LTO=ON -DTOVRIN_PGO=ON) ;;
  release-v3) options=(-DTOVRIN_MARCH=x86-64-v3 -DTOVRIN_LTO=ON -DTOVRIN_PGO=ON) ;;
  *) sed -n '2,16p' "$0" >&2; exit 1 ;;
esac
dir="${2:-build/$way}"
shift $(($# < 2 ? $# : 2))
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTOVRIN_BUILD_TESTS=OFF -DTOVRIN_NATIVE=OFF \
  -DTOVRIN_PEXT=OFF -DTOVRIN_MARCH= -DTOVRIN_LTO=OFF -DTOVRIN_PGO=OFF "${options[@]}" "$@" >&2
cmake --build "$dir" -j"$(bash scripts/build_jobs.sh)" --target tovrin >&2
suffix=""
[ -f "$dir/tovrin.exe" ] && suffix=.exe
echo "$dir/tovrin$suffix"
