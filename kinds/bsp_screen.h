// SPDX-License-Identifier: GPL-2.0-or-later
// A BSP border screen (.bsp): one screen or a gigascreen pair, each with the border that was shown
// around it, drawn as 384 x 304 pixels with the picture at (64, 64) (kinds/border_screen.h).
//   0-2     "bsp"
//   3       bit 7: two screens (the second blended into the first, kinds/blend.h); bit 6: the
//           border is stored
//   5       the border colours when it is not stored: bits 0-2 the first screen's, 3-5 the second's
//   6-37    title, 38-69 author
//   one screen, border stored:   screen 70-6981, border from 6982
//   two screens, border stored:  70-71 where the second border starts (little-endian), screens
//                                72-6983 and 6984-13895, the first border from 13896
//   border not stored:           screen 70-6981, the second (if any) 6982-13893
// A stored border runs from the top row down, left to right, skipping the picture, in pairs of
// pixels: each byte a colour (bits 0-2) and a count (bits 3-7):
//     0      the colour to the end of the row, or up to the picture
//     1      the next byte is the count of pairs
//     2      12 pairs
//     n > 2  n + 13 pairs
// Each row starts with a new byte, and so does the part right of the picture. A border that runs
// past the input buffer goes on in black. Border colours are never bright. -i inverts the
// bitmaps.
#pragma once

#include "image/screen_image.h"

namespace zx {

class BspScreen : public ScreenImage {
public:
    struct Frame {
        size_t screen;
        size_t border;       // where its stored border starts; 0: not stored
        uint8_t colour = 0;  // the border's colour when it is not stored
    };
    struct Layout {
        Frame frames[2];
        int count;
    };
    static Layout layoutOf(InputBytes input);

    explicit BspScreen(InputBytes input);
    void render() override;
    void invert() override;

private:
    BspScreen(InputBytes input, Layout layout);
    Layout layout_;
};

}  // namespace zx
