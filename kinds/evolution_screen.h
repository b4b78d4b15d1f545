// SPDX-License-Identifier: GPL-2.0-or-later
// A ZX Evolution picture (.sxg, Speccy eXtended Graphics): colour indices at 4 or 8 bits and
// their palette, after a header (words little-endian):
//     0-3     7F "SXG"
//     4       version         5   background colour     6   packing (0: none)
//     7       format: 1 = 16 colours (4 bits a pixel), 2 = 256 colours (8 bits)
//     8-9     width           10-11   height
//     12-13   palette offset P: the palette starts at 14 + P
//     14-15   pixels offset Q: the indices start at 16 + Q, rows from the top
// The palette runs from 14 + P to 16 + Q, two bytes an entry (at most 256):
//     bit 15 = 0:  0 R R R R R G G G G G B B B B B, each level 0 to 24 of 255 (level * 255 / 24)
//     bit 15 = 1:  1 R R R R R G G G G G B B B B B, each level 0 to 31, shifted left by 3
// At 4 bits a byte holds two pixels, the left one in its high nibble.
// A picture is drawn at its header's size, at most 1024 x 1024 (at least 1 x 1; the width even at
// 4 bits), the indices past the file's end 0, an entry whose level passes 24 black.
#pragma once

#include <span>

#include "kinds/indexed_screen.h"

namespace zx {

inline constexpr size_t kEvolutionMostBytes = size_t{1} << 21;

class EvolutionScreen : public IndexedScreen {
public:
    explicit EvolutionScreen(std::span<const uint8_t> file);
};

}  // namespace zx
