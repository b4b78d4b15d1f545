#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the libraries zxconv links, from their Debian sources, as static archives with only what
# pictures need, for one toolchain:
#
#   scripts/thirdparty.sh <toolchain> <prefix> [<sources folder>]
#
#   <toolchain>  native       this machine's gcc, position-independent (-O2 -fPIC)
#                mingw        x86_64-w64-mingw32-gcc (64-bit Windows)
#                emscripten   emcc (WebAssembly, -Os)
#   <prefix>     gets include/ and lib/ (libdeflate.a libgif.a libz.a libbz2.a libspectrum.a
#                libz80ex.a); a library already built there is not built again
#   <sources>    the Debian source packages, fetched and unpacked once for every toolchain
#                (default: <prefix>/../sources)
#
#   library      source package   built
#   libdeflate   libdeflate       lib/*.c lib/*/*.c                    (PNG)
#   giflib       giflib           the library's eight files            (GIF)
#   zlib         zlib             the library's files, gz* included    (gzip, zip; libspectrum)
#   bzip2        bzip2            the library's seven files            (bzip2; libspectrum)
#   libspectrum  libspectrum      its configure: its own small GLib replacement, no libgcrypt,
#                                 no libaudiofile                      (tapes, snapshots)
#   z80ex        z80ex            z80ex.c through machine/z80ex_lean.c (the Z80: its bus
#                                 accesses without the T-state callback; no disassembler)
#
# The versions are those of the -dev packages installed here (or apt's candidates), so the
# archives write the bytes the system's libraries write. Only Debian's archive is asked: the
# deb-src lines are made from the suites apt already reads binary packages from, in a source list
# and package lists of this script's own (apt's configuration is left alone), and a source that
# one suite cannot give (a security suite without its original tarball) is taken from the others.
set -euo pipefail

usage() { sed -n '3,31s/^# \{0,1\}//p' "$0"; }
[ $# -ge 2 ] || { usage >&2; exit 2; }
toolchain=$1
mkdir -p "$2"
prefix=$(cd "$2" && pwd)
mkdir -p "${3:-$prefix/../sources}"
sources=$(cd "${3:-$prefix/../sources}" && pwd)
jobs=${ZXCONV_JOBS:-$(nproc)}
lean_z80=$(cd "$(dirname "$0")/../machine" && pwd)/z80ex_lean.c
[ "$jobs" -le 6 ] || jobs=6

# ---- the toolchain: compiler, archiver, flags, configure's --host ------------------------------
case $toolchain in
  native) cc=${CC:-gcc}; ar=${AR:-ar}; ranlib=ranlib; cflags="-O2 -fPIC"; host= ;;
  mingw)
    cc=$(command -v x86_64-w64-mingw32-gcc-posix || command -v x86_64-w64-mingw32-gcc) || {
      echo "thirdparty.sh: no x86_64-w64-mingw32-gcc (Debian: gcc-mingw-w64-x86-64)" >&2; exit 1; }
    ar=x86_64-w64-mingw32-ar; ranlib=x86_64-w64-mingw32-ranlib; cflags="-O2"; host=x86_64-w64-mingw32 ;;
  emscripten) cc=emcc; ar=emar; ranlib=emranlib; cflags="-Os"; host=wasm32-unknown-none ;;
  *) echo "thirdparty.sh: unknown toolchain $toolchain (native, mingw, emscripten)" >&2; exit 2 ;;
esac
mkdir -p "$prefix/include" "$prefix/lib"

# ---- the Debian sources ------------------------------------------------------------------------
#   package      -dev package whose version is fetched
declare -A dev_of=([libdeflate]=libdeflate-dev [giflib]=libgif-dev [zlib]=zlib1g-dev
  [bzip2]=libbz2-dev [libspectrum]=libspectrum-dev [z80ex]=libz80ex-dev)
order=(libdeflate giflib zlib bzip2 libspectrum z80ex)

