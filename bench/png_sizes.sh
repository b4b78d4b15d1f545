#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The size table: each screen of the art set and the test card (written by bench_files) as
# zxconv's PNG file and as ImageMagick's (`convert x.scr x.png`), both checked to hold the same
# pixels as zxconv's BMP file (ImageMagick's `compare`), then the median of the ratios.
#
#   bench/png_sizes.sh [build-dir]      (default: build, configured with -DZXCONV_BENCH=ON)
set -euo pipefail
build=${1:-build}
zxconv="${ZXCONV:-$build/zxconv}"
for program in "$zxconv" "$build/bench/bench_files" convert compare; do
    command -v "$program" >/dev/null || { echo "missing $program" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_files" "$work"

printf '| screen | colours | zxconv PNG | ImageMagick PNG | zxconv / ImageMagick |\n|---|---:|---:|---:|---:|\n'
ratios=()
larger=0
for screen in "$work"/testcard.scr "$work"/art-*.scr; do
    name=$(basename "$screen" .scr)
    "$zxconv" "$screen" "$work/$name.bmp"
    "$zxconv" "$screen" "$work/$name.zx.png"
    convert "$screen" "$work/$name.im.png"
    for png in "$work/$name.zx.png" "$work/$name.im.png"; do
        differing=$(compare -metric AE "$work/$name.bmp" "$png" null: 2>&1 || true)
        [[ $differing == 0 ]] || { echo "$png: $differing pixels differ from the BMP" >&2; exit 1; }
    done
    ours=$(stat -c %s "$work/$name.zx.png")
    theirs=$(stat -c %s "$work/$name.im.png")
    colours=$(identify -format %k "$work/$name.bmp")
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')
    ((ours <= theirs)) || larger=$((larger + 1))
    ratios+=("$ratio")
    printf '| %s | %s | %d | %d | %s |\n' "${name#art-}" "$colours" "$ours" "$theirs" "$ratio"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo
echo "median zxconv / ImageMagick: $median (target <= 0.90); larger than ImageMagick's: $larger (target 0)"
