#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# CI step: zxconv in the browser. Installs what it needs (Debian's emscripten and chromium, the
# npm driver, the 48K ROM tapes are loaded with), builds the executable the page is compared with and the WebAssembly module (both
# with the libraries built from their Debian sources, cmake/thirdparty_build.cmake), runs
# the browser tests in headless chromium and keeps their screenshots in $ZXCONV_ARTIFACTS
# (default web/artifacts).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export DEBIAN_FRONTEND=noninteractive
jobs=$(nproc)

# The executable the page is compared with, and the module, link the libraries built from their
# Debian sources (scripts/thirdparty.sh: dpkg-dev, the unpackers, a C compiler), and both load
# tapes with the ROM built in from opense-basic.
packages=(cmake gcc g++ make emscripten chromium fonts-dejavu-core dpkg-dev xz-utils bzip2
  opense-basic)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then missing+=(nodejs npm); fi
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "web: playwright-core needs Node.js 20 or later, this is $(node --version)"
  exit 1
fi
# Debian's emscripten finds Debian's acorn there whatever Node.js runs it.
export NODE_PATH=/usr/share/nodejs

# The libraries' folder: ZXCONV_THIRDPARTY_DIR (CI gives the main build's, built once), else
# build-web-native's own; the module's archives go beside the executable's.
thirdparty=${ZXCONV_THIRDPARTY_DIR:-$root/build-web-native/thirdparty}
echo "== web: the executable the page is compared with"
cmake -S . -B build-web-native -DZXCONV_TESTS=OFF -DZXCONV_THIRDPARTY_DIR="$thirdparty" >/dev/null
cmake --build build-web-native -j "$jobs" --target zxconv make_seeds

echo "== web: the library built to WebAssembly (Debian's emscripten) with libdeflate, giflib, libspectrum and z80ex"
emcmake cmake -S web -B web/build-wasm -DZXCONV_WEB_THIRDPARTY_DIR="$thirdparty" >/dev/null
cmake --build web/build-wasm -j "$jobs"
ls -l web/build-wasm/zxconv.wasm web/zxconv.js

echo "== web: browser tests in $(chromium --version 2>/dev/null | head -1)"
(cd web/tests && npm ci --no-audit --no-fund --loglevel=error)
export ZXCONV_ARTIFACTS=${ZXCONV_ARTIFACTS:-$root/web/artifacts}
# Every format is in this build: a test that finds one missing fails instead of skipping.
ZXCONV_WEB_ALL_FORMATS=1 bash -c 'cd web/tests && npm test'

ls -l "$ZXCONV_ARTIFACTS"
