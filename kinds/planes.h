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

// Four pixels as one vector of the compiler's (GCC and Clang), and the same 16 bytes as bytes:
// a test of bytes is one SSE2 operation at this width, where at 32 bytes the baseline build
// would take it byte by byte.
using PixelLanes = uint32_t __attribute__((vector_size(16)));
using PixelBytes = uint8_t __attribute__((vector_size(16)));

// Pixel k's bit of each plane byte, in each channel byte of pixel k's word: 80 >> k in bytes 0-2,
// for pixels 0-3 and 4-7.
inline constexpr PixelLanes kPixelBits[2] = {
    {0x808080u, 0x808080u >> 1, 0x808080u >> 2, 0x808080u >> 3},
    {0x808080u >> 4, 0x808080u >> 5, 0x808080u >> 6, 0x808080u >> 7}};

// Draws one image row from its 32 plane byte positions, each given as the word 00 RR GG BB of its
// red, green and blue plane bytes. Each pixel's copy of a word keeps its own bit of each plane
// byte (kPixelBits); a test of bytes then makes each channel byte FF where its bit is set and 00
// where it is not, and byte 3 is cleared (where the test finds 00 equal to 00): an AND, a test
// and an AND for four pixels, single operations in SSE2 too, where the baseline has no shift by
// a lane's own count. For drawing functions built for each processor.
inline void drawChannelRow(uint32_t* out, const uint32_t* channels) {
    const PixelBytes low = reinterpret_cast<PixelBytes>(kPixelBits[0]);
    const PixelBytes high = reinterpret_cast<PixelBytes>(kPixelBits[1]);
    for (int c = 0; c < 32; ++c, out += 8) {
        const PixelBytes word = reinterpret_cast<PixelBytes>(PixelLanes{} + channels[c]);
        const PixelLanes first = reinterpret_cast<PixelLanes>((word & low) == low) & 0x00FFFFFFu;
        const PixelLanes second =
            reinterpret_cast<PixelLanes>((word & high) == high) & 0x00FFFFFFu;
        std::memcpy(out, &first, sizeof first);
        std::memcpy(out + 4, &second, sizeof second);
    }
}

}  // namespace zx
