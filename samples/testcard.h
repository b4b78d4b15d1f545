// SPDX-License-Identifier: GPL-2.0-or-later
// The project's test card, a 6912-byte screen that shows at a glance whether a converter gets the
// screen right: all 16 colours as bars (paper colour = column / 2, bright in the right half), a
// frame and a diagonal that a flipped, shifted or mis-interleaved picture breaks, one to three
// solid blocks at the top right of each screen third (so a swapped third shows), stripes in the
// middle third, and flashing checkerboard cells in the bottom six character rows.
#pragma once

#include <array>
#include <cstdint>

#include "image/screen.h"

namespace zx {

inline std::array<uint8_t, kScreenBytes> makeTestCard() {
    std::array<uint8_t, kScreenBytes> screen{};
    const auto setPixel = [&](int x, int y) {
        screen[rowOffset(y, Layout::normal) + x / 8] |= uint8_t(0x80 >> (x % 8));
    };
    for (int y = 0; y < 192; ++y) {
        uint8_t* row = screen.data() + rowOffset(y, Layout::normal);
        for (int c = 0; c < 32; ++c) {
            if (y >= 64 && y < 128) row[c] = 0xF0;                       // stripes
            if (y >= 144) row[c] = (y % 2) ? 0x55 : 0xAA;                // checkerboard
            const int third = y / 64;
            if (y % 64 < 8 && c >= 29 - third && c < 30) row[c] = 0xFF;  // third markers
        }
        setPixel(0, y);
        setPixel(255, y);
        setPixel(y * 255 / 191, y);  // diagonal, top left to bottom right
    }
    for (int x = 0; x < 256; ++x) {
        setPixel(x, 0);
        setPixel(x, 191);
    }
    for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < 32; ++c) {
            const int colour = c / 2;  // 0..15
            const int paper = colour & 7;
            uint8_t attribute = uint8_t((colour & 8 ? 0x40 : 0) | paper << 3 | (7 - paper));
            if (r >= 18) attribute |= 0x80;
            screen[kAttributeOffset + size_t(r) * 32 + c] = attribute;
        }
    }
    return screen;
}

}  // namespace zx
