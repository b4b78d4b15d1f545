// SPDX-License-Identifier: GPL-2.0-or-later
// The drawing kit: the pixel rule of image/screen.h made fast. Every function here gives the
// pixels that rule gives (tests/screen_drawing_test.cpp checks them against it, pixel by pixel);
// what is added is only the way they are computed.
//
// How a drawing is built for each processor. The helpers below are inline and branch-free over
// the eight pixels of a bitmap byte, so that the compiler turns each byte into vector operations.
// A kind draws from one plain function of its own .cpp file, marked ZX_DRAWING_CLONES:
//
//     ZX_DRAWING_CLONES void drawNormal(uint32_t* pixels, const uint8_t* screen, int phase) {
//         drawScreen(pixels, kScreenPicture, {}, screen, phase, Layout::normal, writePixel);
//     }
//
// On x86-64 Linux with GCC or Clang the mark builds that function twice, for AVX2 and for the
// x86-64 baseline, with the helpers inlined into each, and the program picks the one the processor
// can run when it loads: eight 32-bit pixels make one AVX2 operation, or two of SSE2. Elsewhere
// the function is built once, as it is. Building with -DZX_DRAWING_CLONES= builds the baseline
// only, so that its pixels are checked too. The helpers themselves carry no mark: a helper called
// from outside a marked function is built once, for the baseline.
//
// Where a drawing goes. A screen is drawn into a W x H picture of any size
// (image/screen_image.h), its top-left pixel at an origin (x, y) counted from the picture's
// top-left, so that a 256 x 192 screen can stand inside a larger frame; it must lie wholly inside
// the picture. Rows are stored bottom-up, W pixels apart (the row stride): the screen's top row
// is storage row H - 1 - y, and going down the picture is going W pixels down in storage.
//
//     picture, W x H                          storage
//     +-----------------------------+         row H - 1 - y        the screen's row 0
//     |  (x, y)                     |         row H - 1 - y - 1    the screen's row 1
//     |     +--------------+        |         ...
//     |     | screen       |        |         row H - 1 - y - 191  the screen's row 191
//     |     | 256 x 192    |        |
//     |     +--------------+        |         each starting at pixel x of its row
//     +-----------------------------+
//
// A kind passes its picture's size and the origin as constants (kScreenPicture and (0, 0) for a
// Spectrum screen's own picture): inlined into the kind's drawing function, the stride is then a
// constant too, and the drawing the same code as one written for that width alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "image/screen.h"
#include "image/screen_image.h"

#ifndef ZX_DRAWING_CLONES
#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
#define ZX_DRAWING_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZX_DRAWING_CLONES
#endif
#endif

namespace zx {

// Where a drawing's top-left pixel goes, counted from the picture's top-left.
struct Origin {
    int32_t x = 0;
    int32_t y = 0;
};

// The colours of an attribute byte as paper and ink ^ paper: a pixel is then
// paper ^ ((ink ^ paper) & mask), the mask all ones for an ink pixel and zero for a paper pixel,
// with no branch per pixel.
struct ColourLanes {
    uint32_t paper;
    uint32_t difference;  // ink ^ paper
};

// The colours a drawing is made in: the pixel rule's attribute table (image/screen.h) for one
// set of sixteen colours, and the same as paper and ink ^ paper (ColourLanes), each by flash
// phase bit 0, then attribute byte: 2 KiB a phase of lanes, so that a picture whose every byte
// has its own attribute keeps the table in the first-level cache; each entry is read straight
// into all lanes of a vector. A kind draws in `kClassicColours` (from Palette16) unless a palette
// is chosen (image/palette.h), whose tables are made once for every picture of a file.
struct ColourTables {
    std::array<std::array<ColourLanes, 256>, 2> lanes;
    AttributeTable attributes;
};

constexpr ColourTables colourTables(const std::array<uint32_t, 16>& numbers) {
    ColourTables tables{};
    for (int phase = 0; phase < 2; ++phase) {
        for (int a = 0; a < 256; ++a) {
            const InkPaper colours = attributeColours(numbers, uint8_t(a), phase);
            tables.attributes.entry[phase][a] = colours;
            tables.lanes[phase][a] = {colours.paper, colours.ink ^ colours.paper};
        }
    }
    return tables;
}

inline constexpr ColourTables kClassicColours = colourTables(Palette16);
// The classic lanes, by flash phase bit 0, then attribute byte.
inline constexpr const std::array<std::array<ColourLanes, 256>, 2>& kColourLanes =
    kClassicColours.lanes;

// For each bitmap byte, its eight pixels as masks, bit 7 first: all ones for an ink pixel, zero
// for a paper pixel.
using ByteMasks = std::array<std::array<uint32_t, 8>, 256>;

inline constexpr ByteMasks kByteMasks = [] {
    ByteMasks masks{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int bit = 0; bit < 8; ++bit) masks[bits][bit] = (bits >> (7 - bit)) & 1 ? ~0u : 0u;
    }
    return masks;
}();

