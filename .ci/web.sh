#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# CI step: zxconv in the browser. Installs what it needs (Debian's emscripten and chromium, the
# npm driver), builds the executable the page is compared with and the WebAssembly module, runs
# the browser tests in headless chromium and keeps their screenshots in $ZXCONV_ARTIFACTS
# (default web/artifacts).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export DEBIAN_FRONTEND=noninteractive
jobs=$(nproc)

# The executable writes PNG and GIF files with libdeflate and giflib; the page is compared with it.
packages=(cmake g++ make emscripten chromium fonts-dejavu-core libdeflate-dev libgif-dev)
# web/deps.sh unpacks the Debian sources of libdeflate and giflib for the WebAssembly build.
packages+=(dpkg-dev xz-utils)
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

echo "== web: the executable the page is compared with"
cmake -S . -B build-web-native -DZXCONV_TESTS=OFF >/dev/null
cmake --build build-web-native -j "$jobs" --target zxconv make_seeds

bash web/deps.sh
echo "== web: the library built to WebAssembly (Debian's emscripten), with PNG and GIF"
emcmake cmake -S web -B web/build-wasm -DZXCONV_WEB_PNG=ON -DZXCONV_WEB_GIF=ON >/dev/null
cmake --build web/build-wasm -j "$jobs"
ls -l web/build-wasm/zxconv.wasm web/zxconv.js

echo "== web: browser tests in $(chromium --version 2>/dev/null | head -1)"
(cd web/tests && npm ci --no-audit --no-fund --loglevel=error)
export ZXCONV_ARTIFACTS=${ZXCONV_ARTIFACTS:-$root/web/artifacts}
# Every format is in this build: a test that finds one missing fails instead of skipping.
ZXCONV_WEB_ALL_FORMATS=1 bash -c 'cd web/tests && npm test'

ls -l "$ZXCONV_ARTIFACTS"
