// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/chr_dollar_screen.h"

#include "kinds/blend.h"
#include "kinds/cell_pictures.h"

namespace zx {
namespace {

// Draws a picture of 8 x 8 character cells whose size and cell format come from the file's header.
// The layout is worked out once, before the base class is built, since it gives both the source
// size and the picture size. Drawing and inverting then walk the cells by that same layout, so
// neither passes the bytes the layout counts.
constexpr size_t kHeader = 7;
constexpr uint8_t kWhiteOnBlack = 0x07;

// A cell of two pictures (18 bytes: 8 bitmap bytes and an attribute for each), the second
// blended into the first: its four blended colours made once, each pixel written once. The
// classic colours' byte 3 is zero, so blendPaletteColour is blendPixel here.
inline void drawCellPair(uint32_t* out, size_t stride, const uint8_t* cell,
                         const std::array<InkPaper, 256>& colours) {
    const BlendedColours blended =
        blendedColours(colours[cell[8]], colours[cell[17]], blendPaletteColour);
#pragma GCC unroll 8
    for (int line = 0; line < 8; ++line) {
        // Lines go down the picture by stepping back one stride each; the second bitmap starts at
        // byte 9, after the first attribute.
        drawBytePair(out - stride * size_t(line), cell[line], cell[9 + line], blended);
    }
}

ZX_DRAWING_CLONES void drawCells(uint32_t* pixels, const uint8_t* bytes,
                                 ChrDollarScreen::Layout layout, int flashPhase) {
    const std::array<ColourLanes, 256>& lanes = kColourLanes[flashPhase & 1];
    const std::array<InkPaper, 256>& colours = kClassicColours.attributes.entry[flashPhase & 1];
    const PictureSize picture = layout.picture();
    const size_t stride = size_t(picture.width);
    const uint8_t* cell = bytes + kHeader;
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column, cell += layout.cellBytes) {
            uint32_t* out = pixels + pixelIndex(picture, 8 * column, 8 * row);
            if (layout.cellBytes == 18) {
                drawCellPair(out, stride, cell, colours);
                continue;
            }
            // An 8-byte cell has no attribute: its byte 8 would already be the next cell's first
            // bitmap byte.
            const uint8_t attribute = layout.cellBytes == 8 ? kWhiteOnBlack : cell[8];
            drawCell(out, stride, cell, 1, lanes[attribute], writePixel);
        }
    }
}

}  // namespace

ChrDollarScreen::Layout ChrDollarScreen::layoutOf(InputBytes input) {
    Layout layout{std::max<int>(input[4], 1), std::max<int>(input[5], 1),
                  input[6] == 8 || input[6] == 18 ? input[6] : 9};
    const int fit = cellsThatFit(kHeader, size_t(layout.cellBytes));
    // Only whole rows are dropped. With 9-byte cells 5460 fit, so 255 x 255 becomes 255 x 21; at
    // least 2730 cells fit at any size, so rows never reaches 0.
    if (layout.columns * layout.rows > fit) layout.rows = fit / layout.columns;
    return layout;
}

ChrDollarScreen::ChrDollarScreen(InputBytes input) : ChrDollarScreen(input, layoutOf(input)) {}

ChrDollarScreen::ChrDollarScreen(InputBytes input, Layout layout)
    : ScreenImage(input, layout.bytes(), layout.picture()), layout_(layout) {
    if (ok()) render();
}

void ChrDollarScreen::render() { drawCells(pixels.get(), source.get(), layout_, flashPhase); }

void ChrDollarScreen::invert() {
    uint8_t* cell = source.get() + kHeader;
    for (int i = 0; i < layout_.columns * layout_.rows; ++i, cell += layout_.cellBytes) {
        invertBytes(cell, 8);
        // The second bitmap follows the first attribute; bytes 8 and 17, the attributes, stay as
        // they are.
        if (layout_.cellBytes == 18) invertBytes(cell + 9, 8);
    }
}

}  // namespace zx