// A store: `store(pixel, colour)` writes the colour, or (kinds/blend.h) blends it into what the
// pixel holds.
inline constexpr auto writePixel = [](uint32_t& pixel, uint32_t colour) { pixel = colour; };

// The eight colours of one bitmap byte under one attribute's colours, bit 7 first. They are made
// in a local block before any is stored, so the compiler sees eight independent lanes.
inline std::array<uint32_t, 8> byteColours(uint8_t bits, const ColourLanes& colours) {
    const std::array<uint32_t, 8>& masks = kByteMasks[bits];
    std::array<uint32_t, 8> colour;
    for (int bit = 0; bit < 8; ++bit) colour[bit] = colours.paper ^ (colours.difference & masks[bit]);
    return colour;
}

// Draws one bitmap byte as 8 pixels, bit 7 first, through `store`.
template <class Store>
inline void drawByte(uint32_t* out, uint8_t bits, const ColourLanes& colours, Store store) {
    const std::array<uint32_t, 8> colour = byteColours(bits, colours);
    for (int bit = 0; bit < 8; ++bit) store(out[bit], colour[bit]);
}

// Draws 32 bitmap bytes with their 32 attribute bytes (one each) as one row of 256 pixels.
template <class Store>
inline void drawRow(uint32_t* out, const uint8_t* bitmap, const uint8_t* attributes, int flashPhase,
                    Store store, const ColourTables& tables = kClassicColours) {
    const std::array<ColourLanes, 256>& lanes = tables.lanes[flashPhase & 1];
    for (int c = 0; c < 32; ++c, out += 8) {
        const ColourLanes colours = lanes[attributes[c]];  // a copy no pixel store can alias
        drawByte(out, bitmap[c], colours, store);
    }
}

// Draws the rows of two pictures at once, the second blended into the first by `store`: the
// same pixels as drawRow with writePixel for the first row and then with `store` for the second.
// Each bitmap byte has attributes of its own, so here the eight pixels are blended as they are.
template <class Store>
inline void drawRowPair(uint32_t* out, const uint8_t* firstBitmap, const uint8_t* firstAttributes,
                        const uint8_t* secondBitmap, const uint8_t* secondAttributes,
                        int flashPhase, Store store,
                        const ColourTables& tables = kClassicColours) {
    const std::array<ColourLanes, 256>& lanes = tables.lanes[flashPhase & 1];
#pragma GCC unroll 32
    for (int c = 0; c < 32; ++c, out += 8) {
        const ColourLanes firstColours = lanes[firstAttributes[c]];
        const ColourLanes secondColours = lanes[secondAttributes[c]];
        std::array<uint32_t, 8> colour = byteColours(firstBitmap[c], firstColours);
        const std::array<uint32_t, 8> second = byteColours(secondBitmap[c], secondColours);
        for (int bit = 0; bit < 8; ++bit) store(colour[bit], second[bit]);
        for (int bit = 0; bit < 8; ++bit) out[bit] = colour[bit];
    }
}

// Draws one 8 x 8 character cell with one attribute's colours, `out` its top-left pixel: its
// eight bitmap bytes lie `lineStep` bytes apart, its eight pixel rows `stride` pixels apart going
// down the picture.
template <class Store>
inline void drawCell(uint32_t* out, size_t stride, const uint8_t* bitmap, size_t lineStep,
                     const ColourLanes& colours, Store store) {
#pragma GCC unroll 8
    for (int line = 0; line < 8; ++line) {
        drawByte(out - stride * size_t(line), bitmap[lineStep * line], colours, store);
    }
}

