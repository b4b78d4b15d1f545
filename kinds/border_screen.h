// SPDX-License-Identifier: GPL-2.0-or-later
// Border screens: a picture with the border that was shown around it, drawn as 384 x 304 pixels,
// the picture at (64, 64):
//
//     +--------------------------------------+
//     |            64 rows of border         |
//     |  64   +----------------------+  64   |
//     |       |  picture, 256 x 192  |       |
//     |       +----------------------+       |
//     |            48 rows of border         |
//     +--------------------------------------+
//
//   .bsc   11136 bytes   a screen (0-6911), then its border (6912-11135)
//   .bmc4  11904 bytes   a multicolour 8 x 4 picture: bitmap 0-6143 in screen address order,
//                        attributes of the upper four lines of each character row 6144-6911, of
//                        the lower four 6912-7679; then its border (7680-11903)
// The border, 4224 bytes, from the top row down, left to right, skipping the picture: each byte
// two spans of 8 pixels, bits 0-2 the left one's colour, bits 3-5 the right one's; 24 bytes a row
// above and below the picture, 8 a row beside it (4 left of it, 4 right). Border colours are never
// bright. -i inverts the picture's bitmap.
#pragma once

#include "image/drawing.h"
#include "image/screen_image.h"

namespace zx {

inline constexpr PictureSize kBorderPicture{384, 304};
inline constexpr Origin kBorderOrigin{64, 64};
inline constexpr size_t kBorderScreenBytes = 11136;
inline constexpr size_t kBorderMulticolorBytes = 11904;

// Whether pixel (x, y) of a border picture is the picture's, not the border's.
constexpr bool insidePicture(int x, int y) {
    return x >= kBorderOrigin.x && x < kBorderOrigin.x + 256 && y >= kBorderOrigin.y &&
           y < kBorderOrigin.y + 192;
}

// Draws the 4224-byte border at `border` around the picture.
void drawSpanBorder(uint32_t* pixels, const uint8_t* border);

class BorderScreen : public ScreenImage {
public:
    explicit BorderScreen(InputBytes input);
    void render() override;
};

class BorderMulticolorScreen : public ScreenImage {
public:
    explicit BorderMulticolorScreen(InputBytes input);
    void render() override;
};

}  // namespace zx
