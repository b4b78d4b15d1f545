#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# CI step: the Windows executable, run. Cross-builds zxconv.exe with MinGW-w64, makes a Wine
# prefix in a temporary folder and runs the end-to-end cases of tests/exe against zxconv.exe
# under Wine (headless), each compared byte for byte with the native executable on the same case;
# then the same cases against the native executable alone. Both have every output format and read
# tapes and snapshots (the libraries built from their Debian sources, cmake/thirdparty.cmake, in
# the native build's thirdparty folder: built once): a refusal for want of one fails.
#
#   .ci/wine.sh [<native build folder>]
#
# The native build folder must hold zxconv and make_seeds (e.g. the main build); without one,
# build-wine-native is built. Needs wine and wine64, g++-mingw-w64-x86-64, cmake and g++ (Debian);
# installs those that are missing when run as root.
# ZXCONV_WINE_SKIP=<regex> leaves the Wine pass's cases whose names match out (listed as skipped),
# for faults known and not mended yet.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

missing=()
command -v wine >/dev/null && [ -x /usr/lib/wine/wine64 ] || missing+=(wine wine64)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || command -v x86_64-w64-mingw32-g++ >/dev/null ||
  missing+=(g++-mingw-w64-x86-64)
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null && command -v make >/dev/null || missing+=(g++ make)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "wine.sh: missing ${missing[*]} (Debian packages; run as root to install them)" >&2
    exit 1
  fi
  echo "== installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

seconds() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.1f s", b - a }'; }

if [ $# -ge 1 ]; then
  native=$1
else
  echo "== native build (the reference): build-wine-native"
  native=build-wine-native
  cmake -S . -B "$native" -DZXCONV_TESTS=OFF >/dev/null
  cmake --build "$native" -j "$jobs" --target zxconv make_seeds >/dev/null
fi
for f in zxconv make_seeds; do
  [ -x "$native/$f" ] || { echo "wine.sh: $native/$f is not there" >&2; exit 1; }
done

# The libraries' folder of the native build, where the MinGW archives are built beside its own.
thirdparty=$(sed -n 's/^ZXCONV_THIRDPARTY_DIR:PATH=//p' "$native/CMakeCache.txt" 2>/dev/null || true)
[ -n "$thirdparty" ] || thirdparty=$PWD/build-wine-mingw/thirdparty

echo "== Windows cross build: build-wine-mingw/zxconv.exe (libraries in $thirdparty/mingw)"
start=$(seconds)
said=$(cmake -S . -B build-wine-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DZXCONV_TESTS=OFF -DZXCONV_THIRDPARTY_DIR="$thirdparty" 2>&1) || { echo "$said"; exit 1; }
grep 'zxconv: ' <<<"$said"
cmake --build build-wine-mingw -j "$jobs" --target zxconv >/dev/null
echo "built in $(since "$start")"

# A prefix of our own in a temporary folder, no display, no messages from Wine itself, and no
# offer to install Mono or Gecko (a console program needs neither).
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/zxconv-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
stop_wine() {
  wineserver -k 2>/dev/null || true  # the server of this prefix only
  rm -rf "$WINEPREFIX"
}
trap stop_wine EXIT

echo "== Wine prefix in $WINEPREFIX"
# One server for the whole run: each case then starts in about 0.05 s instead of a second.
wineserver -p
start=$(seconds)
if ! wineboot --init >"$WINEPREFIX.log" 2>&1; then
  cat "$WINEPREFIX.log"
  rm -f "$WINEPREFIX.log"
  exit 1
fi
rm -f "$WINEPREFIX.log"
echo "prefix made in $(since "$start") ($(wine --version 2>/dev/null))"

echo "== end-to-end cases against zxconv.exe under Wine, compared with $native/zxconv"
start=$(seconds)
status=0
bash tests/exe/run.sh --windows --every-format --wrap wine --program-name zxconv.exe \
  ${ZXCONV_WINE_SKIP:+--skip "$ZXCONV_WINE_SKIP"} \
  --reference "$native/zxconv" --make-seeds "$native/make_seeds" build-wine-mingw/zxconv.exe ||
  status=1
echo "took $(since "$start")"

echo "== the same cases against $native/zxconv alone"
start=$(seconds)
bash tests/exe/run.sh --every-format --make-seeds "$native/make_seeds" "$native/zxconv" |
  grep -v '^wait ' ||
  status=1
echo "took $(since "$start")"
exit $status
