// SPDX-License-Identifier: GPL-2.0-or-later
// An attributes-only picture (.atr): the 768 attribute bytes of a screen, 24 rows of 32, without
// its bitmap. Each cell is drawn as a fine checkerboard of its ink and paper, which the eye mixes:
// the bitmap is 01010101 (0x55) on even pixel lines and 10101010 (0xAA) on odd ones, so pixel
// (x, y) is ink where x + y is odd. Flash swaps ink and paper as on a screen; -i inverts the
// checkerboard.
#pragma once

#include "image/screen_image.h"

namespace zx {

inline constexpr size_t kAttributeScreenBytes = 768;

// The checkerboard bitmap byte of pixel line y.
constexpr uint8_t checkerboardByte(int y) { return (y & 1) ? 0xAA : 0x55; }

// Fills the 6144 bitmap bytes of a screen with the checkerboard.
void fillCheckerboard(uint8_t* bitmap);

class AttributeScreen : public ScreenImage {
public:
    explicit AttributeScreen(InputBytes input);
};

}  // namespace zx
