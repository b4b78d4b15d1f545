#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Memory check of the converter: converts the seed file of every kind under valgrind memcheck,
# once plainly, once with every operation (modes, flash, inversion, bilinear rescale) and once
# magnified by 2 or 4 (uninitialised pixels would show as written uninitialised bytes), plus
# the failing paths (nothing recognised, an output that cannot be created), and fails on any
# memory error or any definite or indirect leak.
#   valgrind_check.sh <valgrind> <zxconv> <make_seeds> <work-dir>
set -euo pipefail
valgrind=$1
zxconv=$2
make_seeds=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$make_seeds" files .
head -c 6913 /dev/zero >unrecognised.scr

# One check: <expected status> <name> <converter arguments...>
check() {
    local expected=$1 name=$2
    shift 2
    local status=0
    "$valgrind" --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
        --errors-for-leak-kinds=definite,indirect --log-file="$name.vg" "$zxconv" "$@" \
        >"$name.out" 2>&1 || status=$?
    if [ "$status" -ne "$expected" ] || [ -s "$name.vg" ]; then
        echo "FAILED: zxconv $* (status $status, expected $expected)"
        cat "$name.out" "$name.vg"
        return 1
    fi
    echo "ok: zxconv $*"
}

pids=()
n=0
while read -r file kind; do
    n=$((n + 1))
    check 0 "plain-$n" "$file" "plain-$n.bmp" &
    pids+=($!)
    check 0 "all-$n" -m300 -f -i -sf150 "$file" "all-$n.bmp" &
    pids+=($!)
    # whole magnifications, which the rescaler makes its own way: bilinear by 4, nearest by 2
    if [ $((n % 2)) -eq 1 ]; then
        check 0 "whole-$n" -sf400 "$file" "whole-$n.bmp" &
    else
        check 0 "whole-$n" -s200 "$file" "whole-$n.bmp" &
    fi
    pids+=($!)
    # keep about as many runs going as there are processors
    if [ ${#pids[@]} -ge "$(nproc)" ]; then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
    fi
done <kinds.txt
check 1 unrecognised unrecognised.scr unrecognised.bmp &
pids+=($!)
check 1 uncreatable 1-card.scr missing-dir/card.bmp &
pids+=($!)
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
kinds=$(cut -d' ' -f2 kinds.txt | sort -u | wc -l)
if [ "${failed:-0}" -ne 0 ]; then
    echo "memory check FAILED"
    exit 1
fi
echo "memory check passed: $n files of $kinds kinds, $((3 * n + 2)) runs"
