#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Fetches the sources of the two libraries the writers use, libdeflate (PNG) and giflib (GIF),
# from Debian (the versions Debian builds its libdeflate-dev and libgif-dev from, so the
# WebAssembly module writes the very bytes the executable does), unpacked into the folder given
# (default web/build-deps). The WebAssembly build compiles them when it finds them there.
# apt's own configuration is left alone: a source list and package lists of its own are kept
# in that folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mkdir -p "${1:-$here/build-deps}" && cd "${1:-$here/build-deps}" && pwd)
if [ -f "$dir/libdeflate/libdeflate.h" ] && [ -f "$dir/giflib/gif_lib.h" ]; then
  echo "web: library sources already in $dir"
  exit 0
fi
command -v dpkg-source >/dev/null || {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends dpkg-dev xz-utils >/dev/null
}
apt_dir=$dir/apt
mkdir -p "$apt_dir/lists/partial" "$dir/download"
# The suites apt already reads binary packages from, as source lists.
suites=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 2>/dev/null |
  sort -u | awk '{print "deb-src " $1 " " $2 " main"}')
[ -n "$suites" ] || suites="deb-src http://deb.debian.org/debian bookworm main"
printf '%s\n' "$suites" > "$apt_dir/sources.list"
options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Sandbox::User=root")
apt-get "${options[@]}" update -qq
cd "$dir/download"
# The source versions of the binary packages installed (or to be installed) here.
version_of() { apt-cache policy "$1" | awk '/Installed:/ {i=$2} /Candidate:/ {c=$2} END {print (i != "(none)" && i != "") ? i : c}'; }
deflate=$(version_of libdeflate-dev)
gif=$(version_of libgif-dev)
apt-get "${options[@]}" source --download-only "libdeflate=$deflate" "giflib=$gif" >/dev/null
rm -rf "$dir/libdeflate" "$dir/giflib"
dpkg-source -x --no-check "$(ls libdeflate_*.dsc | head -1)" "$dir/libdeflate" >/dev/null
dpkg-source -x --no-check "$(ls giflib_*.dsc | head -1)" "$dir/giflib" >/dev/null
echo "web: libdeflate $deflate and giflib $gif sources in $dir"
