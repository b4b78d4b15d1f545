#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Fuzzes the converter: fuzz/run.sh <fuzz-build-dir> <seconds> [<parallel jobs>]
# Makes the seed files afresh, keeps the growing corpus in <dir>/fuzz-corpus (reused by a later
# run) and any crashing input in <dir>/fuzz-artifacts. Fails on any crash, leak, hang (over 30 s:
# a case runs some 15 times slower here than natively, slower still with every core fuzzing),
# memory use over 512 MiB or sanitizer report; the full libFuzzer log is <dir>/fuzz.log.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
jobs=${3:-$(nproc)}
fuzzer=$build/fuzz/zxconv_fuzz
seeds=$build/fuzz-seeds
corpus=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts
log=$build/fuzz.log

rm -rf "$seeds" "$artifacts"
mkdir -p "$seeds" "$corpus" "$artifacts"
"$build/make_seeds" fuzz "$seeds"
# The loading path: the small tapes of tests/fixtures/loading, each after a case header that
# names it pic.tap or pic.tzx (fuzz_case.h) with no options; those whose blocks give no picture
# are run on the machine.
for tape in "$(dirname "$0")"/../tests/fixtures/loading/*.tap "$(dirname "$0")"/../tests/fixtures/loading/*.tzx; do
    case $tape in *.tap) name='\200' ;; *) name='\202' ;; esac
    { printf "$name\0\0\0\0\0"; cat "$tape"; } >"$seeds/seed-loading-$(basename "$tape")"
done

echo "fuzzing for ${seconds}s with $jobs jobs ($(ls "$seeds" | wc -l) seeds, $(ls "$corpus" | wc -l) in the corpus)"
status=0
# Inputs up to 49200 bytes: past the 49152-byte input buffer with the 6-byte case header.
# AddressSanitizer keeps freed memory aside (256 MiB by default) to catch its later use; a case
# that obtains and gives back its reading reserve (8 MiB and more a tape) filled that past the
# 512 MiB limit in 40 runs with nothing lost, so the quarantine is kept at 64 MiB.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=64 \
"$fuzzer" -fork="$jobs" -max_total_time="$seconds" -max_len=49200 -rss_limit_mb=512 -timeout=30 \
    -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 -print_final_stats=1 \
    -dict="$(dirname "$0")/zxconv.dict" \
    -artifact_prefix="$artifacts/" "$corpus" "$seeds" >"$log" 2>&1 || status=$?

grep -E '^#[0-9]+: cov:' "$log" | tail -n 3 || true
grep -E '^INFO: (fuzzed|exiting)|^stat::' "$log" || true
found=$(ls "$artifacts")
if [ "$status" -ne 0 ] || [ -n "$found" ]; then
    echo "fuzzing FAILED (status $status)"
    grep -E -A 30 'ERROR: |runtime error|run check failed|Test unit written' "$log" | head -n 120 || true
    for f in $found; do echo "kept input: $artifacts/$f"; done
    exit 1
fi
echo "fuzzing passed: corpus $(ls "$corpus" | wc -l) inputs"
