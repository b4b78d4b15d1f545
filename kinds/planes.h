// SPDX-License-Identifier: GPL-2.0-or-later
// Three 6144-byte bit planes drawn as the red, green and blue channels of the image: a set bit
// turns its channel fully on (FF), so the picture has the eight colours black, blue, red,
// magenta, green, cyan, yellow and white. Plane 0 (bytes 0-6143) is red, plane 1 green, plane 2
// blue; each is a bitmap in the normal or the linear layout, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>
#include <cstring>

#include "image/drawing.h"
#include "image/screen.h"

namespace zx {

inline constexpr size_t kPlaneBytes = 6144;
inline constexpr size_t kPlanesBytes = 3 * kPlaneBytes;

// Draws the three planes at `planes` as 256 x 192 pixels of a picture of `picture`'s size, their
// top-left pixel at `origin` (image/drawing.h). Not inlined into its callers, it takes the size
// when it runs; the stride is used once a row.
void renderPlanes(uint32_t* pixels, PictureSize picture, Origin origin, const uint8_t* planes,
                  Layout layout);

// Eight pixels as one vector of the compiler's (GCC and Clang): one AVX2 operation, or two of
// SSE2, per step.
using PixelLanes = uint32_t __attribute__((vector_size(32)));

// Draws one image row from its 32 plane byte positions, each given as the word 00 RR GG BB of its
// red, green and blue plane bytes. Pixel k's copy of a word is shifted left by k, which brings
// pixel k's bit of each plane to the top bit of its channel byte; the top bits kept, each byte
// becomes FF where its bit is set and 00 where it is not. For drawing functions built for each
// processor.
inline void drawChannelRow(uint32_t* out, const uint32_t* channels) {
    constexpr PixelLanes shifts = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int c = 0; c < 32; ++c, out += 8) {
        const PixelLanes tops = (PixelLanes{} + channels[c]) << shifts & 0x808080u;
        const PixelLanes colour = (tops - (tops >> 7)) | tops;  // 80 -> FF in each byte
        std::memcpy(out, &colour, sizeof colour);
    }
}

}  // namespace zx
