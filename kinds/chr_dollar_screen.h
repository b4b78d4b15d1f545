// SPDX-License-Identifier: GPL-2.0-or-later
// A CHR$ picture (.ch$): character cells in reading order, at a size the header tells.
//   0-3   "chr$"
//   4     columns (cells across), 5 rows (cells down); 0 is taken as 1
//   6     bytes per cell: 8 (bitmap only, drawn white on black), 9 (bitmap, then attribute) or 18
//         (two such cells: a gigascreen pair, the second blended into the first); any other value
//         is taken as 9
//   7-    the cells, left to right, then down
// Drawn as (8 x columns) x (8 x rows) pixels, cut to the rows of cells that lie within the input
// buffer. -i inverts the bitmaps.
#pragma once

#include "image/screen_image.h"

namespace zx {

class ChrDollarScreen : public ScreenImage {
public:
    struct Layout {
        int columns, rows, cellBytes;
        size_t bytes() const { return 7 + size_t(columns) * size_t(rows) * size_t(cellBytes); }
        PictureSize picture() const { return {8 * columns, 8 * rows}; }
    };
    static Layout layoutOf(InputBytes input);

    explicit ChrDollarScreen(InputBytes input);
    void render() override;
    void invert() override;

private:
    ChrDollarScreen(InputBytes input, Layout layout);
    Layout layout_;
};

}  // namespace zx
