# SPDX-License-Identifier: GPL-2.0-or-later
# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64):
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DZXCONV_TESTS=OFF
# zxconv.exe needs no MinGW runtime DLLs beside it. Debian has no MinGW builds of libdeflate,
# giflib, zlib, bzip2 or libspectrum: cmake/thirdparty.cmake builds them from their Debian sources
# with this compiler, so zxconv.exe writes PNG and GIF files and reads tapes and snapshots.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZXCONV_MINGW_PREFIX x86_64-w64-mingw32)

# The posix flavour where installed (its libstdc++ has std::thread), else the default one.
find_program(CMAKE_CXX_COMPILER NAMES ${ZXCONV_MINGW_PREFIX}-g++-posix ${ZXCONV_MINGW_PREFIX}-g++
             REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${ZXCONV_MINGW_PREFIX}-gcc-posix ${ZXCONV_MINGW_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${ZXCONV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZXCONV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Linked statically; and without the MinGW runtime's own wildcard expansion of the command line
# (a Windows program gets its words as typed: "zxconv *.scr" must not become "a.scr b.scr" and
# overwrite b.scr), so every name reaches the converter exactly as given.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static ${CMAKE_FIND_ROOT_PATH}/lib/CRT_noglob.o")
