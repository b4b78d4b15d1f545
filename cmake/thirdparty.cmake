# SPDX-License-Identifier: GPL-2.0-or-later
# The libraries zxconv links — libdeflate (PNG), giflib (GIF), zlib and libbz2 (compressed files),
# libspectrum (tapes and snapshots, with its own small GLib replacement, no libgcrypt, no audio
# libraries) and z80ex (the Z80) — as static archives built from their Debian sources by
# scripts/thirdparty.sh, once per build folder, for the toolchain of the build:
#
#   <ZXCONV_THIRDPARTY_DIR>/sources/            the Debian source packages, unpacked
#   <ZXCONV_THIRDPARTY_DIR>/<toolchain>/include  headers      (toolchain: native, mingw, emscripten)
#   <ZXCONV_THIRDPARTY_DIR>/<toolchain>/lib      lib*.a
#
# The prefix is searched first, so the writers' and containers' own lookups find these archives.
# libspectrum and libbz2 are then linked in, not loaded at run time: the loader's dlopen and
# dlsym find their functions in a table made here from the names the loader asks for
# (linked_libspectrum.h). On Linux the executable is then linked fully statically: it maps no
# shared object at start, which is most of a plain screen's whole run.
#
#   ZXCONV_SYSTEM_LIBRARIES=ON   the system's libraries instead (Debian packages: the static
#                                archives of libdeflate, giflib and zlib, libspectrum.so loaded
#                                when a tape or snapshot is first read): the Debian package's
#                                build, and the sanitizer and fuzzing builds
#   ZXCONV_THIRDPARTY_DIR        where the archives are built (default <build>/thirdparty; several
#                                build folders may share one)
if(ZXCONV_SANITIZE OR ZXCONV_FUZZ)
  set(ZXCONV_SYSTEM_LIBRARIES_DEFAULT ON)
else()
  set(ZXCONV_SYSTEM_LIBRARIES_DEFAULT OFF)
endif()
option(ZXCONV_SYSTEM_LIBRARIES
  "Link the system's libraries (libspectrum loaded at run time) instead of static archives built from their Debian sources"
  ${ZXCONV_SYSTEM_LIBRARIES_DEFAULT})
set(ZXCONV_THIRDPARTY_DIR ${CMAKE_BINARY_DIR}/thirdparty CACHE PATH
  "Where scripts/thirdparty.sh builds the static archives")
set(ZXCONV_THIRDPARTY OFF)
include(${CMAKE_CURRENT_LIST_DIR}/thirdparty_build.cmake)

if(NOT ZXCONV_SYSTEM_LIBRARIES)
  if(EMSCRIPTEN)
    set(ZXCONV_THIRDPARTY_TOOLCHAIN emscripten)
  elseif(MINGW)
    set(ZXCONV_THIRDPARTY_TOOLCHAIN mingw)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    set(ZXCONV_THIRDPARTY_TOOLCHAIN native)
  else()
    message(FATAL_ERROR "scripts/thirdparty.sh builds for Linux, MinGW and Emscripten only: "
      "configure with -DZXCONV_SYSTEM_LIBRARIES=ON")
  endif()
  set(ZXCONV_THIRDPARTY_PREFIX ${ZXCONV_THIRDPARTY_DIR}/${ZXCONV_THIRDPARTY_TOOLCHAIN})
  zxconv_thirdparty_build(${ZXCONV_THIRDPARTY_TOOLCHAIN} ${ZXCONV_THIRDPARTY_DIR})
  set(ZXCONV_THIRDPARTY ON)
  list(PREPEND CMAKE_PREFIX_PATH ${ZXCONV_THIRDPARTY_PREFIX})
  if(CMAKE_CROSSCOMPILING)
    list(PREPEND CMAKE_FIND_ROOT_PATH ${ZXCONV_THIRDPARTY_PREFIX})
  endif()
  # The containers' lookups, answered before they ask: these headers (libspectrum.h needs no
  # gcrypt.h here), and tapes and snapshots in every build, the MinGW one included.
  set(_p ${ZXCONV_THIRDPARTY_PREFIX})
  set(ZXCONV_LIBSPECTRUM_INCLUDE ${_p}/include CACHE PATH "libspectrum.h's folder" FORCE)
  set(ZXCONV_GCRYPT_INCLUDE ${_p}/include CACHE PATH "gcrypt.h's folder (none needed)" FORCE)
  set(ZXCONV_ZLIB_INCLUDE ${_p}/include CACHE PATH "zlib.h's folder" FORCE)
  set(ZXCONV_ZLIB_LIBRARY ${_p}/lib/libz.a CACHE FILEPATH "zlib" FORCE)
  set(ZXCONV_BZIP2_INCLUDE ${_p}/include CACHE PATH "bzlib.h's folder" FORCE)
  set(ZXCONV_DEFLATE_INCLUDE_DIR ${_p}/include CACHE PATH "libdeflate.h's folder" FORCE)
  set(ZXCONV_DEFLATE_LIBRARY ${_p}/lib/libdeflate.a CACHE FILEPATH "libdeflate" FORCE)
  set(ZXCONV_GIF_INCLUDE_DIR ${_p}/include CACHE PATH "gif_lib.h's folder" FORCE)
  set(ZXCONV_GIF_LIBRARY ${_p}/lib/libgif.a CACHE FILEPATH "giflib" FORCE)
  set(BZIP2_INCLUDE_DIR ${_p}/include CACHE PATH "bzlib.h's folder" FORCE)
  set(BZIP2_LIBRARY_RELEASE ${_p}/lib/libbz2.a CACHE FILEPATH "libbz2" FORCE)
  set(ZXCONV_LIBSPECTRUM_LIBRARY ${_p}/lib/libspectrum.a)
  set(ZXCONV_BZIP2_LIBRARY ${_p}/lib/libbz2.a)
  set(ZXCONV_Z80EX_INCLUDE ${_p}/include CACHE PATH "z80ex/z80ex.h's folder" FORCE)
  set(ZXCONV_Z80EX_LIBRARY ${_p}/lib/libz80ex.a CACHE FILEPATH "z80ex" FORCE)
  if(NOT DEFINED CACHE{ZXCONV_LIBSPECTRUM})
    set(ZXCONV_LIBSPECTRUM ON CACHE BOOL "Read tapes and snapshots through libspectrum")
  endif()
