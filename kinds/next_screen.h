// SPDX-License-Identifier: GPL-2.0-or-later
// The Spectrum Next's pictures: colour indices, one byte (or a nibble) a pixel, in the Next's
// palette of 256 entries (image/palette.h: RRRGGGBB, and blue's low bit in a second byte for
// 9 bits). Without a palette of its own a picture is drawn in the Next's default palette: entry
// i is the 8-bit colour i, blue's low bit the OR of its other two.
//
// NextImage (.nxi), 256 x 192, rows from the top, 256 bytes each:
//     49152 bytes   0-49151 the indices, the default palette
//     49664 bytes   0-511 the palette (256 entries of two bytes), 512-49663 the indices
//
// NextLayer2 (.sl2), Layer 2 by its length: the indices, then the palette if any
//     49152 (+256 | +512)   256 x 192 at 8 bits, rows from the top, 256 bytes each
//     49280                 a 128-byte +3DOS header, then 256 x 192 at 8 bits
//     81920 (+256 | +512)   320 x 256 at 8 bits, column by column: byte 256 * x + y is (x, y)
//     81936 | 81952         640 x 256 at 4 bits, column by column: byte 256 * c + y holds
//                           (2c, y) in its high nibble and (2c + 1, y) in its low one; then 16
//                           palette entries of one byte or of two
// +256 is a palette of one byte an entry, +512 of two. Any other length is read as the first:
// 256 x 192 at 8 bits, whatever bytes there are.
//
//     320 x 256 column order            640 x 256, one byte = two pixels
//     byte 0   -> (0, 0)                byte 256c + y = | high: (2c, y) | low: (2c + 1, y) |
//     byte 1   -> (0, 1)
//     byte 256 -> (1, 0)
//
// NextLoRes (.slr), 128 x 96 at 8 bits, rows from the top, 128 bytes each: 12288 bytes, then
// the palette if any (+256 | +512).
#pragma once

#include <span>

#include "kinds/indexed_screen.h"

namespace zx {

inline constexpr size_t kNextImageBytes = 49664;
// The longest layout and one byte more: a longer file is read that far, and so is of no layout's
// length.
inline constexpr size_t kNextLayer2Bytes = 81920 + 512 + 1;
inline constexpr size_t kNextLoResBytes = 12800;

class NextImage : public IndexedScreen {
public:
    explicit NextImage(std::span<const uint8_t> file);
};

class NextLayer2 : public IndexedScreen {
public:
    explicit NextLayer2(std::span<const uint8_t> file);
};

class NextLoRes : public IndexedScreen {
public:
    explicit NextLoRes(std::span<const uint8_t> file);
};

}  // namespace zx