// Draws a 6912-byte screen into the bottom-up pixel buffer of a picture of `picture`'s size, its
// top-left pixel at `origin`: character row by character row and within it cell by cell, each
// cell's colours looked up once for its 64 pixels. The eight pixel lines of a character row lie
// 256 bitmap bytes apart in screen address order (32 in the linear layout).
template <class Store>
inline void drawScreen(uint32_t* pixels, PictureSize picture, Origin origin, const uint8_t* screen,
                       int flashPhase, Layout layout, Store store,
                       const ColourTables& tables = kClassicColours) {
    const std::array<ColourLanes, 256>& lanes = tables.lanes[flashPhase & 1];
    const size_t lineStep = layout == Layout::linear ? 32 : 256;
    const size_t stride = size_t(picture.width);
    const uint8_t* attributes = screen + kAttributeOffset;
    uint32_t* out = pixels + pixelIndex(picture, origin.x, origin.y);  // the screen's top row
    for (int characterRow = 0; characterRow < 24;
         ++characterRow, attributes += 32, out -= 8 * stride) {
        const uint8_t* bitmap = screen + rowOffset(8 * characterRow, layout);
        for (int c = 0; c < 32; ++c) {
            // A copy of the cell's colours: a chosen palette's tables are memory that the pixel
            // stores might alias as far as the compiler knows, the classic ones constant.
            const ColourLanes colours = lanes[attributes[c]];
            drawCell(out + 8 * c, stride, bitmap + c, lineStep, colours, store);
        }
    }
}

// Where two blended pictures meet, a pixel is the first's colour with the second's stored into
// it by a blend `store`; for one cell of each there are only four results, one per pair of ink
// and paper, so a cell's colours are taken here as kAttributes holds them. The four are kept as
// paper-and-paper and the XOR changes that the first picture's ink, the second's ink and both
// make, so that a pixel is picked by masks of its two bitmap bits, without a branch.
struct BlendedColours {
    uint32_t papers, firstInk, secondInk, inks;
};

template <class Store>
inline BlendedColours blendedColours(InkPaper first, InkPaper second, Store store) {
    std::array<uint32_t, 4> colour = {first.paper, first.ink, first.paper, first.ink};
    const std::array<uint32_t, 4> blended = {second.paper, second.paper, second.ink, second.ink};
    for (int k = 0; k < 4; ++k) store(colour[k], blended[k]);
    const uint32_t firstInk = colour[0] ^ colour[1], secondInk = colour[0] ^ colour[2];
    return {colour[0], firstInk, secondInk, colour[0] ^ firstInk ^ secondInk ^ colour[3]};
}

// The eight pixels of a bitmap byte of each picture, bit 7 first.
inline void drawBytePair(uint32_t* out, uint8_t firstBits, uint8_t secondBits,
                         const BlendedColours& c) {
    const std::array<uint32_t, 8>& m = kByteMasks[firstBits];
    const std::array<uint32_t, 8>& n = kByteMasks[secondBits];
    uint32_t colour[8];
    for (int bit = 0; bit < 8; ++bit) {
        colour[bit] =
            c.papers ^ (n[bit] & c.secondInk) ^ (m[bit] & (c.firstInk ^ (n[bit] & c.inks)));
    }
    for (int bit = 0; bit < 8; ++bit) out[bit] = colour[bit];
}

// Draws two 6912-byte screens at once, cell by cell, the second blended into the first by
// `store`: the same pixels as drawScreen with writePixel for the first screen and then with
// `store` for the second, each written once, a cell's four blended colours made once. The picture
// and origin are drawScreen's.
template <class Store>
inline void drawScreenPair(uint32_t* pixels, PictureSize picture, Origin origin,
                           const uint8_t* first, const uint8_t* second, int flashPhase,
                           Layout layout, Store store,
                           const ColourTables& tables = kClassicColours) {
    const std::array<InkPaper, 256>& colours = tables.attributes.entry[flashPhase & 1];
    const size_t lineStep = layout == Layout::linear ? 32 : 256;
    const size_t stride = size_t(picture.width);
    uint32_t* out = pixels + pixelIndex(picture, origin.x, origin.y);
    for (int characterRow = 0; characterRow < 24; ++characterRow, out -= 8 * stride) {
        const size_t row = rowOffset(8 * characterRow, layout);
        const size_t attributes = kAttributeOffset + size_t(characterRow) * 32;
        for (int c = 0; c < 32; ++c) {
            const BlendedColours blended = blendedColours(colours[first[attributes + c]],
                                                          colours[second[attributes + c]], store);
#pragma GCC unroll 8
            for (int line = 0; line < 8; ++line) {
                const size_t at = row + c + lineStep * line;
                drawBytePair(out + 8 * c - stride * size_t(line), first[at], second[at], blended);
            }
        }
    }
}

}  // namespace zx