else()
  # Turned on in a folder configured without it: the lookups answered above are asked again.
  foreach(found ZXCONV_LIBSPECTRUM_INCLUDE ZXCONV_GCRYPT_INCLUDE ZXCONV_ZLIB_INCLUDE
      ZXCONV_ZLIB_LIBRARY ZXCONV_BZIP2_INCLUDE ZXCONV_DEFLATE_INCLUDE_DIR ZXCONV_DEFLATE_LIBRARY
      ZXCONV_GIF_INCLUDE_DIR ZXCONV_GIF_LIBRARY BZIP2_INCLUDE_DIR BZIP2_LIBRARY_RELEASE
      ZXCONV_Z80EX_INCLUDE ZXCONV_Z80EX_LIBRARY)
    string(FIND "${${found}}" "${ZXCONV_THIRDPARTY_DIR}/" at)
    if(at EQUAL 0)
      unset(${found} CACHE)
    endif()
  endforeach()
endif()

# After the containers' folder: libspectrum and libbz2 linked into the core, the table its loader
# looks them up in, and the executable linked statically.
function(zxconv_thirdparty_link)
  if(NOT ZXCONV_THIRDPARTY)
    return()
  endif()
  # The archives' headers are the build's own: an installed zxconv finds the system's.
  foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES)
    get_target_property(folders zxconv_core ${property})
    if(NOT folders)
      continue()
    endif()
    set(kept "")
    foreach(folder IN LISTS folders)
      if(folder STREQUAL "${ZXCONV_THIRDPARTY_PREFIX}/include")
        list(APPEND kept "$<BUILD_INTERFACE:${folder}>")
      else()
        list(APPEND kept "${folder}")
      endif()
    endforeach()
    set_target_properties(zxconv_core PROPERTIES ${property} "${kept}")
  endforeach()
  if(NOT ZXCONV_LIBSPECTRUM)
    return()
  endif()
  zxconv_linked_libspectrum(zxconv_core)
  target_link_libraries(zxconv_core PUBLIC ${ZXCONV_LIBSPECTRUM_LIBRARY} ${ZXCONV_BZIP2_LIBRARY}
    ${ZXCONV_ZLIB_LIBRARY})
  # Nothing to load at start: no dynamic loader, no shared C library to map and relocate.
  if(ZXCONV_THIRDPARTY_TOOLCHAIN STREQUAL "native" AND NOT ZXCONV_SANITIZE AND NOT ZXCONV_FUZZ)
    target_link_options(zxconv PRIVATE -static)
    # The same program on the shared C library, for valgrind's memory check: memcheck follows
    # allocations by replacing malloc in a shared object, which a static program has none of.
    add_executable(zxconv_dynamic app/main.cpp)
    target_link_libraries(zxconv_dynamic PRIVATE zxconv_app)
    target_link_options(zxconv_dynamic PRIVATE -static-libstdc++ -static-libgcc)
    set_target_properties(zxconv_dynamic PROPERTIES OUTPUT_NAME zxconv-dynamic)
    # The start-up the build is for: the executable names no shared object at all.
    find_program(ZXCONV_READELF readelf)
    if(ZXCONV_BUILD_TESTS AND ZXCONV_READELF)
      add_test(NAME executable_loads_no_shared_object
        COMMAND ${ZXCONV_READELF} --dynamic $<TARGET_FILE:zxconv>)
      set_tests_properties(executable_loads_no_shared_object PROPERTIES
        FAIL_REGULAR_EXPRESSION "NEEDED|INTERP")
    endif()
  endif()
endfunction()
