// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/big_font_sheet.h"

#include <algorithm>

#include "kinds/cell_pictures.h"

namespace zx {
namespace {

constexpr size_t kOffsetsAt = 5;
constexpr int kLargestPlace = 4;
constexpr uint8_t kBlackOnWhite = 0x38;
constexpr uint8_t kCheckerboard[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// A character as found, in whole numbers (its cells 0: none).
struct Found {
    int cells, columns, rows, cellBytes;
};

// Its three bytes are read from offset 0 where they do not lie in the input, so that every test
// is made on values already read and a character costs no branch.
Found characterAt(InputBytes input, size_t offset) {
    const bool inside = offset != 0 && offset + 3 <= input.size();
    const size_t at = inside ? offset : 0;
    const int transparent = input[at];
    const int columns = input[at + 1], rows = input[at + 2];
    const int cellBytes = transparent ? 8 : 9;
    const size_t end = at + 3 + size_t(columns) * size_t(rows) * size_t(cellBytes);
    const bool found = inside & (transparent <= 1) & (columns != 0) & (rows != 0) & (end <= input.size());
    return found ? Found{int(at + 3), columns, rows, cellBytes} : Found{};
}

// The sheet, place by place, for places of `kPlaceColumns` x `kPlaceRows` cells: the picture's
// size is then a constant, and each cell's top-left pixel a constant step from its place's.
template <int kPlaceColumns, int kPlaceRows>
inline void drawPlaces(uint32_t* pixels, const uint8_t* bytes, const BigFontSheet::Layout& layout) {
    constexpr size_t kStride = 128 * kPlaceColumns;
    constexpr int placeRows = kPlaceRows;
    constexpr PictureSize picture{int(kStride), 128 * placeRows};
    for (int code = 0; code < 256; ++code) {
        const BigFontSheet::Character c = layout.characters[size_t(code)];
        uint32_t* place = pixels + pixelIndex(picture, 8 * kPlaceColumns * (code % 16),
                                              8 * placeRows * (code / 16));
        for (int row = 0; row < placeRows; ++row) {
            for (int column = 0; column < kPlaceColumns; ++column) {
                const bool drawn = c.cells != 0 && column < c.columns && row < c.rows;
                const uint8_t* cell =
                    drawn ? bytes + c.cells + size_t(row * c.columns + column) * size_t(c.cellBytes)
                          : kCheckerboard;
                const uint8_t attribute = drawn && c.cellBytes == 9 ? cell[8] : kBlackOnWhite;
                // A copy of the cell's colours, which no pixel store can alias: read once for
                // its 64 pixels.
                const ColourLanes colours = kColourLanes[0][attribute];
                drawCell(place + 8 * size_t(column) - 8 * kStride * size_t(row), kStride, cell, 1,
                         colours, writePixel);
            }
        }
    }
}

// The same for places `kPlaceColumns` cells wide, by their height.
template <int kPlaceColumns>
inline void drawPlacesOfWidth(uint32_t* pixels, const uint8_t* bytes,
                              const BigFontSheet::Layout& layout) {
    switch (layout.placeRows) {
        case 1: return drawPlaces<kPlaceColumns, 1>(pixels, bytes, layout);
        case 2: return drawPlaces<kPlaceColumns, 2>(pixels, bytes, layout);
        case 3: return drawPlaces<kPlaceColumns, 3>(pixels, bytes, layout);
        default: return drawPlaces<kPlaceColumns, kLargestPlace>(pixels, bytes, layout);
    }
}

ZX_DRAWING_CLONES void drawSheet(uint32_t* pixels, const uint8_t* bytes,
                                 const BigFontSheet::Layout& layout) {
    switch (layout.placeColumns) {
        case 1: return drawPlacesOfWidth<1>(pixels, bytes, layout);
        case 2: return drawPlacesOfWidth<2>(pixels, bytes, layout);
        case 3: return drawPlacesOfWidth<3>(pixels, bytes, layout);
        default: return drawPlacesOfWidth<kLargestPlace>(pixels, bytes, layout);
    }
}

}  // namespace

BigFontSheet::Layout BigFontSheet::layoutOf(InputBytes input) {
    // The characters are found first, each on its own, their ends and sizes kept in local rows;
    // the sheet's sizes are then the largest of each row, which no chain of one character after
    // another has to wait for.
    Layout layout;
    std::array<uint32_t, 256> ends;
    std::array<uint8_t, 256> columns, rows;
    for (size_t code = 0; code < 256; ++code) {
        const Found c = characterAt(input, size_t(wordAt(&input[kOffsetsAt + 2 * code])));
        layout.characters[code] = {uint16_t(c.cells), uint8_t(c.columns), uint8_t(c.rows), uint8_t(c.cellBytes)};
        ends[code] = uint32_t(c.cells + c.columns * c.rows * c.cellBytes);
        columns[code] = uint8_t(c.columns);
        rows[code] = uint8_t(c.rows);
    }
    uint32_t bytes = uint32_t(layout.bytes);
    uint8_t widest = 0, highest = 0;
    for (size_t code = 0; code < 256; ++code) {
        bytes = std::max(bytes, ends[code]);
        widest = std::max(widest, columns[code]);
        highest = std::max(highest, rows[code]);
    }
    // A character that is none has no cells, and one larger than a place is cut to it.
    layout.bytes = bytes;
    layout.placeColumns = std::max(layout.placeColumns, std::min<int>(widest, kLargestPlace));
    layout.placeRows = std::max(layout.placeRows, std::min<int>(highest, kLargestPlace));
    return layout;
}

BigFontSheet::BigFontSheet(InputBytes input) : BigFontSheet(input, layoutOf(input)) {}

BigFontSheet::BigFontSheet(InputBytes input, const Layout& layout)
    : ScreenImage(input, layout.bytes, layout.picture()), layout_(layout) {
    if (ok()) render();
}

void BigFontSheet::toggleFlash() {}

void BigFontSheet::render() { drawSheet(pixels.get(), source.get(), layout_); }

void BigFontSheet::invert() {
    for (const Character& c : layout_.characters) {
        for (int i = 0; c.cells != 0 && i < c.columns * c.rows; ++i) {
            invertBytes(source.get() + c.cells + size_t(i) * size_t(c.cellBytes), 8);
        }
    }
}

}  // namespace zx
