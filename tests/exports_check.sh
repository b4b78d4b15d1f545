#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What libzxconv shows outside: the shared library exports exactly the header's API, and the
# static library holds the library's objects alone, none of the command line's (app/).
#
#   exports_check.sh SOURCE_DIR LIBZXCONV_A LIBZXCONV_SO|- NM AR CXXFILT LIBRARY_SOURCES
#
# LIBRARY_SOURCES: the sources of the static library's target, separated by ":".
#
# Shared library: every defined dynamic symbol is a zxconv_ function the header declares, or a
# C++ name in namespace zx the header declares (a class's member, its constructors and destructor
# in all their variants, or a free function); every zxconv_ function and every C++ function the
# header declares out of line is exported. Static library: its members are the objects of the
# library target's sources, and none is named as a source of app/.
set -euo pipefail
source_dir=$1 static=$2 shared=$3 nm=$4 ar=$5 cxxfilt=$6 sources=$7
header=$source_dir/include/zxconv/zxconv.h
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# The header's names. C: "ZXCONV_API <type> zxconv_x(" on one line. C++: inside namespace zx,
# each "ZXCONV_API ... name(" as zx::name, and within "class ZXCONV_API C {" … "};" each member
# "name(" (with "~C" and "operator=") as zx::C::name; a member defined in the class (its line
# has "{") is inline and need not be exported. Lines "<name> <inline>" with inline 1 or 0.
c_declared=$(grep -o 'ZXCONV_API [^(]*[^A-Za-z0-9_]zxconv_[a-z0-9_]*(' "$header" |
    grep -o 'zxconv_[a-z0-9_]*(' | tr -d '(' | sort -u)
cxx_declared=$(awk '
    /^namespace zx \{/ { inside = 1; next }
    !inside { next }
    { sub(/\/\/.*/, "") }
    /^class ZXCONV_API / { cls = $3; next }
    cls != "" && /^};/ { cls = ""; next }
    match($0, /(~?[A-Za-z_][A-Za-z_0-9]*|operator=)\(/) {
        name = substr($0, RSTART, RLENGTH - 1)
        inline = index($0, "{") ? 1 : 0
        if (cls != "") print "zx::" cls "::" name, inline
        else if (/ZXCONV_API/) print "zx::" name, inline
    }' "$header" | sort -u)
[ -n "$c_declared" ] || fail "no zxconv_ function found in $header"
[ -n "$cxx_declared" ] || fail "no C++ name found in $header"

if [ "$shared" != "-" ]; then
    # Defined dynamic symbols, mangled, each with its demangled name up to its parameters.
    mangled=$("$nm" -D --defined-only -P "$shared" | cut -d' ' -f1 | sed 's/@.*//' | sort -u)
    exported_c=$(grep '^zxconv_' <<<"$mangled" || true)
    mangled_cxx=$(grep -v '^zxconv_' <<<"$mangled" || true)
    exported_cxx=$("$cxxfilt" <<<"$mangled_cxx" | sed 's/(.*//' | sort -u)
    echo "libzxconv.so exports $(grep -c . <<<"$mangled") symbols:" \
        "$(grep -c . <<<"$exported_c") zxconv_ functions and $(grep -c . <<<"$mangled_cxx")" \
        "C++ symbols ($(grep -c . <<<"$exported_cxx") names of namespace zx)"
    while read -r name; do
        grep -qxF "$name" <<<"$c_declared" || fail "exported, not declared: $name"
    done <<<"$exported_c"
    while read -r name; do
        [ -n "$name" ] || continue
        grep -q "^$(sed 's/[][\.*^$]/\\&/g' <<<"$name") " <<<"$cxx_declared" ||
            fail "exported, not a C++ name of the header: $name"
    done <<<"$exported_cxx"
    while read -r name; do
        grep -qxF "$name" <<<"$exported_c" || fail "declared, not exported: $name"
    done <<<"$c_declared"
    while read -r name inline; do
        [ "$inline" = 0 ] || continue
        grep -qxF "$name" <<<"$exported_cxx" || fail "declared out of line, not exported: $name"
    done <<<"$cxx_declared"
fi

# The static library's members against the sources' names (CMake names an object "x.cpp.o").
members=$("$ar" t "$static" | sort)
library_sources=$(tr ':' '\n' <<<"$sources" | grep '\.cpp$' | xargs -n1 basename | sort)
app_sources=$(cd "$source_dir" && ls app/*.cpp | xargs -n1 basename | sort)
echo "libzxconv.a holds $(wc -l <<<"$members") objects"
while read -r member; do
    source=${member%.o}
    grep -qxF "$source" <<<"$app_sources" && fail "libzxconv.a holds app/$source's object"
    grep -qxF "$source" <<<"$library_sources" || fail "libzxconv.a holds $member, no library source's"
done <<<"$members"

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "exports and members as the header and the sources say"
