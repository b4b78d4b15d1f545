#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Prints a checksum of every output the converter writes for the seed files of every kind, with
# a set of option words, scales and output formats: run it before and after a change that must
# not change a byte, and compare. Usage: tools/golden.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
"$build/make_seeds" files "$work/seeds"
cp "$(dirname "$0")/../samples/testcard.scr" "$work/seeds/0-testcard.scr"
cd "$work"
for f in seeds/*; do
  case "$f" in *kinds.txt) continue ;; esac
  for opts in "" "-f" "-i" "-m1" "-m3" "-m300" "-fi" "-m1fi" "-s200" "-sf200" "-s37" "-sf150" "-s400 -f" "-sf400 -i" "-s1013"; do
    for ext in bmp png; do
      out="out.$ext"
      rm -f "$out"
      # shellcheck disable=SC2086
      status=0; msg=$("$build/zxconv" $opts "$f" "$out" 2>&1) || status=$?
      sum=$( [ -f "$out" ] && sha256sum < "$out" | cut -c1-16 || echo none)
      echo "$(basename "$f") [$opts] $ext status=$status msg=$msg $sum"
    done
  done
done
