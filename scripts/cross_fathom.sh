#!/usr/bin/env bash
# Builds the Syzygy prober Fathom for another platform from Debian's own source package, as a
# static library to link a cross-compiled engine with (Debian ships the library built only for its
# own architectures, and not for Windows at all).
#
#   bash scripts/cross_fathom.sh TRIPLET DIR
#     TRIPLET  the cross-compiler's prefix, e.g. x86_64-w64-mingw32 (TRIPLET-gcc and TRIPLET-ar)
#     DIR      the work folder, e.g. build/release-work/fathom-windows; afterwards it holds
#              include/ (tbprobe.h, tbconfig.h), lib/libfathom.a, and copyright/ with Fathom's
#              LICENSE and Debian's copyright file, which go beside an engine that has it built in
#
# The source is fetched as any Debian package is, by `apt-get source`, but with an apt
# configuration of its own in DIR/apt: its own sources list (deb-src lines for this Debian
# release only), state and cache folders, so that neither the machine's nor the user's apt
# settings are read or changed. apt checks the archive's InRelease file against Debian's archive
# keyring (debian-archive-keyring) and every downloaded file against the hashes it lists, and
# fails when either does not match. The source stays in DIR: it is an input of the build, never
# part of Tovrin's sources.
set -euo pipefail
if [ $# -ne 2 ]; then sed -n '2,11p' "$0" >&2; exit 1; fi
triplet="$1"
dir="$(realpath -m "$2")"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -f "$keyring" ] || { echo "no $keyring: bash scripts/install-deps.sh cross" >&2; exit 1; }
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
[ -n "$codename" ] || { echo "cannot tell which Debian release this is (/etc/os-release)" >&2; exit 1; }

apt="$dir/apt"
rm -rf "$dir/source" "$dir/lib" "$dir/include" "$dir/copyright"
mkdir -p "$apt"/etc/{apt.conf.d,preferences.d,sources.list.d,trusted.gpg.d} \
  "$apt"/state/lists/partial "$apt"/cache/archives/partial "$dir/source"
: >"$apt/state/status"
echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename main" >"$apt/etc/sources.list"
cat >"$apt/apt.conf" <<EOF
Dir::Etc "$apt/etc";
Dir::State "$apt/state";
Dir::State::status "$apt/state/status";
Dir::Cache "$apt/cache";
// The folders are the build's own: no lock on the machine's apt is needed or taken.
Debug::NoLocking "true";
EOF
export APT_CONFIG="$apt/apt.conf"
apt-get update -qq
(cd "$dir/source" && apt-get source -qq fathom 2>&1 | grep -v -e '^NOTICE' -e 'salsa.debian.org' \
  -e '^Please use' -e '^git clone' -e '^to retrieve' -e 'unsandboxed as root' -e '^$' >&2 || true)
src="$(ls -d "$dir"/source/fathom-*/ 2>/dev/null | head -1)"
[ -n "$src" ] && [ -f "$src/src/tbprobe.c" ] || { echo "the fathom source package did not unpack" >&2; exit 1; }

# The flags of Debian's own build of the library (its debian/rules): no threads of its own (the
# engine serialises its probes) and a portable population count.
mkdir -p "$dir/lib" "$dir/include" "$dir/copyright"
"$triplet-gcc" -std=gnu99 -O2 -Wall -DTB_NO_THREADS -DTB_NO_HW_POP_COUNT -I"$src/src" \
  -c "$src/src/tbprobe.c" -o "$dir/lib/tbprobe.o"
rm -f "$dir/lib/libfathom.a"
"$triplet-ar" rcs "$dir/lib/libfathom.a" "$dir/lib/tbprobe.o"
cp "$src/src/tbprobe.h" "$src/src/tbconfig.h" "$dir/include/"
cp "$src/LICENSE" "$dir/copyright/LICENSE"
cp "$src/debian/copyright" "$dir/copyright/debian-copyright"
echo "$dir"
