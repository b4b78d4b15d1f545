# SPDX-License-Identifier: GPL-2.0-or-later
# Tapes and snapshots are read by libspectrum (Debian: libspectrum-dev), which is loaded with
# dlopen at the first file that needs it: only its header is needed to build. Without the header
# (or with ZXCONV_LIBSPECTRUM=OFF, and always in the MinGW cross build) those containers are left
# out and the disk images and +3DOS files remain.
#
# The folder's own files are built either way; libspectrum/ (the loader, the readers, the SZX
# reader that spares most snapshots libspectrum's reading (with libdeflate, when PNG is built),
# and the unpacking of gzip, bzip2 and zip files within the bound through zlib and libbz2: Debian
# zlib1g-dev, libbz2-dev) only with the library, and no_libspectrum.cpp, the readers that say it
# cannot be loaded, only without it.
find_path(ZXCONV_LIBSPECTRUM_INCLUDE libspectrum.h)
if(ZXCONV_LIBSPECTRUM_INCLUDE AND NOT MINGW AND NOT WIN32)
  set(ZXCONV_LIBSPECTRUM_DEFAULT ON)
else()
  set(ZXCONV_LIBSPECTRUM_DEFAULT OFF)
endif()
option(ZXCONV_LIBSPECTRUM "Read tapes and snapshots through libspectrum (loaded at run time)"
  ${ZXCONV_LIBSPECTRUM_DEFAULT})
set(ZXCONV_LIBSPECTRUM_SONAME "libspectrum.so.8" CACHE STRING
  "The libspectrum library file loaded at run time")

if(ZXCONV_LIBSPECTRUM)
  if(NOT ZXCONV_LIBSPECTRUM_INCLUDE)
    message(FATAL_ERROR "ZXCONV_LIBSPECTRUM is on but libspectrum.h was not found (Debian: libspectrum-dev)")
  endif()
  # libspectrum.h includes gcrypt.h.
  find_path(ZXCONV_GCRYPT_INCLUDE gcrypt.h)
  target_include_directories(zxconv_core SYSTEM PUBLIC ${ZXCONV_LIBSPECTRUM_INCLUDE}
    ${ZXCONV_GCRYPT_INCLUDE})
  target_compile_definitions(zxconv_core PUBLIC ZXCONV_HAVE_LIBSPECTRUM=1
    PRIVATE ZXCONV_LIBSPECTRUM_SONAME="${ZXCONV_LIBSPECTRUM_SONAME}")
  # zlib linked from its static archive where installed (Debian ships it), as the writers'
  # libraries are: a run is so short that loading one more shared library at start would cost
  # more than the unpacking of most files. libbz2 is taken from libspectrum's own dependencies
  # when libspectrum is loaded (its static archive cannot go into a shared library); only its
  # header is needed to build.
  find_library(ZXCONV_ZLIB_LIBRARY NAMES libz.a z)
  find_path(ZXCONV_ZLIB_INCLUDE zlib.h)
  find_path(ZXCONV_BZIP2_INCLUDE bzlib.h)
  if(NOT ZXCONV_ZLIB_LIBRARY OR NOT ZXCONV_ZLIB_INCLUDE OR NOT ZXCONV_BZIP2_INCLUDE)
    message(FATAL_ERROR "tapes and snapshots need zlib and libbz2 (Debian: zlib1g-dev, libbz2-dev)")
  endif()
  target_include_directories(zxconv_core PRIVATE ${ZXCONV_ZLIB_INCLUDE} ${ZXCONV_BZIP2_INCLUDE})
  target_link_libraries(zxconv_core PUBLIC ${CMAKE_DL_LIBS} PRIVATE ${ZXCONV_ZLIB_LIBRARY})
  # The seed makers of the tests, the fuzzer and the benchmarks write bzip2 files themselves.
  find_package(BZip2 REQUIRED)
  foreach(seeded make_seeds zxconv_tests zxconv_fuzz bench_files zxconv_bench)
    if(TARGET ${seeded})
      target_link_libraries(${seeded} PRIVATE BZip2::BZip2)
    endif()
  endforeach()
  target_sources(zxconv_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/libspectrum/libspectrum.cpp
    ${CMAKE_CURRENT_LIST_DIR}/libspectrum/reading.cpp
    ${CMAKE_CURRENT_LIST_DIR}/libspectrum/szx.cpp
    ${CMAKE_CURRENT_LIST_DIR}/libspectrum/unpacking.cpp)
  get_target_property(_zxconv_core_sources zxconv_core SOURCES)
  list(REMOVE_ITEM _zxconv_core_sources ${CMAKE_CURRENT_LIST_DIR}/no_libspectrum.cpp)
  set_target_properties(zxconv_core PROPERTIES SOURCES "${_zxconv_core_sources}")
else()
  target_compile_definitions(zxconv_core PUBLIC ZXCONV_HAVE_LIBSPECTRUM=0)
endif()