apt_dir=$sources/apt
apt_options() {  # the source list named, this script's own lists and cache
  printf '%s\n' -o "Dir::Etc::SourceList=$apt_dir/$1" -o "Dir::Etc::SourceParts=/dev/null" \
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root"
}

# The source version of an installed -dev package, else of apt's candidate (binary rebuilds'
# +bN suffixes dropped).
source_version() {
  local version
  version=$(dpkg-query -W -f='${db:Status-Abbrev} ${source:Version}' "$1" 2>/dev/null |
    awk '$1 == "ii" {print $2}')
  [ -n "$version" ] || version=$(apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ {print $2}')
  [ "$version" != "(none)" ] || version=
  printf '%s' "${version%+b[0-9]*}"
}

prepare_apt() {
  [ -f "$apt_dir/sources.list" ] && return
  command -v dpkg-source >/dev/null || {
    echo "thirdparty.sh: dpkg-source is missing (Debian: dpkg-dev)" >&2; exit 1; }
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local suites
  suites=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 2>/dev/null |
    sort -u | awk '{print "deb-src " $1 " " $2 " main"}')
  [ -n "$suites" ] || suites="deb-src http://deb.debian.org/debian bookworm main"
  printf '%s\n' "$suites" > "$apt_dir/sources.list.all"
  grep -v -- '-security' "$apt_dir/sources.list.all" > "$apt_dir/sources.list.main" || true
  mapfile -t options < <(apt_options sources.list.all)
  apt-get "${options[@]}" update -qq
  mv "$apt_dir/sources.list.all" "$apt_dir/sources.list"
}

fetch() {  # <source package>: unpacked (Debian's patches applied) into $sources/<package>
  local package=$1 version dsc
  [ -f "$sources/$package/.unpacked" ] && return
  prepare_apt
  version=$(source_version "${dev_of[$package]}")
  mkdir -p "$sources/download"
  (
    cd "$sources/download"
    mapfile -t options < <(apt_options sources.list)
    mapfile -t main < <(apt_options sources.list.main)
    apt-get "${options[@]}" source --download-only "$package${version:+=$version}" >/dev/null 2>&1 ||
      apt-get "${main[@]}" source --download-only "$package" >/dev/null
  )
  dsc=$(ls -t "$sources/download/${package}_"*.dsc | head -1)
  rm -rf "${sources:?}/$package"
  dpkg-source -x --no-check "$dsc" "$sources/$package" >/dev/null
  basename "$dsc" .dsc > "$sources/$package/.unpacked"
}

