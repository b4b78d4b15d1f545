// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/planes.h"

namespace zx {
namespace {

// Each row's words are made before any of its pixels is stored, so its loads all come before
// its stores. Built for each processor inside this file only: a function with clones is
// resolved through an ifunc symbol that GCC makes visible whatever the function's visibility,
// which would put it among libzxconv.so's exports.
ZX_DRAWING_CLONES void drawPlanes(uint32_t* pixels, PictureSize picture, Origin origin,
                                  const uint8_t* planes, Layout layout) {
    const uint8_t* red = planes;
    const uint8_t* green = planes + kPlaneBytes;
    const uint8_t* blue = planes + 2 * kPlaneBytes;
    for (int y = 0; y < 192; ++y) {
        const size_t at = rowOffset(y, layout);
        uint32_t channels[32];
        for (int c = 0; c < 32; ++c) {
            channels[c] = uint32_t(red[at + c]) << 16 | uint32_t(green[at + c]) << 8 | blue[at + c];
        }
        drawChannelRow(pixels + pixelIndex(picture, origin.x, origin.y + y), channels);
    }
}

}  // namespace

void renderPlanes(uint32_t* pixels, PictureSize picture, Origin origin, const uint8_t* planes,
                  Layout layout) {
    drawPlanes(pixels, picture, origin, planes, layout);
}

}  // namespace zx
