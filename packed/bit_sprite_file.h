// SPDX-License-Identifier: GPL-2.0-or-later
// A collection of sprites, one shown at a time (mode is the index of the sprite shown):
//   0 "BIT", 3 count, 4 four unread bytes, 8 the sprite table of 4-byte entries: width and
//   height in cells, then a little-endian location word (bits 0-13 the data offset in the
//   file, bit 15 set when each cell record ends with an attribute byte).
// Sprite data: a cell record per cell, row by row from the top, each row from the left:
//   a line mask (bit k for pixel line k), a delta byte for each set bit, [attribute byte].
// Each pixel line is the line above XOR the current delta, which changes only where the mask
// says; the first line is XORed onto zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "image/screen_image.h"

namespace zx {

inline constexpr size_t kSpriteFileBytes = 16384;

class BitSpriteFile : public ScreenImage {
public:
    explicit BitSpriteFile(InputBytes input);
    void nextMode() override;
    void prevMode() override;
    // Goes straight to sprite mode + steps (the last one when that is past it): decoding and
    // drawing only that sprite leaves the picture as stepping through every one before it would,
    // since each sprite is decoded into a cleared screen and drawn whole.
    void advanceMode(int32_t steps) override;
    // Decodes sprite `index` (0 to 254) into a cleared `source`, top-left cell first, without
    // drawing. An entry wider than 32 or higher than 24 cells, or with no cells, leaves the
    // screen clear; bytes past the end of the file's 16384 bytes read as zero.
    void decodeSprite(int index);

    std::array<uint8_t, kSpriteFileBytes> aux;  // the first 16384 bytes of the file
};

}  // namespace zx
