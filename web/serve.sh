#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the page's WebAssembly module and serves web/ on http://127.0.0.1:PORT/ (default 8000).
# Needs Debian's emscripten (apt-get install emscripten) and dpkg-dev: the libraries are built
# from their Debian sources the first time (scripts/thirdparty.sh, in web/build-wasm/thirdparty).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
port=${1:-8000}
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$here" -B "$here/build-wasm" >/dev/null
cmake --build "$here/build-wasm" -j "$(nproc)"
echo "web: open http://127.0.0.1:$port/ (or $here/index.html straight from disk); Ctrl-C stops"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$here"
