#!/usr/bin/env bash
# Builds every release artefact into one folder, with their SHA-256 sums:
#   tovrin-VERSION-linux-x86-64          any x86-64 Linux with glibc 2.34 or later and libfathom1
#   tovrin-VERSION-linux-arm64           any arm64 Linux with glibc 2.34 or later and libfathom1
#   tovrin-VERSION-windows-x86-64.exe    64-bit Windows, statically linked, tablebase prober built in
#   tovrin-VERSION-windows-x86-64-fathom-copyright.txt
#                                        the built-in prober's copyright and licence (MIT), which
#                                        go with the Windows engine
#   tovrin_VERSION-1_amd64.deb           the Debian packages (engine in /usr/games, manual page)
#   tovrin_VERSION-1_arm64.deb
#   COPYING                              Tovrin's licence, the GNU GPL version 3
#   SHA256SUMS
# Every engine is link-time optimised and profile-guided (scripts/build.sh release), for the
# baseline instruction set of its processor; each is trained where it runs: the Windows engine
# under Wine, the arm64 one under qemu-user. The Windows engine's prober is built from Debian's
# fathom source package (scripts/cross_fathom.sh), the arm64 engine links Debian's arm64 one.
#
# Then each artefact is checked: the benchmark node count (`-benchmark 64 1 depth 10`, which
# must be the same for every build: they all search the same tree) and `-perft 5`, printed
# beside the artefact with its size, its start-up time (from launch to "uciok", then "quit") and
# the benchmark's nodes per second (indicative only: the emulated engines are much slower). The
# Windows engine runs under Wine, the arm64 ones under qemu-user, the packages' engines are
# unpacked and run from there; lintian checks both packages. The Windows engine's tablebases and
# games are scripts/wine_check.sh's.
#
#   bash scripts/release.sh [--v3] [OUT_DIR]      (default build/release-artifacts)
#     --v3   also tovrin-VERSION-linux-x86-64-v3, for machines with AVX2 and BMI2 (its training
#            runs here, so this machine must have them; docs/building.md gives its speed)
#
# The builds go to build/release-work, with CMAKE_BUILD_PARALLEL_LEVEL compile jobs when it is
# set, else one per core. Takes about 15 minutes with 3 jobs. Exit status 0 when every artefact
# was built and every check passed.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
with_v3=no
if [ "${1:-}" = --v3 ]; then with_v3=yes; shift; fi
out="$(realpath -m "${1:-build/release-artifacts}")"
work="$root/build/release-work"
bash scripts/install-deps.sh release cross

version="$(sed -n 's/^project(Tovrin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
# Debian's hardening of the link (lintian asks for it); it does not touch the generated code.
linux_link_flags="-Wl,-z,relro,-z,now"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$work/wine}"
mkdir -p "$work" "$WINEPREFIX"
# One Wine server for the whole run (the Windows engine's training and checks start it often).
wineserver -p 2>/dev/null || true
wineboot -i >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT

build() {  # build NAME WAY CMAKE_OPTIONS...: the engine, profile-guided, in $work/NAME
  local name="$1" way="$2"; shift 2
  echo "   $name"
  bash scripts/build.sh "$way" "$work/$name" "$@" >/dev/null 2>"$work/$name.log" ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
}
package() {  # package NAME: the Debian package of that build (cpack builds what it installs)
  (cd "$work/$1" && cpack -G DEB >>"$work/$1.log" 2>&1) || { tail -30 "$work/$1.log" >&2; exit 1; }
}

echo "== the Windows engine's prober, from Debian's fathom source package"
fathom_windows="$(bash scripts/cross_fathom.sh x86_64-w64-mingw32 "$work/fathom-windows" 2>"$work/fathom-windows.log")" ||
  { tail -30 "$work/fathom-windows.log" >&2; exit 1; }

echo "== building in $work"
rm -rf "$out" && mkdir -p "$out"
# The portable engine and the package are one build: the package installs the same program.
build portable release -DTOVRIN_DEBIAN_PACKAGE=ON -DCMAKE_EXE_LINKER_FLAGS="$linux_link_flags"
package portable
[ "$with_v3" = no ] || build x86-64-v3 release-v3 -DCMAKE_EXE_LINKER_FLAGS="$linux_link_flags"
build windows release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DFATHOM_INCLUDE_DIR="$fathom_windows/include" -DFATHOM_LIBRARY="$fathom_windows/lib/libfathom.a"
build arm64 release -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DTOVRIN_DEBIAN_PACKAGE=ON \
  -DCMAKE_EXE_LINKER_FLAGS="$linux_link_flags"
package arm64

linux="$out/tovrin-$version-linux-x86-64"
linux_v3="$out/tovrin-$version-linux-x86-64-v3"
arm64="$out/tovrin-$version-linux-arm64"
windows="$out/tovrin-$version-windows-x86-64.exe"
strip -o "$linux" "$work/portable/tovrin"
[ "$with_v3" = no ] || strip -o "$linux_v3" "$work/x86-64-v3/tovrin"
aarch64-linux-gnu-strip -o "$arm64" "$work/arm64/tovrin"
x86_64-w64-mingw32-strip -o "$windows" "$work/windows/tovrin.exe"
{
  echo "The Windows engine tovrin-$version-windows-x86-64.exe has the Syzygy tablebase prober Fathom"
  echo "built in, compiled from Debian's fathom source package. Its licence and copyright follow."
  echo
  cat "$fathom_windows/copyright/LICENSE"
  echo
  echo "--- Debian's copyright file of the fathom source package ---"
  echo
  cat "$fathom_windows/copyright/debian-copyright"
} >"$out/tovrin-$version-windows-x86-64-fathom-copyright.txt"
cp COPYING "$out/"
debs=()
for name in portable arm64; do
  deb="$(ls "$work/$name"/tovrin_"$version"-*.deb)"
  cp "$deb" "$out/"
  debs+=("$out/$(basename "$deb")")
