#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the page's WebAssembly module and serves web/ on http://127.0.0.1:PORT/ (default 8000).
# Needs Debian's emscripten (apt-get install emscripten); PNG and GIF come with the sources
# web/deps.sh fetches (apt-get source, dpkg-dev), and the module writes BMP only without them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
port=${1:-8000}
export NODE_PATH=/usr/share/nodejs
bash "$here/deps.sh" || echo "web: no library sources; the page will write BMP files only"
emcmake cmake -S "$here" -B "$here/build-wasm" >/dev/null
cmake --build "$here/build-wasm" -j "$(nproc)"
echo "web: open http://127.0.0.1:$port/ (or $here/index.html straight from disk); Ctrl-C stops"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$here"
