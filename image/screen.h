// SPDX-License-Identifier: GPL-2.0-or-later
// The Spectrum screen shared by every kind: where its bytes are, and the pixel rule that turns
// them into colours. This header is the definition; the drawing kit (image/drawing.h) draws by
// it, fast, and tests/screen_drawing_test.cpp checks it against the rule
// applied one pixel at a time.
//
// A screen (ScreenMemory) is 6912 bytes: 6144 bitmap bytes, then 768 attribute bytes in 24 rows
// of 32, one per 8 x 8 character cell.
//
// Normal layout (screen address order): image row y starts at bitmap offset
//   (y / 64) * 2048 + (y % 8) * 256 + ((y / 8) % 8) * 32     -- third, pixel line, character row
// Linear layout: image row y starts at 32 * y. In both, the attributes of row y start at
// 6144 + (y / 8) * 32.
//
// The pixel rule. A bitmap byte is 8 pixels, bit 7 leftmost; the attribute byte of its cell (or,
// in a multicolor picture, of its 8 x 1 strip) colours them:
//
//     bit    7       6       5  4  3     2  1  0
//         +-------+--------+----------+----------+
//         | flash | bright |  paper   |   ink    |
//         +-------+--------+----------+----------+
//
//   ink colour   = Palette16[ink + 8 * bright]
//   paper colour = Palette16[paper + 8 * bright]
//   flash set and flash phase 1: the two colours swap
//   bitmap bit 1: the ink colour; bitmap bit 0: the paper colour
//
// A colour number's bit 0 is blue, bit 1 red and bit 2 green, each channel at C0, or at FF when
// bright. Palette16 is the one table of these colours; every other colour table is made from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace zx {

inline constexpr size_t kScreenBytes = 6912;
inline constexpr size_t kBitmapBytes = 6144;
inline constexpr size_t kAttributeOffset = 6144;

// Colour number -> pixel 0x00RRGGBB.
inline constexpr std::array<uint32_t, 16> Palette16 = {
    0x000000, 0x0000C0, 0xC00000, 0xC000C0, 0x00C000, 0x00C0C0, 0xC0C000, 0xC0C0C0,
    0x000000, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF,
};

enum class Layout { normal, linear };

constexpr size_t rowOffset(int y, Layout layout) {
    return layout == Layout::linear
               ? size_t(32) * y
               : size_t(y / 64) * 2048 + size_t(y % 8) * 256 + size_t((y / 8) % 8) * 32;
}

// The two colours an attribute byte gives a bitmap byte, flash already applied.
struct InkPaper {
    uint32_t ink;
    uint32_t paper;
};

// The pixel rule for one attribute byte under one flash phase (only its bit 0 counts), in the
// sixteen colours `numbers` (a chosen palette's; Palette16 below).
constexpr InkPaper attributeColours(const std::array<uint32_t, 16>& numbers, uint8_t attribute,
                                    int flashPhase) {
    const int bright = (attribute & 0x40) ? 8 : 0;
    uint32_t ink = numbers[size_t((attribute & 7) + bright)];
    uint32_t paper = numbers[size_t(((attribute >> 3) & 7) + bright)];
    if ((attribute & 0x80) && (flashPhase & 1)) std::swap(ink, paper);
    return {ink, paper};
}

constexpr InkPaper attributeColours(uint8_t attribute, int flashPhase) {
    return attributeColours(Palette16, attribute, flashPhase);
}

// attributeColours for every attribute byte, looked up by flash phase bit 0, then the byte.
struct AttributeTable {
    std::array<InkPaper, 256> entry[2];
};

inline constexpr AttributeTable kAttributes = [] {
    AttributeTable table{};
    for (int phase = 0; phase < 2; ++phase) {
        for (int a = 0; a < 256; ++a) table.entry[phase][a] = attributeColours(uint8_t(a), phase);
    }
    return table;
}();

}  // namespace zx

