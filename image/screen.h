// Spectrum screen conventions shared by every kind.
//
// A screen (ScreenMemory) is 6912 bytes: 6144 bitmap bytes, then 768 attribute bytes in 24 rows
// of 32. A bitmap byte is 8 pixels, bit 7 leftmost; 1 is ink, 0 is paper. An attribute byte holds
// ink in bits 0-2, paper in bits 3-5, bright in bit 6 (adds 8 to the colour number) and flash in
// bit 7 (swaps ink and paper while the flash phase is 1). Colour-number bit 0 is blue, bit 1
// red, bit 2 green; levels are 00, C0 and FF (bright).
//
// Normal layout (screen address order): image row y starts at bitmap offset
//   (y / 64) * 2048 + (y % 8) * 256 + ((y / 8) % 8) * 32     -- third, pixel line, character row
// Linear layout: image row y starts at 32 * y. In both, the attributes of row y start at
// 6144 + (y / 8) * 32.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zx {

inline constexpr size_t kScreenBytes = 6912;
inline constexpr size_t kBitmapBytes = 6144;
inline constexpr size_t kAttributeOffset = 6144;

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

struct AttributeTable {
    std::array<InkPaper, 256> entry[2];  // by flash phase bit 0, then attribute byte
};

inline constexpr AttributeTable kAttributes = [] {
    AttributeTable table{};
    for (int phase = 0; phase < 2; ++phase) {
        for (int a = 0; a < 256; ++a) {
            const int bright = (a & 0x40) ? 8 : 0;
            uint32_t ink = Palette16[(a & 7) + bright];
            uint32_t paper = Palette16[((a >> 3) & 7) + bright];
            if ((a & 0x80) && phase) std::swap(ink, paper);
            table.entry[phase][a] = {ink, paper};
        }
    }
    return table;
}();

// Draws one bitmap byte as 8 pixels, bit 7 first. `store(pixel, colour)` either writes the
// colour or blends it into what the pixel holds.
template <class Store>
inline void drawByte(uint32_t* out, uint8_t bits, InkPaper colours, Store store) {
    const uint32_t difference = colours.ink ^ colours.paper;
    for (int bit = 0; bit < 8; ++bit) {
        const uint32_t mask = 0u - ((bits >> (7 - bit)) & 1u);
        store(out[bit], colours.paper ^ (difference & mask));
    }
}

// Draws 32 bitmap bytes with their 32 attribute bytes as one row of 256 pixels.
template <class Store>
inline void drawRow(uint32_t* out, const uint8_t* bitmap, const uint8_t* attributes,
                    int flashPhase, Store store) {
    const std::array<InkPaper, 256>& colours = kAttributes.entry[flashPhase & 1];
    for (int c = 0; c < 32; ++c) drawByte(out + 8 * c, bitmap[c], colours[attributes[c]], store);
}

inline constexpr auto writePixel = [](uint32_t& pixel, uint32_t colour) { pixel = colour; };

// Draws a 6912-byte screen into a 256 x 192 bottom-up pixel buffer.
template <class Store>
inline void drawScreen(uint32_t* pixels, const uint8_t* screen, int flashPhase, Layout layout,
                       Store store) {
    for (int y = 0; y < 192; ++y) {
        drawRow(pixels + size_t(191 - y) * 256, screen + rowOffset(y, layout),
                screen + kAttributeOffset + size_t(y / 8) * 32, flashPhase, store);
    }
}

}  // namespace zx
