// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/sev_screen.h"

#include "kinds/cell_pictures.h"

namespace zx {
namespace {

// Works out a picture's size from its header, cuts it to the cells that the input can hold, then
// draws it cell by cell. The layout has to be settled before the base class is constructed, which
// takes its byte count and picture size. Drawing and inverting afterwards walk the same cells
// through the stored layout.
constexpr size_t kHeader = 14;
constexpr size_t kCellBytes = 9;

ZX_DRAWING_CLONES void drawCells(uint32_t* pixels, const uint8_t* bytes, SevScreen::Layout layout,
                                 int flashPhase) {
    const std::array<ColourLanes, 256>& lanes = kColourLanes[flashPhase & 1];
    const PictureSize picture = layout.picture();
    const size_t stride = size_t(picture.width);
    const uint8_t* cell = bytes + kHeader;
    for (int row = 0; row < layout.rows; ++row) {
        // Pixel lines left for this row of cells: at height 20, rows 0 and 1 get 8 and row 2 gets
        // 20 - 16 = 4, so drawCutCell stays inside the picture.
        const int lines = std::min(8, layout.height - 8 * row);
        for (int column = 0; column < layout.columns; ++column, cell += kCellBytes) {
            const int across = std::min(8, layout.width - 8 * column);
            uint32_t* out = pixels + pixelIndex(picture, 8 * column, 8 * row);
            if (across == 8 && lines == 8) {
                drawCell(out, stride, cell, 1, lanes[cell[8]], writePixel);
            } else {
                drawCutCell(out, stride, cell, 1, lanes[cell[8]], across, lines, writePixel);
            }
        }
    }
}

}  // namespace

SevScreen::Layout SevScreen::layoutOf(InputBytes input) {
    Layout layout{};
    layout.width = std::max(wordAt(&input[10]), 1);
    layout.height = std::max(wordAt(&input[12]), 1);
    layout.columns = (layout.width + 7) / 8;
    layout.rows = (layout.height + 7) / 8;
    const int fit = cellsThatFit(kHeader, kCellBytes);
    if (layout.columns > fit) {
        layout.columns = fit;
        layout.width = 8 * fit;
    }
    // Only whole rows are kept: if 100 cells fit and the header asks for 32 x 24, rows becomes 100
    // / 32 = 3 and height 24.
    if (layout.columns * layout.rows > fit) {
        layout.rows = fit / layout.columns;
        layout.height = std::min(layout.height, 8 * layout.rows);
    }
    return layout;
}

SevScreen::SevScreen(InputBytes input) : SevScreen(input, layoutOf(input)) {}

SevScreen::SevScreen(InputBytes input, Layout layout)
    : ScreenImage(input, layout.bytes(), layout.picture()), layout_(layout) {
    if (ok()) render();
}

void SevScreen::render() { drawCells(pixels.get(), source.get(), layout_, flashPhase); }

void SevScreen::invert() {
    uint8_t* cell = source.get() + kHeader;
    // The pointer steps 9 bytes but only 8 are inverted, which leaves each cell's attribute as it
    // was.
    for (int i = 0; i < layout_.columns * layout_.rows; ++i, cell += kCellBytes) invertBytes(cell, 8);
}

}  // namespace zx
