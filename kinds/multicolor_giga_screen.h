// SPDX-License-Identifier: GPL-2.0-or-later
// A multicolor gigascreen picture: two multicolor pictures shown blended, 24576 bytes.
//   0-12287       first picture: bitmap 0-6143 (linear layout), strip attributes 6144-12287
//   12288-24575   second picture: bitmap 12288-18431, strip attributes 18432-24575
// The first is written, the second blended into it; one flash phase for both, each with its own
// attributes. -i inverts both bitmaps and leaves the attributes.
#pragma once

#include "image/screen_image.h"
#include "kinds/multicolor_screen.h"

namespace zx {

inline constexpr size_t kMulticolorGigaBytes = 2 * kMulticolorBytes;

class MulticolorGigaScreen : public ScreenImage {
public:
    explicit MulticolorGigaScreen(InputBytes input);
    void render() override;
    void invert() override;
};

}  // namespace zx
