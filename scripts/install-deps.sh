#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Tovrin.
#
#   bash scripts/install-deps.sh [gui] [release] [cross] [wine] [tune]
#     (nothing)  the compilers, CMake, GoogleTest and the tablebase prober: the build and the tests
#     gui        also what the real-GUI stage of scripts/test.sh needs: xboard, polyglot (its UCI
#                adapter), Xvfb and xdotool to run and drive it without a screen, phalanx as the
#                opponent of its games and Python for the checks of scripts/xboard_gui_games.sh
#     release    also what scripts/release.sh needs: the MinGW-w64 cross-compiler for Windows,
#                Debian's packaging tools and lintian, groff and man for the manual page, and Wine
#                to check the Windows engine's benchmark
#     cross      also what the arm64 release and the Windows engine's prober need: the arm64
#                cross-compiler, qemu-user to run the arm64 engine, arm64 as a second dpkg
#                architecture with the arm64 prober (libfathom-dev:arm64) and C++ runtime, and
#                Debian's archive keyring, which checks the prober's source package
#     wine       also what scripts/wine_check.sh needs: Wine, the cross-compiler, Node.js for the
#                match runner and the peer engines it plays
#     tune       also what the tuned evaluation's making and measuring need: Node.js, stockfish
#                for scripts/label_positions.mjs and the peers of bench/tuned_games.sh
set -euo pipefail
# clang and its runtime libraries (libFuzzer) build the fuzz targets.
packages=(g++ cmake make libgtest-dev libfathom-dev clang libclang-rt-14-dev)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
for group in "$@"; do
  case "$group" in
    gui) packages+=(xboard polyglot xvfb xauth xdotool phalanx python3) ;;
    release) packages+=(g++-mingw-w64-x86-64-posix dpkg-dev fakeroot lintian groff man-db wine wine64) ;;
    cross)
      packages+=(g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user debian-archive-keyring
                 libfathom-dev:arm64 libstdc++6:arm64)
      # The arm64 libraries come from Debian's archive as a second architecture (multiarch).
      dpkg --print-foreign-architectures | grep -qx arm64 || $SUDO dpkg --add-architecture arm64
      ;;
    wine)
      packages+=(g++-mingw-w64-x86-64-posix wine wine64 glaurung phalanx)
      # A Node.js from elsewhere (such as NodeSource's, which brings its own npm) will do.
      command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
      ;;
    tune)
      packages+=(stockfish glaurung toga2 ethereal-chess)
      command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
      ;;
    *) sed -n '2,19p' "$0" >&2; exit 1 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
