#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Whole-process cost of taking the screen out of a container, against converting the bare screen:
# a 48K .z80, a 128K .szx and a tape of about 100 KB (.tzx, five copies of the fixture tape, by
# Fuse's tapeconv), each converted by zxconv, in alternating hyperfine runs; prints each median
# and its ratio to the bare screen's. The target is at most 2 (a benchmark, never a test).
#
#   bench/containers.sh <build dir>      (RUNS= sets hyperfine's runs, default 200)
set -eu
build=${1:?usage: bench/containers.sh <build dir>}
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/../tests/fixtures/containers"
exe=$(cd "$build" && pwd)/zxconv
runs=${RUNS:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$fixtures/title.scr" "$fixtures/s48.z80" "$fixtures/normal.szx" .
cat "$fixtures/two.tap" "$fixtures/two.tap" "$fixtures/two.tap" "$fixtures/two.tap" \
    "$fixtures/two.tap" > long.tap
tapeconv long.tap long.tzx
hyperfine -N -w 20 -r "$runs" --export-json times.json \
    "$exe title.scr a.bmp" "$exe s48.z80 b.bmp" "$exe normal.szx c.bmp" "$exe long.tzx d.bmp" \
    > /dev/null
ls -l long.tzx | awk '{ print "long.tzx: " $5 " bytes" }'
# The medians from hyperfine's JSON, and their ratios to the first (the bare screen).
tr -d '\n' < times.json | sed 's/"command" *:/\n"command":/g' | sed -n 's/.*"command": *"[^"]*zxconv \([^"]*\)".*"median": *\([0-9.e-]*\).*/\2 \1/p' |
    awk 'NR == 1 { bare = $1 } { printf "%-20s median %.2f ms  ratio %.2f\n", $2, $1 * 1000, $1 / bare }'
