#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Tovrin.
set -euo pipefail
# clang and its runtime libraries (libFuzzer) build the fuzz targets.
packages=(g++ cmake make libgtest-dev libfathom-dev clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
