#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages zxconv's build needs (Debian 12 or later), with apt-get; through
# sudo when not run as root.
#
#   scripts/setup.sh           to build and convert: CMake, C and C++20 compilers, what builds
#                              the libraries from their Debian sources (dpkg-dev, the unpackers),
#                              the system's libraries for PNG, GIF, tapes and snapshots (the
#                              ordinary build's, -DZXCONV_SYSTEM_LIBRARIES=ON), z80ex and the
#                              OpenSE BASIC ROM (tapes loaded as the machine does), and man-db
#                              (to read the manual page: man zxconv)
#   scripts/setup.sh --test    that and what the tests need: GoogleTest, libpng (to read the PNG
#                              files back), pkg-config, groff, dpkg-dev, valgrind, Fuse's
#                              utilities (to compare tapes and snapshots with), xdg-utils,
#                              shared-mime-info and GLib's gio (the previews' MIME types),
#                              zmakebas and pasmo (to remake the loading fixtures)
#   scripts/setup.sh --all     that and everything CI builds and runs: the Windows cross
#                              compiler and Wine, clang and libFuzzer, the benchmarks
set -eu

build="cmake make gcc g++ dpkg-dev xz-utils bzip2 libdeflate-dev libgif-dev libspectrum-dev zlib1g-dev
       libbz2-dev libpng-dev man-db libz80ex-dev opense-basic"
test="libgtest-dev libgmock-dev pkgconf groff-base dpkg-dev file valgrind fuse-emulator-utils libdsk4-dev
      xdg-utils shared-mime-info libglib2.0-bin zmakebas pasmo"
all="g++-mingw-w64-x86-64 wine wine64 clang libclang-rt-14-dev libbenchmark-dev hyperfine time groff"

packages=$build
for option in "$@"; do
    case $option in
        --test) packages="$build $test" ;;
        --all) packages="$build $test $all" ;;
        -h | --help) sed -n '3,16s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "setup.sh: unknown option $option (--test, --all)" >&2; exit 2 ;;
    esac
done

if [ "$(id -u)" -eq 0 ]; then
    as_root=
elif command -v sudo >/dev/null 2>&1; then
    as_root=sudo
else
    echo "setup.sh: run as root, or install sudo" >&2
    exit 1
fi

echo "setup.sh: installing $packages"
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086  # one word per package
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    $packages >/dev/null
