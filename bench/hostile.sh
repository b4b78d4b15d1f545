#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Hostile inputs against the bounds: compressed files that unpack past 64 MiB (gzip, bzip2 and
# zip, one of them a 1 GiB-unpacking bzip2 file), 64 MiB tapes of tiny blocks (TZX and TAP),
# long TZX loops, and shapes just within the bounds (tapes of 65536 blocks, a PZX file of 8 Mi
# pulse runs, a gzip file that unpacks to 60 MiB). Each is converted by zxconv under /usr/bin/time -v; a table of its size,
# exit status, time, peak memory and message is printed.
#
# It fails only far past the ceilings (256 MiB of memory and a second or two for any input):
# a peak over 512 MiB, a time over 20 s, a signal exit or a message other than the one expected.
#
#   bench/hostile.sh <build dir>
set -eu
build=${1:?usage: bench/hostile.sh <build dir>}
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/../tests/fixtures/containers"
exe=$(cd "$build" && pwd)/zxconv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A file of `count` copies of the file `unit`, by doubling and cutting: repeat <unit> <count> <out>.
repeat() {
    cp "$1" "$3.next"
    have=1
    while [ "$have" -lt "$2" ]; do
        cat "$3.next" "$3.next" > "$3.twice" && mv "$3.twice" "$3.next"
        have=$((have * 2))
    done
    head -c $(($2 * $(wc -c < "$1"))) "$3.next" > "$3" && rm "$3.next"
}
tzx_header() { printf 'ZXTape!\032\001\024'; }

# The compressed bombs: the fixture tape, then zeros.
{ cat "$fixtures/two.tap"; head -c 64M /dev/zero; } > zeros64
gzip -9 -c zeros64 > bomb64.tap.gz
bzip2 -9 -c zeros64 > bomb64.tap.bz2
cp zeros64 bomb.tap && zip -q -9 bomb64.zip bomb.tap && rm bomb.tap
zip -q -9 - - < zeros64 > streamed64.zip  # sizes in a descriptor after the data
head -c 1G /dev/zero | gzip -9 > bomb1g.tap.gz
head -c 1G /dev/zero | bzip2 -9 > bomb1g.z80.bz2
rm zeros64
# 64 MiB tapes of tiny blocks: TAP blocks of a flag and a checksum; TZX one-byte blocks (group
# ends), standard-speed blocks of one byte, and loops (loop start 65535, loop end).
printf '\002\000\377\000' > tap4 && repeat tap4 16777216 tiny64.tap
printf '\042' > tzx1 && repeat tzx1 67108854 body && { tzx_header; cat body; } > tiny64.tzx
printf '\020\000\000\001\000\377' > tzx6 && repeat tzx6 11184808 body
{ tzx_header; cat body; } > bytes64.tzx
printf '\044\377\377\045' > loop4 && repeat loop4 16777213 body && { tzx_header; cat body; } > loops64.tzx
# Just within: 65536 blocks (TAP, and TZX loops), and 60 MiB of 64 KiB blocks gzipped.
repeat tap4 65536 blocks65536.tap
repeat loop4 32768 body && { tzx_header; cat body; } > loops65536.tzx
printf '\377\377\377' > block && head -c 65533 /dev/zero >> block && printf '\377' >> block
repeat block 960 within60.tap && gzip -9 within60.tap
printf '\350\003' > pulse && repeat pulse 8388608 body
{ printf 'PZXT\002\000\000\000\001\000PULS\000\000\000\001'; cat body; } > pulses8m.pzx
rm -f body tap4 tzx1 tzx6 loop4 block pulse

large="larger than 64 MiB unpacked"
failed=0
printf '%-18s %11s %4s %8s %9s  %s\n' file bytes exit seconds "peak MiB" message
row() {
    file=$1
    expected=$2
    status=0
    /usr/bin/time -v -o time.txt "$exe" "$file" out.bmp > said.txt 2>&1 || status=$?
    said=$(head -n 1 said.txt)
    seconds=$(sed -n 's/.*Elapsed (wall clock) time.*: //p' time.txt |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
    mib=$((peak / 1024))
    printf '%-18s %11s %4s %8s %9s  %s\n' "$file" "$(wc -c < "$file")" "$status" "$seconds" "$mib" "$said"
    verdict=
    [ "$status" -le 1 ] || verdict="$verdict exit $status"
    [ "$mib" -le 512 ] || verdict="$verdict peak over 512 MiB"
    awk -v s="$seconds" 'BEGIN { exit !(s <= 20) }' || verdict="$verdict over 20 s"
    [ "$said" = "$(printf "$expected" "$file")" ] || verdict="$verdict message, expected: $(printf "$expected" "$file")"
    if [ -n "$verdict" ]; then echo "  FAILED:$verdict"; failed=1; fi
    rm -f out.bmp
}
for f in bomb64.tap.gz bomb64.tap.bz2 bomb64.zip streamed64.zip bomb1g.tap.gz bomb1g.z80.bz2 \
         tiny64.tap tiny64.tzx bytes64.tzx loops64.tzx; do
    row "$f" "Cannot open %s: $large"
done
row blocks65536.tap "No picture in %s"
row loops65536.tzx "No picture in %s"
row pulses8m.pzx "No picture in %s"
row within60.tap.gz "No picture in %s"
[ "$failed" -eq 0 ] || { echo "hostile inputs: FAILED"; exit 1; }
echo "hostile inputs: every one within the ceilings"
