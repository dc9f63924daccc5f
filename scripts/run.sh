#!/usr/bin/env bash
# Installs what is missing, builds the engine for this machine and starts it (it then waits for
# "uci" or "xboard"). The build is native, link-time optimised and profile-guided
# (scripts/build.sh pgo): it runs only on machines like this one. For a binary to copy elsewhere,
# build the portable one with `bash scripts/build.sh portable`. Everything the build prints goes
# to standard error, so a GUI that starts this script reads only the engine on standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
way=pgo
# The profile-guided build needs GCC; another compiler gets the native build.
if [ -n "${CXX:-}" ] && ! "$CXX" --version 2>/dev/null | grep -q "Free Software Foundation"; then
  way=native
fi
binary="$(bash scripts/build.sh "$way" build/release)"
exec "$binary"
