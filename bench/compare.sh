#!/usr/bin/env bash
# Whole-process comparison: zxconv converting a busy standard screen against the floor program
# (bench/floor_program.cpp: read the input, write a 196666-byte file), run in alternating rounds
# with hyperfine; prints the ratio of the medians of the wall times and the peak memory (maximum
# resident set, /usr/bin/time) of each. Then -m2147483647 against -m1 on a sprite file.
#
#   bench/compare.sh [build-dir]      (default: build, configured with -DZXCONV_BENCH=ON)
#   ROUNDS=5 RUNS=300 bench/compare.sh build
set -euo pipefail
build=${1:-build}
rounds=${ROUNDS:-5}
runs=${RUNS:-300}
zxconv="$build/zxconv"
floor="$build/bench/floor_program"
for program in "$zxconv" "$floor" "$build/bench/bench_files"; do
    [[ -x $program ]] || { echo "missing $program: configure with -DZXCONV_BENCH=ON and build" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_files" "$work"

# The median column of a hyperfine CSV export, one line per command, in seconds.
medians() { awk -F, 'NR > 1 { print $4 }' "$1"; }

# Median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Rounds of `runs` runs of each command, the order swapped every round; prints the median over
# the rounds of each command's median, first command first.
compare() {
    local first=$1 second=$2 a=() b=()
    for ((round = 0; round < rounds; ++round)); do
        if ((round % 2 == 0)); then
            hyperfine -N --style none --warmup 10 --runs "$runs" --export-csv "$work/r.csv" "$first" "$second" >/dev/null
            mapfile -t m < <(medians "$work/r.csv")
            a+=("${m[0]}") b+=("${m[1]}")
        else
            hyperfine -N --style none --warmup 10 --runs "$runs" --export-csv "$work/r.csv" "$second" "$first" >/dev/null
            mapfile -t m < <(medians "$work/r.csv")
            a+=("${m[1]}") b+=("${m[0]}")
        fi
    done
    printf '%s\n' "${a[@]}" | median
    printf '%s\n' "${b[@]}" | median
}

# Peak resident memory in KiB: the largest of a few runs.
peak() {
    local most=0 kib
    for ((k = 0; k < 5; ++k)); do
        kib=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
        ((kib > most)) && most=$kib
    done
    echo "$most"
}

echo "== whole process, standard screen ($rounds rounds of $runs runs each)"
mapfile -t t < <(compare "$zxconv $work/busy.scr $work/zxconv.bmp" "$floor $work/busy.scr $work/floor.bmp")
[[ $(stat -c %s "$work/zxconv.bmp") == 196666 && $(stat -c %s "$work/floor.bmp") == 196666 ]] ||
    { echo "an output is not 196666 bytes" >&2; exit 1; }
zxconvPeak=$(peak "$zxconv" "$work/busy.scr" "$work/zxconv.bmp")
floorPeak=$(peak "$floor" "$work/busy.scr" "$work/floor.bmp")
awk -v z="${t[0]}" -v f="${t[1]}" -v zp="$zxconvPeak" -v fp="$floorPeak" 'BEGIN {
    printf "zxconv median %.1f us, floor program median %.1f us: ratio %.2f (target <= 1.2)\n", z * 1e6, f * 1e6, z / f
    printf "peak memory: zxconv %d KiB, floor program %d KiB: %+d KiB (target <= +2048)\n", zp, fp, zp - fp
}'

echo "== -m2147483647 against -m1 on a file of 16 sprites"
mapfile -t t < <(compare "$zxconv -m2147483647 $work/busy.bit $work/many.bmp" "$zxconv -m1 $work/busy.bit $work/one.bmp")
awk -v many="${t[0]}" -v one="${t[1]}" 'BEGIN {
    printf "-m2147483647 median %.1f us, -m1 median %.1f us: ratio %.2f\n", many * 1e6, one * 1e6, many / one
}'
