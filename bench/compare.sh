#!/usr/bin/env bash
# Whole-process comparisons, each run in alternating rounds with hyperfine:
#   1. zxconv converting a busy standard screen to BMP against the floor program
#      (bench/floor_program.c, C: read the input, write a 196666-byte file): the ratio of the
#      medians of the wall times, and the peak memory (maximum resident set, /usr/bin/time) of
#      each;
#   2. the same screen to PNG against to BMP, unscaled and magnified to 400 % (nearest), and to
#      GIF against BMP unscaled;
#   3. -m2147483647 against -m1 on a file of 200 one-cell sprites.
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
    printf "zxconv median %.1f us, floor program median %.1f us: ratio %.2f (target <= 1.1)\n", z * 1e6, f * 1e6, z / f
    printf "peak memory: zxconv %d KiB, floor program %d KiB: %+d KiB (target <= +2048)\n", zp, fp, zp - fp
}'

# The ratio of the first command's median wall time to the second's, with a label and a target.
ratio() {
    local label=$1 target=$2 t
    mapfile -t t < <(compare "$3" "$4")
    awk -v a="${t[0]}" -v b="${t[1]}" -v label="$label" -v target="$target" 'BEGIN {
        printf "%s: %.1f us against %.1f us: ratio %.2f", label, a * 1e6, b * 1e6, a / b
        print target == "-" ? "" : " (target <= " target ")"
    }'
}

echo "== PNG and GIF against BMP, the same screen"
for scale in 100 400; do
    ratio "PNG against BMP at $scale %" 1.3 "$zxconv -s$scale $work/busy.scr $work/zxconv.png" "$zxconv -s$scale $work/busy.scr $work/zxconv.bmp"
done
ratio "GIF against BMP at 100 %" - "$zxconv $work/busy.scr $work/zxconv.gif" "$zxconv $work/busy.scr $work/zxconv.bmp"

echo "== -m2147483647 against -m1 on a file of 200 one-cell sprites"
ratio "-m2147483647 against -m1" 1.1 "$zxconv -m2147483647 $work/sprites200.bit $work/many.bmp" "$zxconv -m1 $work/sprites200.bit $work/one.bmp"
