# SPDX-License-Identifier: GPL-2.0-or-later
# The two steps every build that links the libraries from their Debian sources takes (the main
# build, cmake/thirdparty.cmake, and the page's, web/CMakeLists.txt):
#
#   zxconv_thirdparty_build(<toolchain> <folder>)   scripts/thirdparty.sh at configure time:
#                                                   <folder>/<toolchain>/{include,lib}, built once
#   zxconv_linked_libspectrum(<target>)             the table libspectrum's loader finds the
#                                                   linked functions in, for <target>'s sources
get_filename_component(ZXCONV_THIRDPARTY_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(zxconv_thirdparty_build toolchain folder)
  message(STATUS "zxconv: libraries from their Debian sources in ${folder}/${toolchain}")
  # z80ex's Z80 is compiled through a file of ours: a change to it builds the archive again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${ZXCONV_THIRDPARTY_ROOT}/machine/z80ex_lean.c)
  # The script builds only what is missing: a second configure costs nothing.
  execute_process(
    COMMAND bash ${ZXCONV_THIRDPARTY_ROOT}/scripts/thirdparty.sh ${toolchain} ${folder}/${toolchain}
      ${folder}/sources
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "scripts/thirdparty.sh could not build the libraries from their Debian "
      "sources (it needs deb.debian.org and dpkg-dev); configure with "
      "-DZXCONV_SYSTEM_LIBRARIES=ON to link the system's libraries instead")
  endif()
endfunction()

function(zxconv_linked_libspectrum target)
  # Every name the loader looks up (a quoted libspectrum_*, LIBSPECTRUM_* or BZ2_* name in the
  # folder's sources), paired with its address.
  file(GLOB loaders CONFIGURE_DEPENDS ${ZXCONV_THIRDPARTY_ROOT}/containers/libspectrum/*.cpp)
  # A name added to the loader is in the table at the next build.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${loaders})
  set(names "")
  foreach(loader IN LISTS loaders)
    file(STRINGS ${loader} lines REGEX "\"(libspectrum_|LIBSPECTRUM_|BZ2_)[A-Za-z0-9_]+\"")
    foreach(line IN LISTS lines)
      string(REGEX MATCHALL "\"(libspectrum_|LIBSPECTRUM_|BZ2_)[A-Za-z0-9_]+\"" found "${line}")
      list(APPEND names ${found})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  set(rows "")
  foreach(name IN LISTS names)
    string(REPLACE "\"" "" bare "${name}")
    string(APPEND rows "    {${name}, linkedAddress(&::${bare})},\n")
  endforeach()
  set(header ${CMAKE_BINARY_DIR}/thirdparty-linked/linked_libspectrum.h)
  file(CONFIGURE OUTPUT ${header} @ONLY CONTENT [[
// SPDX-License-Identifier: GPL-2.0-or-later
// Made by cmake/thirdparty.cmake. libspectrum and libbz2 are linked in (static archives built
// from their Debian sources): the loader's dlopen gives this table for the library's own name,
// and dlsym finds each name the loader asks for in it. Another file named (ZXCONV_LIBSPECTRUM)
// cannot be loaded by a build that loads nothing.
#pragma once

#include <bzlib.h>
#include <libspectrum.h>

#include <cstring>
#include <type_traits>

#ifndef RTLD_LAZY
#define RTLD_LAZY 1
#endif
#ifndef RTLD_LOCAL
#define RTLD_LOCAL 0
#endif

namespace zx {
namespace {

// A function's address, or a constant's (the capability numbers), as dlsym gives them.
template <class T>
void* linkedAddress(T* symbol) {
    if constexpr (std::is_function_v<T>) {
        return reinterpret_cast<void*>(symbol);
    } else {
        return const_cast<std::remove_const_t<T>*>(symbol);
    }
}

struct LinkedSymbol {
    const char* name;
    void* address;
};

const LinkedSymbol kLinkedSymbols[] = {
@rows@};

const char* linkedError = nullptr;

void* dlopen(const char* file, int) {
    if (std::strcmp(file, ZXCONV_LIBSPECTRUM_SONAME) == 0) return const_cast<LinkedSymbol*>(kLinkedSymbols);
    linkedError = "libspectrum is linked in: no other file is loaded";
    return nullptr;
}

void* dlsym(void*, const char* name) {
    for (const LinkedSymbol& symbol : kLinkedSymbols) {
        if (std::strcmp(symbol.name, name) == 0) return symbol.address;
    }
    return nullptr;
}

int dlclose(void*) { return 0; }

const char* dlerror() {
    const char* error = linkedError;
    linkedError = nullptr;
    return error;
}

}  // namespace
}  // namespace zx
]])
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/thirdparty-linked)
  target_compile_definitions(${target} PUBLIC $<BUILD_INTERFACE:ZXCONV_LIBSPECTRUM_LINKED=1>)
endfunction()
