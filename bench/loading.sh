#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Whole-process cost of a tape loaded as the machine does (--load=always), against converting the
# bare screen: two ten-minute tapes made here with zmakebas, pasmo and
# tests/fixtures/loading/make_tapes.cpp, each a BASIC loader and bench/long.asm, then a headerless
# screen and blocks of noise:
#   long.tap   11 blocks at the ROM's speed, loaded through the ROM's LD-BYTES (run in one step)
#   long.tzx   17 blocks, the last 13 turbo blocks read by edge.inc's loader edge by edge
# Prints each median; the target is under 80 ms for a ten-minute tape, a tenth of skoolkit's
# 0.8 s (a benchmark, never a test).
#
#   bench/loading.sh <build dir>      (RUNS= sets hyperfine's runs, default 50)
set -eu
build=${1:?usage: bench/loading.sh <build dir>}
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/../tests/fixtures/loading"
exe=$(cd "$build" && pwd)/zxconv
runs=${RUNS:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

g++ -std=c++20 -O1 -o "$work/make_tapes" "$fixtures/make_tapes.cpp"
zmakebas -a 10 -n loader -o "$work/loader.tap" "$fixtures/loader.bas"
# pasmo finds an included file from the folder it runs in.
(cd "$fixtures" && pasmo --equ TURBO=0 --equ COUNT=6 "$here/long.asm" "$work/longrom.bin" &&
    pasmo --equ TURBO=1 --equ COUNT=12 "$here/long.asm" "$work/longturbo.bin")
"$work/make_tapes" long "$work" "$fixtures"
cd "$work"
cp "$fixtures/../containers/title.scr" .
hyperfine -N -w 5 -r "$runs" --export-json times.json \
    "$exe title.scr a.bmp" "$exe --load=always long.tap b.bmp" "$exe --load=always long.tzx c.bmp" \
    > /dev/null
tr -d '\n' < times.json | sed 's/"command" *:/\n"command":/g' | sed -n 's/.*"command": *"[^"]*zxconv \([^"]*\)".*"median": *\([0-9.e-]*\).*/\2 \1/p' |
    awk '{ printf "%-36s median %7.2f ms\n", $2 " " $3, $1 * 1000 }'
# Each picture is the title the tape carries.
"$exe" title.scr want.bmp
"$exe" --load=always --picture=2 long.tap b.bmp && cmp -s want.bmp b.bmp || echo "long.tap: not the title" >&2
"$exe" --load=always --picture=2 long.tzx c.bmp && cmp -s want.bmp c.bmp || echo "long.tzx: not the title" >&2
