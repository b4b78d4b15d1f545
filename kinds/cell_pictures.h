// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures made of 8 x 8 character cells at a size of their own (.ch$, .sev, .chx): what they
// share. A cell is 8 bitmap bytes, pixel line 0 first, bit 7 the leftmost pixel, coloured by one
// attribute byte as a screen's cell is (image/screen.h). Such a file tells its size in its header;
// the picture is cut to the cells whose bytes lie within the 49152-byte input buffer.
#pragma once

#include <algorithm>
#include <array>

#include "image/drawing.h"

namespace zx {

// A cell of `lines` pixel lines, each `columns` pixels wide (both at most 8), for a cell cut by
// the picture's right or bottom edge; otherwise drawCell's.
template <class Store>
inline void drawCutCell(uint32_t* out, size_t stride, const uint8_t* bitmap, size_t lineStep,
                        const ColourLanes& colours, int columns, int lines, Store store) {
    for (int line = 0; line < lines; ++line) {
        const std::array<uint32_t, 8> colour = byteColours(bitmap[lineStep * size_t(line)], colours);
        uint32_t* row = out - stride * size_t(line);
        for (int x = 0; x < columns; ++x) store(row[x], colour[size_t(x)]);
    }
}

// A little-endian 16-bit number.
inline int wordAt(const uint8_t* bytes) { return bytes[0] | bytes[1] << 8; }

// How many cells of `cellBytes` bytes fit in the input buffer after a header of `header` bytes.
constexpr int cellsThatFit(size_t header, size_t cellBytes) {
    return int((kInputBufferSize - header) / cellBytes);
}

}  // namespace zx
