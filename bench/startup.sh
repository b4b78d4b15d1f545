#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Start-up, whole process, for each build given: a standard screen converted to a new BMP file
# against the C floor program (bench/floor_program.c, compiled here with cc -O2: it reads the
# input and writes a file of the same 196666 bytes), the ratio of the medians of the wall times
# and the peak memory (maximum resident set) of each; then the containers against that plain
# screen (the ratio of each one's median to the plain screen's): a 48K .z80 and a 128K .szx
# snapshot, a .tap and a .tzx tape (tests/fixtures/containers).
#
#   bench/startup.sh <build> [<build>...]     each a folder holding zxconv
#   bench/startup.sh build build-system       the static release build and the ordinary one
#                                             (-DZXCONV_SYSTEM_LIBRARIES=ON)
#   ROUNDS=5 RUNS=200 bench/startup.sh build  rounds of hyperfine runs, the order of the commands
#                                             turned every round (the machine's drift shared)
#
# Targets: the whole process within 1.1 times the floor program's, peak memory within the
# floor's + 2048 KiB, a snapshot within 1.2 times the plain screen (figures, never judged here).
set -euo pipefail
[ $# -ge 1 ] || { sed -n '3,17s/^# \{0,1\}//p' "$0" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
rounds=${ROUNDS:-5}
runs=${RUNS:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fixtures=$here/../tests/fixtures/containers
cp "$fixtures/title.scr" "$fixtures/s48.z80" "$fixtures/normal.szx" "$fixtures/two.tap" \
  "$fixtures/two.tzx" "$work/"
${CC:-cc} -O2 -o "$work/floor_program" "$here/floor_program.c"

# One round: every command once after the other, hyperfine's median of each (seconds), in the
# order given; each command's output (its last word) removed, untimed, before each run.
round() {
  local prepare=() c
  for c in "$@"; do prepare+=(--prepare "rm -f ${c##* }"); done
  hyperfine -N --style none --warmup 10 --runs "$runs" "${prepare[@]}" --export-csv "$work/r.csv" \
    "$@" >/dev/null 2>"$work/hyperfine.err" || { cat "$work/hyperfine.err" >&2; exit 1; }
  awk -F, 'NR > 1 { print $4 }' "$work/r.csv"
}

# The median over the rounds of each command's median, one line per command in the order given;
# each round starts at another command.
medians() {
  local n=$# r i turned
  for ((r = 0; r < rounds; ++r)); do
    turned=("${@:r % n + 1}" "${@:1:r % n}")
    mapfile -t m < <(round "${turned[@]}")
    for ((i = 0; i < n; ++i)); do echo "$(((i + r) % n)) ${m[i]}"; done
  done | sort -k1,1n -k2,2g | awk '{ v[$1] = v[$1] " " $2; c[$1]++ }
    END { for (k = 0; k in c; k++) { split(substr(v[k], 2), a, " "); n = c[k]
          print (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 } }'
}

# Peak resident memory in KiB: the largest of five runs.
peak() {
  local most=0 kib k
  for ((k = 0; k < 5; ++k)); do
    rm -f "${*: -1}"
    kib=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
    ((kib > most)) && most=$kib
  done
  echo "$most"
}

cd "$work"
floor="$work/floor_program title.scr floor.bmp"
for build in "$@"; do
  zxconv=$(cd "$OLDPWD" && cd "$build" && pwd)/zxconv
  [ -x "$zxconv" ] || { echo "startup.sh: $build/zxconv is not there" >&2; exit 1; }
  echo "== $build/zxconv ($(file -b "$zxconv" | grep -o 'statically linked\|dynamically linked'))"
  mapfile -t t < <(medians "$zxconv title.scr plain.bmp" "$floor" "$zxconv s48.z80 z80.bmp" \
    "$zxconv normal.szx szx.bmp" "$zxconv two.tap tap.bmp" "$zxconv two.tzx tzx.bmp")
  [[ $(stat -c %s plain.bmp) == 196666 && $(stat -c %s floor.bmp) == 196666 ]] ||
    { echo "startup.sh: an output is not 196666 bytes" >&2; exit 1; }
  awk -v z="${t[0]}" -v f="${t[1]}" 'BEGIN {
    printf "whole process, a standard screen to a new BMP: zxconv %.0f us, floor program %.0f us: ratio %.2f (target <= 1.1)\n", z * 1e6, f * 1e6, z / f }'
  zxconvPeak=$(peak "$zxconv" title.scr plain.bmp)
  floorPeak=$(peak $floor)
  echo "peak memory: zxconv $zxconvPeak KiB, floor program $floorPeak KiB: $((zxconvPeak - floorPeak)) KiB more (target <= 2048)"
  awk -v p="${t[0]}" -v a="${t[2]}" -v b="${t[3]}" -v c="${t[4]}" -v d="${t[5]}" 'BEGIN {
    printf "containers against the plain screen: s48.z80 %.2f, normal.szx %.2f (snapshots: target <= 1.2), two.tap %.2f, two.tzx %.2f\n", a / p, b / p, c / p, d / p }'
done
