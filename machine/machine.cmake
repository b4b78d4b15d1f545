# SPDX-License-Identifier: GPL-2.0-or-later
# Tapes loaded as the machine does (machine/): a Z80 emulated by z80ex (Debian: libz80ex-dev,
# linked from its static archive), the tape played by libspectrum (so only with
# ZXCONV_LIBSPECTRUM), and a 48K ROM built into the library from ZXCONV_ROM_FILE (Debian:
# opense-basic). Without them (ZXCONV_Z80EX=OFF) no_machine.cpp stands in and a load is "not
# built in". The page's build (web/CMakeLists.txt) includes this file too, for its own core
# (ZXCONV_MACHINE_TARGET) and its own z80ex archive (ZXCONV_Z80EX_INCLUDE, _LIBRARY given).
if(NOT DEFINED ZXCONV_MACHINE_TARGET)
  set(ZXCONV_MACHINE_TARGET zxconv_core)
endif()
find_path(ZXCONV_Z80EX_INCLUDE z80ex/z80ex.h)
find_library(ZXCONV_Z80EX_LIBRARY NAMES libz80ex.a z80ex)
set(ZXCONV_ROM_FILE "/usr/share/spectrum-roms/opense.rom" CACHE FILEPATH
  "The 48K ROM (16384 bytes) built into the library for loading tapes")
if(ZXCONV_Z80EX_INCLUDE AND ZXCONV_Z80EX_LIBRARY AND EXISTS "${ZXCONV_ROM_FILE}" AND ZXCONV_LIBSPECTRUM)
  set(ZXCONV_Z80EX_DEFAULT ON)
else()
  set(ZXCONV_Z80EX_DEFAULT OFF)
endif()
option(ZXCONV_Z80EX "Load tapes as the machine does (z80ex, libspectrum and a built-in 48K ROM)"
  ${ZXCONV_Z80EX_DEFAULT})

set(_zxconv_machine ${CMAKE_CURRENT_LIST_DIR})
if(ZXCONV_Z80EX)
  if(NOT ZXCONV_Z80EX_INCLUDE OR NOT ZXCONV_Z80EX_LIBRARY)
    message(FATAL_ERROR "ZXCONV_Z80EX is on but z80ex was not found (Debian: libz80ex-dev)")
  endif()
  if(NOT ZXCONV_LIBSPECTRUM)
    message(FATAL_ERROR "ZXCONV_Z80EX needs ZXCONV_LIBSPECTRUM: libspectrum plays the tape")
  endif()
  file(SIZE "${ZXCONV_ROM_FILE}" _zxconv_rom_size)
  if(NOT _zxconv_rom_size EQUAL 16384)
    message(FATAL_ERROR "ZXCONV_ROM_FILE ${ZXCONV_ROM_FILE} is not a 48K ROM (16384 bytes)")
  endif()
  # The ROM's bytes as a C++ array, written again whenever the file changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZXCONV_ROM_FILE}")
  file(READ "${ZXCONV_ROM_FILE}" _zxconv_rom_hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _zxconv_rom_bytes "${_zxconv_rom_hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" _zxconv_rom_bytes "${_zxconv_rom_bytes}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/machine/rom48.cpp CONTENT
"// SPDX-License-Identifier: GPL-2.0-or-later
// Written by machine/machine.cmake from @ZXCONV_ROM_FILE@.
#include \"machine/rom48.h\"

namespace zx {
namespace {
const uint8_t kRom[16384] = {
@_zxconv_rom_bytes@};
}  // namespace

std::span<const uint8_t> builtInRom() { return kRom; }

}  // namespace zx
" @ONLY)
  target_sources(${ZXCONV_MACHINE_TARGET} PRIVATE ${_zxconv_machine}/tape_deck.cpp
    ${_zxconv_machine}/spectrum48.cpp ${_zxconv_machine}/tape_load.cpp
    ${CMAKE_BINARY_DIR}/machine/rom48.cpp)
  target_include_directories(${ZXCONV_MACHINE_TARGET} SYSTEM PRIVATE ${ZXCONV_Z80EX_INCLUDE})
  target_link_libraries(${ZXCONV_MACHINE_TARGET} PRIVATE ${ZXCONV_Z80EX_LIBRARY})
  target_compile_definitions(${ZXCONV_MACHINE_TARGET} PUBLIC ZXCONV_HAVE_Z80EX=1)
else()
  target_sources(${ZXCONV_MACHINE_TARGET} PRIVATE ${_zxconv_machine}/no_machine.cpp)
  target_compile_definitions(${ZXCONV_MACHINE_TARGET} PUBLIC ZXCONV_HAVE_Z80EX=0)
endif()
