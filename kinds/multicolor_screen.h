// SPDX-License-Identifier: GPL-2.0-or-later
// A multicolor picture: one attribute byte per 8 x 1 strip instead of per 8 x 8 cell, 12288 bytes.
//   0-6143       bitmap in the linear layout: image row y in bytes 32y to 32y + 31
//   6144-12287   attributes, one per bitmap byte: bitmap byte k is coloured by byte 6144 + k
// Ink, paper, bright and flash mean what they mean on a screen, for the strip's 8 pixels only.
#pragma once

#include "image/drawing.h"
#include "image/screen.h"
#include "image/screen_image.h"

namespace zx {

inline constexpr size_t kMulticolorBytes = 12288;

// Draws the multicolor picture at `bytes` (12288 bytes) as 256 x 192 pixels of a picture of
// `picture`'s size, its top-left pixel at `origin` (image/drawing.h); `store` writes each pixel or
// blends into it.
template <class Store>
inline void drawMulticolorPicture(uint32_t* pixels, PictureSize picture, Origin origin,
                                  const uint8_t* bytes, int flashPhase, Store store,
                                  const ColourTables& tables = kClassicColours) {
    const uint8_t* attributes = bytes + kBitmapBytes;
    for (int y = 0; y < 192; ++y) {
        const size_t row = rowOffset(y, Layout::linear);
        drawRow(pixels + pixelIndex(picture, origin.x, origin.y + y), bytes + row, attributes + row,
                flashPhase, store, tables);
    }
}

// Draws two multicolor pictures at once, the second blended into the first by `store`: the same
// pixels as drawMulticolorPicture with writePixel for the first and then `store` for the second.
template <class Store>
inline void drawMulticolorPicturePair(uint32_t* pixels, PictureSize picture, Origin origin,
                                      const uint8_t* first, const uint8_t* second, int flashPhase,
                                      Store store, const ColourTables& tables = kClassicColours) {
    for (int y = 0; y < 192; ++y) {
        const size_t row = rowOffset(y, Layout::linear);
        drawRowPair(pixels + pixelIndex(picture, origin.x, origin.y + y), first + row,
                    first + kBitmapBytes + row, second + row, second + kBitmapBytes + row,
                    flashPhase, store, tables);
    }
}

class MulticolorScreen : public ScreenImage {
public:
    explicit MulticolorScreen(InputBytes input);
    void render() override;
};

}  // namespace zx
