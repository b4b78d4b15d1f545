#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Whole-process figures of a batch, measured side by side in one run with hyperfine:
#   1. 2,000 screens (the busy screen, the test card and the art set of bench/bench_files, copied
#      round under 2,000 names) to BMP with every job (`zxconv --out-dir=DIR folder`), against
#        - a shell loop running zxconv once per file,
#        - the floor program bench/batch_floor.c (the same inputs read, files of the same size
#          written under the same names by as many threads, plain system calls);
#   2. the same to PNG with every job against --jobs=1;
#   3. ImageMagick's `mogrify -format bmp` on the same 2,000 screens (its SCR reader decodes a
#      screen; it writes a 24-bit BMP);
#   4. the peak memory (maximum resident set, /usr/bin/time -v) of a batch of 10,000 files.
# Each output folder is removed before every run (not timed), so every run writes new files.
#
#   bench/batch.sh [build-dir]         (default: build, configured with -DZXCONV_BENCH=ON)
#   RUNS=20 JOBS=15 bench/batch.sh build     (the figures are medians of RUNS runs)
#   LOOP_RUNS=3 MAGICK_RUNS=3 (the slow commands run fewer times)
set -euo pipefail
build=${1:-build}
runs=${RUNS:-20}
loopRuns=${LOOP_RUNS:-3}
magickRuns=${MAGICK_RUNS:-3}
jobs=${JOBS:-$(nproc)}
zxconv=$(realpath "${ZXCONV:-$build/zxconv}")
floor=$(realpath "$build/bench/batch_floor")
files=$(realpath "$build/bench/bench_files")
for program in "$zxconv" "$floor" "$files"; do
    [[ -x $program ]] || { echo "missing $program: configure with -DZXCONV_BENCH=ON and build" >&2; exit 1; }
done
for tool in hyperfine mogrify /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool (Debian: hyperfine imagemagick time)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The inputs: 2,000 and 10,000 names for the pictures bench_files makes.
mkdir pictures in in10k
"$files" pictures
mapfile -t sources < <(ls pictures/*.scr)
for ((k = 0; k < 10000; ++k)); do
    name=$(printf 's%05d.scr' "$k")
    ln pictures/"$(basename "${sources[k % ${#sources[@]}]}")" in10k/"$name"
    ((k < 2000)) && cp in10k/"$name" in/"$name"
done
echo "inputs: 2000 screens in $((${#sources[@]})) pictures, $jobs jobs, $(nproc) processors; load $(cut -d' ' -f1-3 /proc/loadavg)"

# The median of each command of a hyperfine CSV export, in seconds, one line per command: on a
# shared machine a run now and then takes several times as long (threads waiting on a folder's
# lock whose holder has lost its processor), and the median leaves those out.
medians() { awk -F, 'NR > 1 { print $4 }' "$1"; }

# hyperfine on the commands, every output folder removed before each run.
measure() {
    local count=$1
    shift
    hyperfine -N --style none --runs "$count" --warmup 1 \
        --prepare "rm -rf $work/out $work/loop $work/floor $work/magick" \
        --export-csv "$work/r.csv" "$@" >/dev/null
    medians "$work/r.csv"
}

loop="bash -c 'mkdir -p loop; for f in in/*.scr; do n=\${f##*/}; $zxconv \"\$f\" loop/\${n%.scr}.bmp; done'"
mapfile -t bmp < <(measure "$runs" \
    "$zxconv --out-dir=out in" \
    "$floor $jobs in floor 196666 bmp")
mapfile -t shell < <(hyperfine --style none --runs "$loopRuns" --warmup 0 \
    --prepare "rm -rf $work/loop" --export-csv "$work/r.csv" "$loop" >/dev/null; medians "$work/r.csv")
mapfile -t png < <(measure "$runs" \
    "$zxconv --format=png --jobs=$jobs --out-dir=out in" \
    "$zxconv --format=png --jobs=1 --out-dir=out in")
mkdir -p magick
mapfile -t magick < <(measure "$magickRuns" \
    "bash -c 'mkdir -p magick && mogrify -path magick -format bmp in/*.scr'")

# Every output as a run of one file makes it.
rm -rf out floor && "$zxconv" --out-dir=out in 2>/dev/null && "$floor" "$jobs" in floor 196666 bmp
"$zxconv" in/s00007.scr one.bmp && cmp -s one.bmp out/s00007.bmp || { echo "outputs differ" >&2; exit 1; }
[[ $(ls out | wc -l) == 2000 && $(ls floor | wc -l) == 2000 ]] || { echo "missing outputs" >&2; exit 1; }

rm -rf out
peak=$(/usr/bin/time -v "$zxconv" --out-dir=out in10k 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ { print $2 }')
[[ $(ls out | wc -l) == 10000 ]] || { echo "missing outputs of the 10,000" >&2; exit 1; }
rm -rf out
peakPng=$(/usr/bin/time -v "$zxconv" --format=png --out-dir=out in10k 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ { print $2 }')

ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '\n%-52s %12s %12s %8s %8s\n' "figure" "zxconv" "against" "ratio" "target"
printf '%-52s %12s %12s %8s %8s\n' "2,000 screens to BMP: a shell loop / one batch" "$(ms "${bmp[0]}")" "$(ms "${shell[0]}")" "$(ratio "${shell[0]}" "${bmp[0]}")" ">= 50"
printf '%-52s %12s %12s %8s %8s\n' "2,000 screens to BMP: batch / floor program" "$(ms "${bmp[0]}")" "$(ms "${bmp[1]}")" "$(ratio "${bmp[0]}" "${bmp[1]}")" "<= 2"
printf '%-52s %12s %12s %8s %8s\n' "2,000 screens to PNG: --jobs=1 / --jobs=$jobs" "$(ms "${png[0]}")" "$(ms "${png[1]}")" "$(ratio "${png[1]}" "${png[0]}")" ">= 8"
printf '%-52s %12s %12s %8s %8s\n' "2,000 pictures to BMP: mogrify / batch" "$(ms "${bmp[0]}")" "$(ms "${magick[0]}")" "$(ratio "${magick[0]}" "${bmp[0]}")" ">= 100"
printf '%-52s %12s %12s %8s %8s\n' "10,000 screens to BMP: peak memory" "$peak KiB" "" "" "<= 65536"
printf '%-52s %12s %12s %8s %8s\n' "10,000 screens to PNG: peak memory" "$peakPng KiB" "" "" "<= 65536"
