// SPDX-License-Identifier: GPL-2.0-or-later
// Multicolour pictures of 8 x N attribute strips: a bitmap in screen address order, then one row
// of 32 attribute bytes for every N pixel lines, from the top.
//   .mlt   8 x 1   12288 bytes   bitmap 0-6143, attributes 6144-12287: line y's at 6144 + 32y
//   .ifl   8 x 2    9216 bytes   bitmap 0-6143, attributes 6144-9215:  line y's at 6144 + 32(y/2)
//   .mc4   8 x 4    7680 bytes   bitmap 0-6143, attributes 6144-7679:  line y's at 6144 + 32(y/4)
// Ink, paper, bright and flash mean what they mean on a screen, for the strip's 8 pixels only.
// (The classic .mc picture, MulticolorScreen, keeps its bitmap in the linear layout instead.)
#pragma once

#include "image/drawing.h"
#include "image/screen.h"
#include "image/screen_image.h"

namespace zx {

// The bytes of a picture of strips `lines` pixel lines high.
constexpr size_t stripPictureBytes(int lines) { return kBitmapBytes + size_t(32) * (192 / lines); }

// Draws a bitmap in screen address order coloured by strips of `lines` lines (`attributes`, a row
// of 32 per strip from the top) as 256 x 192 pixels of a picture of `picture`'s size, its
// top-left pixel at `origin`.
template <class Store>
inline void drawStrips(uint32_t* pixels, PictureSize picture, Origin origin, const uint8_t* bitmap,
                       const uint8_t* attributes, int lines, int flashPhase, Store store) {
    for (int y = 0; y < 192; ++y) {
        drawRow(pixels + pixelIndex(picture, origin.x, origin.y + y),
                bitmap + rowOffset(y, Layout::normal), attributes + size_t(y / lines) * 32,
                flashPhase, store);
    }
}

// The picture of strips `Lines` lines high.
template <int Lines>
class MulticolorStripScreen : public ScreenImage {
public:
    explicit MulticolorStripScreen(InputBytes input)
        : ScreenImage(input, stripPictureBytes(Lines)) {
        if (ok()) render();
    }
    void render() override;
};

using Multicolor8x1Screen = MulticolorStripScreen<1>;
using Multicolor8x2Screen = MulticolorStripScreen<2>;
using Multicolor8x4Screen = MulticolorStripScreen<4>;

}  // namespace zx