# ---- building ----------------------------------------------------------------------------------
# One archive from C files, compiled in parallel: <archive> <flags> -- <files...>
archive() {
  local name=$1 flags objects=$prefix/obj/$1
  flags=$(printf '%s' "$2" | tr -s ' \n' '  ')
  shift 3
  rm -rf "$objects" && mkdir -p "$objects"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'f={}; o="$0/$(printf %s "$f" | tr / _).o"; exec '"$cc $cflags $flags"' -w -c "$f" -o "$o"' "$objects"
  rm -f "$prefix/lib/$name"
  "$ar" rcs "$prefix/lib/$name" "$objects"/*.o
}

build_libdeflate() {
  archive libdeflate.a "-I." -- lib/*.c lib/*/*.c
  cp libdeflate.h "$prefix/include/"
}
build_giflib() {
  archive libgif.a "-I." -- dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c \
    openbsd-reallocarray.c quantize.c
  cp gif_lib.h "$prefix/include/"
}
build_zlib() {
  local unistd=
  [ "$toolchain" = mingw ] || unistd=-DHAVE_UNISTD_H
  archive libz.a "-I. $unistd" -- adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c \
    gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
  cp zlib.h zconf.h "$prefix/include/"
}
build_bzip2() {
  archive libbz2.a "-I. -D_FILE_OFFSET_BITS=64" -- blocksort.c huffman.c crctable.c randtable.c \
    compress.c decompress.c bzlib.c
  cp bzlib.h "$prefix/include/"
  # On Windows the header declares the functions as pointers into a DLL loaded by hand (and
  # includes windows.h for WINAPI, which is nothing on x86-64): here they are in the archive.
  [ "$toolchain" != mingw ] || sed -i 's/^#ifdef _WIN32$/#if 0  \/* linked from the static archive *\//' \
    "$prefix/include/bzlib.h"
}
build_z80ex() {
  local version
  version=$(sed -n 's/^set (VERSION_MINOR \([0-9]*\))/\1/p' CMakeLists.txt)
  local defines="-I. -Iinclude -DWORDS_LITTLE_ENDIAN -DZ80EX_API_REVISION=1 -DZ80EX_VERSION_MAJOR=1
    -DZ80EX_VERSION_MINOR=$version -DZ80EX_VERSION_STR=1.1.$version -DZ80EX_RELEASE_TYPE="
  # Beside z80ex.c, whose folder it includes from.
  cp "$lean_z80" z80ex_lean.c
  archive libz80ex.a "$defines" -- z80ex_lean.c
  mkdir -p "$prefix/include/z80ex"
  cp include/z80ex.h include/z80ex_common.h "$prefix/include/z80ex/"
  rm -f "$prefix/lib/libz80ex_dasm.a" "$prefix/include/z80ex/z80ex_dasm.h"  # no longer built
}
build_libspectrum() {
  local build=$prefix/obj/libspectrum
  rm -rf "$build" && mkdir -p "$build"
  local configure=(--disable-shared --enable-static --with-pic --prefix="$prefix"
    --with-fake-glib --without-libgcrypt --without-libaudiofile --disable-audiofiletest)
  [ -z "$host" ] || configure+=(--host="$host" --build="$(./config.guess)")
  # Debian's patches touch Makefile.am (the shared library's name and exports, nothing a static
  # archive has): the generated files are kept, not remade with automake.
  find . \( -name Makefile.am -o -name configure.ac -o -name '*.m4' \) -exec touch -d 2000-01-01 {} +
  (
    cd "$build"
    CC="$cc" AR="$ar" RANLIB="$ranlib" CC_FOR_BUILD=gcc CFLAGS="$cflags -w" CPPFLAGS="-I$prefix/include" \
      LDFLAGS="-L$prefix/lib" PKG_CONFIG=/bin/false ac_cv_func_malloc_0_nonnull=yes \
      ac_cv_func_realloc_0_nonnull=yes "$sources/libspectrum/configure" "${configure[@]}" \
      >configure.log 2>&1 || { tail -30 configure.log >&2; exit 1; }
    { make -j "$jobs" && make install; } >make.log 2>&1 ||
      { tail -30 make.log >&2; exit 1; }
  )
  rm -f "$prefix/lib/libspectrum.la"
  # The archive's functions are linked, not imported from a DLL.
  [ "$toolchain" != mingw ] || sed -i 's/__declspec( dllimport )//' "$prefix/include/libspectrum.h"
}

# What a library is built from beside its Debian source, as the second line of its stamp: a
# library whose own file changed is built again.
own_files() {
  case $1 in
    z80ex) sha256sum < "$lean_z80" | cut -c1-16 ;;
  esac
}

for package in "${order[@]}"; do
  stamp=$prefix/.$package
  own=$(own_files "$package")
  [ -f "$stamp" ] && [ "$(sed -n 2p "$stamp")" = "$own" ] && continue
  fetch "$package"
  echo "thirdparty: $(cat "$sources/$package/.unpacked") for $toolchain"
  (cd "$sources/$package" && "build_$package")
  { cat "$sources/$package/.unpacked"; [ -z "$own" ] || echo "$own"; } > "$stamp"
done
rm -rf "$prefix/obj"
