#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Whole-process comparisons, each run in alternating rounds with hyperfine:
#   1. zxconv converting a busy standard screen to BMP against the floor program
#      (bench/floor_program.c, C: read the input, write a 196666-byte file): the ratio of the
#      medians of the wall times, and the peak memory (maximum resident set, /usr/bin/time) of
#      each;
#   2. the same screen to PNG against to BMP, unscaled and magnified to 400 % (nearest), and to
#      GIF against BMP unscaled;
#   3. -m2147483647 against -m1 on a file of 200 one-cell sprites.
# The first is measured onto an existing output and onto a new one (removed, untimed, before each
# run), the others onto new ones.
#
#   bench/compare.sh [build-dir]      (default: build, configured with -DZXCONV_BENCH=ON)
#   ROUNDS=5 RUNS=300 bench/compare.sh build
#   ZXCONV=/path/to/other/zxconv bench/compare.sh build    (another executable, same inputs)
set -euo pipefail
build=${1:-build}
rounds=${ROUNDS:-5}
runs=${RUNS:-300}
zxconv="${ZXCONV:-$build/zxconv}"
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

# One hyperfine round of two commands into r.csv; its warnings about a busy machine are dropped,
# its errors shown.
# With `fresh` set, each command's output (its last word) is removed, untimed, before each of
# its runs.
fresh=
run() {
    local before=()
    [[ -n $fresh ]] && before=(--prepare "rm -f ${1##* }" --prepare "rm -f ${2##* }")
    hyperfine -N --style none --warmup 10 --runs "$runs" "${before[@]}" --export-csv "$work/r.csv" "$1" "$2" \
        >/dev/null 2>"$work/hyperfine.err" || { cat "$work/hyperfine.err" >&2; exit 1; }
}

# Rounds of `runs` runs of each command, the order swapped every round; prints the median over
# the rounds of each command's median, first command first.
compare() {
    local first=$1 second=$2 a=() b=()
    for ((round = 0; round < rounds; ++round)); do
        if ((round % 2 == 0)); then
            run "$first" "$second"
            mapfile -t m < <(medians "$work/r.csv")
            a+=("${m[0]}") b+=("${m[1]}")
        else
            run "$second" "$first"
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

# The converter replaces an existing output through a temporary file that it flushes to the disk
# before renaming it; a new output needs no flush. The floor program writes in place either way.
for target in "an existing file" "a new file"; do
    [[ $target == "a new file" ]] && fresh=yes
    echo "== whole process, standard screen to BMP, onto $target ($rounds rounds of $runs runs each)"
    mapfile -t t < <(compare "$zxconv $work/busy.scr $work/zxconv.bmp" "$floor $work/busy.scr $work/floor.bmp")
    [[ $(stat -c %s "$work/zxconv.bmp") == 196666 && $(stat -c %s "$work/floor.bmp") == 196666 ]] ||
        { echo "an output is not 196666 bytes" >&2; exit 1; }
    awk -v z="${t[0]}" -v f="${t[1]}" 'BEGIN {
        printf "zxconv median %.1f us, floor program median %.1f us: ratio %.2f (target <= 1.1)\n", z * 1e6, f * 1e6, z / f
    }'
done
fresh=
zxconvPeak=$(peak "$zxconv" "$work/busy.scr" "$work/zxconv.bmp")
floorPeak=$(peak "$floor" "$work/busy.scr" "$work/floor.bmp")
echo "peak memory: zxconv $zxconvPeak KiB, floor program $floorPeak KiB: $((zxconvPeak - floorPeak)) KiB more (target <= 2048)"

# The ratio of the first command's median wall time to the second's, with a label and a target.
ratio() {
    local label=$1 target=$2 t
    mapfile -t t < <(compare "$3" "$4")
    awk -v a="${t[0]}" -v b="${t[1]}" -v label="$label" -v target="$target" 'BEGIN {
        printf "%s: %.1f us against %.1f us: ratio %.2f", label, a * 1e6, b * 1e6, a / b
        print target == "-" ? "" : " (target <= " target ")"
    }'
}

# The rest onto new files, so that the flush of a replaced file, which costs more the larger the
# file, does not favour the smaller PNG and GIF files.
fresh=yes
echo "== PNG and GIF against BMP, the same screen, onto new files"
for scale in 100 400; do
    ratio "PNG against BMP at $scale %" 1.3 "$zxconv -s$scale $work/busy.scr $work/zxconv.png" "$zxconv -s$scale $work/busy.scr $work/zxconv.bmp"
done
ratio "GIF against BMP at 100 %" - "$zxconv $work/busy.scr $work/zxconv.gif" "$zxconv $work/busy.scr $work/zxconv.bmp"

echo "== -m2147483647 against -m1 on a file of 200 one-cell sprites, onto new files"
ratio "-m2147483647 against -m1" 1.1 "$zxconv -m2147483647 $work/sprites200.bit $work/many.bmp" "$zxconv -m1 $work/sprites200.bit $work/one.bmp"
