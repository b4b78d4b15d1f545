// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/big_font_sheet.h"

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

Found characterAt(InputBytes input, size_t offset) {
    if (offset == 0 || offset + 3 > input.size()) return {};
    const int transparent = input[offset];
    const int columns = input[offset + 1], rows = input[offset + 2];
    if (transparent > 1 || columns == 0 || rows == 0) return {};
    const int cellBytes = transparent ? 8 : 9;
    if (offset + 3 + size_t(columns) * size_t(rows) * size_t(cellBytes) > input.size()) return {};
    return {int(offset + 3), columns, rows, cellBytes};
}

ZX_DRAWING_CLONES void drawSheet(uint32_t* pixels, const uint8_t* bytes,
                                 const BigFontSheet::Layout& layout) {
    const PictureSize picture = layout.picture();
    const size_t stride = size_t(picture.width);
    for (int code = 0; code < 256; ++code) {
        const BigFontSheet::Character c = layout.characters[size_t(code)];
        for (int row = 0; row < layout.placeRows; ++row) {
            for (int column = 0; column < layout.placeColumns; ++column) {
                const int x = 8 * (layout.placeColumns * (code % 16) + column);
                const int y = 8 * (layout.placeRows * (code / 16) + row);
                const bool drawn = c.cells != 0 && column < c.columns && row < c.rows;
                const uint8_t* cell =
                    drawn ? bytes + c.cells + size_t(row * c.columns + column) * size_t(c.cellBytes)
                          : kCheckerboard;
                const uint8_t attribute = drawn && c.cellBytes == 9 ? cell[8] : kBlackOnWhite;
                // A copy of the cell's colours, which no pixel store can alias: read once for
                // its 64 pixels.
                const ColourLanes colours = kColourLanes[0][attribute];
                drawCell(pixels + pixelIndex(picture, x, y), stride, cell, 1, colours, writePixel);
            }
        }
    }
}

}  // namespace

BigFontSheet::Layout BigFontSheet::layoutOf(InputBytes input) {
    // The sizes are gathered in locals, which the character stores cannot alias, and written once.
    Layout layout;
    size_t bytes = layout.bytes;
    int placeColumns = layout.placeColumns, placeRows = layout.placeRows;
    for (size_t code = 0; code < 256; ++code) {
        const Found c = characterAt(input, size_t(wordAt(&input[kOffsetsAt + 2 * code])));
        layout.characters[code] = {uint16_t(c.cells), uint8_t(c.columns), uint8_t(c.rows), uint8_t(c.cellBytes)};
        bytes = std::max(bytes, size_t(c.cells + c.columns * c.rows * c.cellBytes));
        placeColumns = std::max(placeColumns, std::min<int>(c.columns, kLargestPlace));
        placeRows = std::max(placeRows, std::min<int>(c.rows, kLargestPlace));
    }
    layout.bytes = bytes;
    layout.placeColumns = placeColumns;
    layout.placeRows = placeRows;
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
