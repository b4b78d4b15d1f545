// SPDX-License-Identifier: GPL-2.0-or-later
// A .sev picture: coloured character cells at a size in pixels the header tells.
//   0-3     "Sev" 0
//   6-7     1, 0
//   10-11   width in pixels, 12-13 height (little-endian; 0 is taken as 1)
//   14-     the cells, (width + 7) / 8 across, (height + 7) / 8 down, left to right, then down:
//           8 bitmap bytes, then the attribute (9 bytes a cell)
// Drawn at width x height, the cells at the right and bottom edges cut by it, and the whole cut to
// the cells that lie within the input buffer. -i inverts the bitmaps.
#pragma once

#include "image/screen_image.h"

namespace zx {

class SevScreen : public ScreenImage {
public:
    struct Layout {
        int width, height, columns, rows;
        size_t bytes() const { return 14 + size_t(columns) * size_t(rows) * 9; }
        PictureSize picture() const { return {width, height}; }
    };
    static Layout layoutOf(InputBytes input);

    explicit SevScreen(InputBytes input);
    void render() override;
    void invert() override;

private:
    SevScreen(InputBytes input, Layout layout);
    Layout layout_;
};

}  // namespace zx
