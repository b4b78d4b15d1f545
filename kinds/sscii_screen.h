// SPDX-License-Identifier: GPL-2.0-or-later
// A ZX_SSCII picture (.zxs, 2452 bytes): a screen of characters from a font of its own.
//   0-7        "ZX_SSCII"; 8-11 the file's length, 2452 (94 09 00 00)
//   12-907     the font: 112 characters of 8 bitmap bytes, pixel line 0 first
//   908-1675   the character of each cell, column by column: cell (column c, row r) at
//              908 + 24c + r
//   1676-2451  the attribute of each cell, in the same order
// A character number past 111 is drawn empty, all paper. Drawn as a screen, with its flash; -i
// inverts the bitmap.
#pragma once

#include "image/screen_image.h"

namespace zx {

inline constexpr size_t kSsciiBytes = 2452;

class SsciiScreen : public ScreenImage {
public:
    explicit SsciiScreen(InputBytes input);
};

}  // namespace zx
