// SPDX-License-Identifier: GPL-2.0-or-later
// The 48K ROM built into the library: OpenSE BASIC (Debian's opense-basic, GPL-2.0-or-later),
// its 16384 bytes taken from the file ZXCONV_ROM_FILE when the library is built (machine.cmake).
#pragma once

#include <cstdint>
#include <span>

namespace zx {

std::span<const uint8_t> builtInRom();

}  // namespace zx
