#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The size table: each screen as zxconv's PNG file, as ImageMagick's (`convert x.scr x.png`) and
# as a 4-bit palette PNG from ImageMagick at its best settings for one (`-strip -define
# png:bit-depth=4 -define png:color-type=3 -quality 95`: zlib level 9, rows unfiltered, no
# chunk but IHDR, PLTE, IDAT and IEND; the stand-in for skoolkit's 4-bit palette files, skoolkit
# not being packaged here), each checked to hold the same pixels as zxconv's BMP file
# (ImageMagick's `compare`); then the median and the largest of each ratio.
#
#   bench/png_sizes.sh [build-dir] [folder of .scr files]
#       build-dir: default build; without a folder, the art set and the test card (written by
#       bench_files, which needs -DZXCONV_BENCH=ON)
set -euo pipefail
build=${1:-build}
screens=${2:-}
zxconv="${ZXCONV:-$build/zxconv}"
for program in "$zxconv" convert compare identify; do
    command -v "$program" >/dev/null || { echo "missing $program" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -z $screens ]]; then
    "$build/bench/bench_files" "$work"
    inputs=("$work"/testcard.scr "$work"/art-*.scr)
else
    inputs=("$screens"/*.scr)
fi

# Median and largest of the numbers on standard input.
summary() {
    sort -g | awk '{ v[NR] = $1 } END { printf "median %.3f, largest %.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[NR] }'
}

printf '| screen | colours | zxconv PNG | ImageMagick PNG | 4-bit palette PNG | zxconv / ImageMagick | zxconv / 4-bit |\n'
printf '|---|---:|---:|---:|---:|---:|---:|\n'
: > "$work/ratios"
larger=0
for screen in "${inputs[@]}"; do
    name=$(basename "$screen" .scr)
    name=${name#art-}
    "$zxconv" "$screen" "$work/$name.bmp" >/dev/null
    "$zxconv" "$screen" "$work/$name.zx.png" >/dev/null
    convert "$screen" "$work/$name.im.png"
    convert "$screen" -strip -define png:bit-depth=4 -define png:color-type=3 -quality 95 "$work/$name.p4.png"
    for png in "$work/$name.zx.png" "$work/$name.im.png" "$work/$name.p4.png"; do
        differing=$(compare -metric AE "$work/$name.bmp" "$png" null: 2>&1 || true)
        [[ $differing == 0 ]] || { echo "$png: $differing pixels differ from the BMP" >&2; exit 1; }
    done
    ours=$(stat -c %s "$work/$name.zx.png")
    magick=$(stat -c %s "$work/$name.im.png")
    four=$(stat -c %s "$work/$name.p4.png")
    colours=$(identify -format %k "$work/$name.bmp")
    ((ours <= magick)) || larger=$((larger + 1))
    awk -v a="$ours" -v b="$magick" -v c="$four" 'BEGIN { printf "%.3f %.3f\n", a / b, a / c }' >> "$work/ratios"
    printf '| %s | %s | %d | %d | %d | %s | %s |\n' "$name" "$colours" "$ours" "$magick" "$four" \
        $(tail -1 "$work/ratios")
done
echo
echo "zxconv / ImageMagick: $(cut -d' ' -f1 "$work/ratios" | summary) (target: median <= 0.90, none larger: $larger larger)"
echo "zxconv / 4-bit palette: $(cut -d' ' -f2 "$work/ratios" | summary) (target: median <= 0.95)"