done
(cd "$out" && sha256sum -- * >SHA256SUMS)

# The Windows engine must not need a DLL beside it: only Windows's own may be imported.
imports="$(x86_64-w64-mingw32-objdump -p "$windows" | sed -n 's/.*DLL Name: //p' | tr '\n' ' ')"
for dll in $imports; do
  case "${dll,,}" in
    kernel32.dll | msvcrt.dll | advapi32.dll | ws2_32.dll | user32.dll) ;;
    *) echo "the Windows engine imports $dll, which Windows does not have" >&2; exit 1 ;;
  esac
done

lintian_failed=0
for deb in "${debs[@]}"; do
  echo "== lintian $(basename "$deb")"
  # (Its warning about running as root is left out: the package is only read.)
  lintian_out="$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)"
  echo "${lintian_out:-(nothing to report)}"
  if grep -q '^[EW]:' <<<"$lintian_out"; then lintian_failed=1; fi
done

# The packages' engines, unpacked: they are the programs that apt installs.
for deb in "${debs[@]}"; do
  unpacked="$work/deb-contents-$(dpkg-deb -f "$deb" Architecture)"
  rm -rf "$unpacked" && dpkg-deb -x "$deb" "$unpacked"
done

# A scratch folder per run: the engine writes logfile.txt where it runs and reads tovrin.ini there.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"; wineserver -k 2>/dev/null || true' EXIT

# run ARTEFACT ARGUMENTS...: the artefact's engine with those arguments, from the scratch folder.
run() {
  local artefact="$1"; shift
  case "$artefact" in
    *.exe) (cd "$scratch" && wine "$artefact" "$@" 2>/dev/null) ;;
    *_amd64.deb) (cd "$scratch" && "$work/deb-contents-amd64/usr/games/tovrin" "$@") ;;
    *_arm64.deb) (cd "$scratch" && qemu-aarch64 "$work/deb-contents-arm64/usr/games/tovrin" "$@") ;;
    *-arm64) (cd "$scratch" && qemu-aarch64 "$artefact" "$@") ;;
    *) (cd "$scratch" && "$artefact" "$@") ;;
  esac
}

# The figure after "Nodes" (or "Average speed") in a benchmark's or perft's report, digits only.
nodes() { sed -n 's/^Nodes *[:=] *//p' | tr -dc '0-9'; }
speed() { sed -n 's/^Average speed *: *//p' | tr -dc '0-9'; }

startup_ms() {  # from launch until "uciok" has been read and "quit" has ended the engine
  local artefact="$1" start end
  start=$(date +%s%N)
  printf 'uci\nquit\n' | run "$artefact" | grep -q '^uciok' || { echo "no uciok"; return; }
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 )) ms"
}

supports_v3=yes
for flag in avx2 bmi2 fma movbe; do grep -qw "$flag" /proc/cpuinfo || supports_v3=no; done

echo "== checks (benchmark 64 1 depth 10, perft 5)"
row() { printf '%-42s %9s %12s %9s %10s %9s\n' "$@"; }
row artefact bytes "bench nodes" "nodes/s" "perft 5" start-up
reference=""
failed=0
artefacts=("$linux")
[ "$with_v3" = no ] || artefacts+=("$linux_v3")
artefacts+=("${debs[0]}" "$windows" "$arm64" "${debs[1]}")
for artefact in "${artefacts[@]}"; do
  name="$(basename "$artefact")"
  size="$(stat -c %s "$artefact")"
  if [ "$artefact" = "$linux_v3" ] && [ "$supports_v3" = no ]; then
    row "$name" "$size" "(this CPU lacks x86-64-v3: not run)" "" "" ""
    continue
  fi
  report="$(run "$artefact" -benchmark 64 1 depth 10)"
  bench="$(nodes <<<"$report")"
  perft="$(run "$artefact" -perft 5 | nodes)"
  row "$name" "$size" "${bench:-none}" "$(speed <<<"$report")" "${perft:-none}" "$(startup_ms "$artefact")"
  reference="${reference:-$bench}"
  if [ -z "$bench" ] || [ "$bench" != "$reference" ] || [ "$perft" != 4865609 ]; then failed=1; fi
done
echo "== $out"
(cd "$out" && cat SHA256SUMS)
if [ "$failed" -ne 0 ]; then
  echo "an artefact searched a different tree (benchmark nodes) or miscounted perft 5" >&2
  exit 1
fi
if [ "$lintian_failed" -ne 0 ]; then
  echo "lintian reports errors or warnings" >&2
  exit 1
fi
echo "every artefact: benchmark $reference nodes, perft 5 = 4865609"
