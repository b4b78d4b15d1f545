// SPDX-License-Identifier: GPL-2.0-or-later
// The two-screen blend. A gigascreen shows two pictures at once; the eye sees, channel by
// channel, the mean of the two colours a pixel has. The first picture is written plainly, then
// each colour of the second is blended into the stored pixel: blue, green and red each become
// floor((stored + colour) / 2), summed in 9 bits so FF + FF stays FF. Byte 3 is left as it is.
#pragma once

#include <cstdint>

namespace zx {

// A store for drawRow/drawScreen. (a & b) + ((a ^ b) >> 1) is floor((a + b) / 2) without the
// carry out of the byte; masking bit 0 of each byte of a ^ b keeps one channel's low bit from
// sliding into the channel below.
inline constexpr auto blendPixel = [](uint32_t& pixel, uint32_t colour) {
    const uint32_t stored = pixel & 0x00FFFFFFu;
    const uint32_t added = colour & 0x00FFFFFFu;
    const uint32_t mean = (stored & added) + (((stored ^ added) & 0x00FEFEFEu) >> 1);
    pixel = (pixel & 0xFF000000u) | mean;
};

// The same blend where both colours are palette colours, whose byte 3 is zero: nothing needs
// keeping or clearing there, so the mean is the whole result.
inline constexpr auto blendPaletteColour = [](uint32_t& pixel, uint32_t colour) {
    pixel = (pixel & colour) + (((pixel ^ colour) & 0x00FEFEFEu) >> 1);
};

}  // namespace zx
