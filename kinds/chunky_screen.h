// SPDX-License-Identifier: GPL-2.0-or-later
// A chunky picture: 64 x 48 chunks of 4 x 4 pixels, each a grey level 0 (paper) to 15 (ink),
// drawn by ordered dithering into a screen of bright white ink on black paper.
//   packed block (1536 bytes, ChunkyScreen): 48 chunk rows of 32 bytes from the top; byte x of
//     chunk row y covers pixels 8x to 8x + 7 of rows 4y to 4y + 3, its high nibble the left
//     chunk's level, its low nibble the right chunk's (in mode 0; mode 1 swaps the two)
//   level per byte (3072 bytes, ChunkyByteScreen): 48 rows of 64 bytes, the level in the low
//     nibble; packed two to a byte and then shown the same way
// Chunk rows 2R and 2R + 1 are the top and bottom halves of character row R.
#pragma once

#include <array>

#include "image/screen_image.h"

namespace zx {

inline constexpr size_t kChunkBlockBytes = 1536;
inline constexpr size_t kChunkLevelBytes = 3072;

using ChunkBlock = std::array<uint8_t, kChunkBlockBytes>;

// Dither pattern of each level: 4 rows from the top, each 4 pixels in bits 3 (left) to 0, 1 ink.
// Each level keeps the ink pixels of the one before and adds one (15 adds the last two).
inline constexpr std::array<std::array<uint8_t, 4>, 16> DitherPatterns = {{
    {0x0, 0x0, 0x0, 0x0}, {0x8, 0x0, 0x0, 0x0}, {0x8, 0x0, 0x2, 0x0}, {0x8, 0x0, 0xA, 0x0},
    {0xA, 0x0, 0xA, 0x0}, {0xA, 0x4, 0xA, 0x0}, {0xA, 0x4, 0xA, 0x1}, {0xA, 0x4, 0xA, 0x5},
    {0xA, 0x5, 0xA, 0x5}, {0xA, 0x5, 0xB, 0x5}, {0xE, 0x5, 0xB, 0x5}, {0xF, 0x5, 0xB, 0x5},
    {0xF, 0x5, 0xF, 0x5}, {0xF, 0x7, 0xF, 0x5}, {0xF, 0x7, 0xF, 0xD}, {0xF, 0xF, 0xF, 0xF},
}};

// The four bitmap bytes (pixel lines 0-3) of the 8 x 4 area of each packed byte: the high
// nibble's pattern row in bits 7-4, the low nibble's in bits 3-0.
inline constexpr std::array<std::array<uint8_t, 4>, 256> kChunkBytes = [] {
    std::array<std::array<uint8_t, 4>, 256> table{};
    for (int b = 0; b < 256; ++b) {
        for (int k = 0; k < 4; ++k) {
            table[b][k] = uint8_t(DitherPatterns[b >> 4][k] << 4 | DitherPatterns[b & 15][k]);
        }
    }
    return table;
}();

class ChunkyScreen : public ScreenImage {
public:
    explicit ChunkyScreen(InputBytes input);
    void toggleFlash() override;  // no flashing cells: nothing, 0
    void nextMode() override;    // mode 1: low nibble left
    void prevMode() override;    // mode 0: high nibble left

    // Fills all of `source` from a packed block: the dithered bitmap and attributes 0x47.
    void drawChunks(const ChunkBlock& block);
    // Exchanges the two nibbles of every byte of `aux`.
    void swapNibbles();

    // The packed block shown; its nibbles are swapped exactly while `mode` is 1.
    ChunkBlock aux;

protected:
    // Shows `block`, already packed from the input buffer; every byte of `source` is drawn from
    // it, so none is copied from the input.
    explicit ChunkyScreen(const ChunkBlock& block);
};

class ChunkyByteScreen : public ChunkyScreen {
public:
    explicit ChunkyByteScreen(InputBytes input);
};

}  // namespace zx
