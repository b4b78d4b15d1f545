// SPDX-License-Identifier: GPL-2.0-or-later
// A big font set (.chx): up to 256 characters of up to 4 x 4 cells each.
//   0-4     "CHX" 0 0
//   5-516   for each character code 0-255, the offset of its character (little-endian); 0: none
//   at a character's offset: 1 if it is transparent (no attributes) or 0, its width in cells, its
//           height in cells, then its cells left to right, then down: 8 bitmap bytes, then the
//           attribute unless it is transparent
// Drawn as a sheet of 16 x 16 places, code c at place (c % 16, c / 16), each place as wide as the
// widest character and as high as the highest (at most 4 cells each way: a larger character is
// cut to its first 4 x 4 cells). A transparent character is black ink on white paper; what a
// place has no character for is a checkerboard of the two, pixel (x, y) ink where x + y is even.
// A character that is not whole within the input buffer, or has no cells, counts as none.
// -i inverts the characters' bitmaps.
#pragma once

#include <array>

#include "image/screen_image.h"

namespace zx {

class BigFontSheet : public ScreenImage {
public:
    struct Character {
        uint16_t cells = 0;  // offset of its first cell; 0: none
        uint8_t columns = 0, rows = 0, cellBytes = 0;
    };
    struct Layout {
        std::array<Character, 256> characters;
        int placeColumns = 1, placeRows = 1;
        size_t bytes = 517;  // up to the end of the last character
        PictureSize picture() const { return {128 * placeColumns, 128 * placeRows}; }
    };
    static Layout layoutOf(InputBytes input);

    explicit BigFontSheet(InputBytes input);
    void toggleFlash() override;  // a font has no flashing cells: nothing, 0
    void render() override;
    void invert() override;

private:
    BigFontSheet(InputBytes input, const Layout& layout);
    Layout layout_;
};

}  // namespace zx
