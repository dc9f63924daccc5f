#!/usr/bin/env bash
# Builds every release artefact into one folder, with their SHA-256 sums:
#   tovrin-VERSION-linux-x86-64          any x86-64 Linux with glibc 2.34 or later and libfathom1
#   tovrin-VERSION-windows-x86-64.exe    64-bit Windows, statically linked, no tablebases
#   tovrin_VERSION-1_amd64.deb           the Debian package (engine in /usr/games, manual page)
#   SHA256SUMS
# and checks each one: the benchmark node count (`-benchmark 64 1 depth 10`, which must be the same
# for every build: they all search the same tree) and `-perft 5`, printed beside the artefact with
# its size and its start-up time (from launch to "uciok", then "quit"). The Windows engine runs
# under Wine; the package's engine is unpacked and run from there; lintian checks the package.
#
#   bash scripts/release.sh [--v3] [OUT_DIR]      (default build/release-artifacts)
#     --v3   also tovrin-VERSION-linux-x86-64-v3, for machines with AVX2 and BMI2; left out by
#            default, since it was not measurably faster than the portable engine (docs/building.md);
#            checked only on a machine that has those instructions
#
# The builds go to build/release-work, with CMAKE_BUILD_PARALLEL_LEVEL compile jobs when it is
# set, else one per core. Exit status 0 when every artefact was built and every
# check passed.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
with_v3=no
if [ "${1:-}" = --v3 ]; then with_v3=yes; shift; fi
out="$(realpath -m "${1:-build/release-artifacts}")"
work="$root/build/release-work"
bash scripts/install-deps.sh release

version="$(sed -n 's/^project(Tovrin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
jobs="$(bash scripts/build_jobs.sh)"
# Debian's hardening of the link (lintian asks for it); it does not touch the generated code.
linux_link_flags="-Wl,-z,relro,-z,now"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$work/wine}"

build() {  # build DIR CMAKE_OPTIONS...: the engine alone, optimised
  local dir="$1"; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTOVRIN_BUILD_TESTS=OFF "$@" >"$dir.log" 2>&1 &&
    cmake --build "$dir" -j"$jobs" >>"$dir.log" 2>&1 || { tail -30 "$dir.log" >&2; exit 1; }
}

echo "== building in $work"
mkdir -p "$work"
rm -rf "$out" && mkdir -p "$out"
# The portable engine and the package are one build: the package installs the same program.
build "$work/portable" -DTOVRIN_DEBIAN_PACKAGE=ON -DCMAKE_EXE_LINKER_FLAGS="$linux_link_flags"
if [ "$with_v3" = yes ]; then
  build "$work/x86-64-v3" -DTOVRIN_MARCH=x86-64-v3 -DCMAKE_EXE_LINKER_FLAGS="$linux_link_flags"
fi
build "$work/windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
(cd "$work/portable" && cpack -G DEB >>"$work/portable.log" 2>&1) || { tail -30 "$work/portable.log" >&2; exit 1; }

linux="$out/tovrin-$version-linux-x86-64"
linux_v3="$out/tovrin-$version-linux-x86-64-v3"
windows="$out/tovrin-$version-windows-x86-64.exe"
deb="$(ls "$work"/portable/tovrin_"$version"-*_amd64.deb)"
strip -o "$linux" "$work/portable/tovrin"
[ "$with_v3" = no ] || strip -o "$linux_v3" "$work/x86-64-v3/tovrin"
x86_64-w64-mingw32-strip -o "$windows" "$work/windows/tovrin.exe"
cp "$deb" "$out/"
deb="$out/$(basename "$deb")"
(cd "$out" && sha256sum -- * >SHA256SUMS)

# The Windows engine must not need a DLL beside it: only Windows's own may be imported.
imports="$(x86_64-w64-mingw32-objdump -p "$windows" | sed -n 's/.*DLL Name: //p' | tr '\n' ' ')"
for dll in $imports; do
  case "${dll,,}" in
    kernel32.dll | msvcrt.dll | advapi32.dll | ws2_32.dll | user32.dll) ;;
    *) echo "the Windows engine imports $dll, which Windows does not have" >&2; exit 1 ;;
  esac
done

echo "== lintian $(basename "$deb")"
# (Its warning about running as root is left out: the package is only read.)
lintian_out="$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)"
echo "${lintian_out:-(nothing to report)}"
if grep -q '^E:' <<<"$lintian_out"; then echo "lintian reports errors" >&2; exit 1; fi

# The package's engine, unpacked: it is the program that apt installs.
unpacked="$work/deb-contents"
rm -rf "$unpacked" && dpkg-deb -x "$deb" "$unpacked"

# A scratch folder per run: the engine writes logfile.txt where it runs and reads tovrin.ini there.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# run ARTEFACT ARGUMENTS...: the artefact's engine with those arguments, from the scratch folder.
run() {
  local artefact="$1"; shift
  case "$artefact" in
    *.exe) (cd "$scratch" && wine "$artefact" "$@" 2>/dev/null) ;;
    *.deb) (cd "$scratch" && "$unpacked/usr/games/tovrin" "$@") ;;
    *) (cd "$scratch" && "$artefact" "$@") ;;
  esac
}

# The figure after "Nodes" in a benchmark's or perft's report, digits only.
nodes() { sed -n 's/^Nodes *[:=] *//p' | tr -dc '0-9'; }

startup_ms() {  # from launch until "uciok" has been read and "quit" has ended the engine
  local artefact="$1" start end
  start=$(date +%s%N)
  printf 'uci\nquit\n' | run "$artefact" | grep -q '^uciok' || { echo "no uciok"; return; }
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 )) ms"
}

if command -v wineboot >/dev/null; then wineboot -i >/dev/null 2>&1 || true; fi

supports_v3=yes
for flag in avx2 bmi2 fma movbe; do grep -qw "$flag" /proc/cpuinfo || supports_v3=no; done

echo "== checks (benchmark 64 1 depth 10, perft 5)"
printf '%-36s %10s %12s %10s %10s\n' artefact bytes "bench nodes" "perft 5" "start-up"
reference=""
failed=0
artefacts=("$linux" "$windows" "$deb")
[ "$with_v3" = no ] || artefacts+=("$linux_v3")
for artefact in "${artefacts[@]}"; do
  name="$(basename "$artefact")"
  size="$(stat -c %s "$artefact")"
  if [ "$artefact" = "$linux_v3" ] && [ "$supports_v3" = no ]; then
    printf '%-36s %10s %12s %10s %10s\n' "$name" "$size" "(this CPU lacks x86-64-v3: not run)" "" ""
    continue
  fi
  bench="$(run "$artefact" -benchmark 64 1 depth 10 | nodes)"
  perft="$(run "$artefact" -perft 5 | nodes)"
  printf '%-36s %10s %12s %10s %10s\n' "$name" "$size" "${bench:-none}" "${perft:-none}" "$(startup_ms "$artefact")"
  reference="${reference:-$bench}"
  if [ -z "$bench" ] || [ "$bench" != "$reference" ] || [ "$perft" != 4865609 ]; then failed=1; fi
done
echo "== $out"
(cd "$out" && cat SHA256SUMS)
if [ "$failed" -ne 0 ]; then
  echo "an artefact searched a different tree (benchmark nodes) or miscounted perft 5" >&2
  exit 1
fi
echo "every artefact: benchmark $reference nodes, perft 5 = 4865609"
