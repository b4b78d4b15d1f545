// SPDX-License-Identifier: GPL-2.0-or-later
// A gigascreen picture: two complete screens one after the other, 13824 bytes.
//   0-6911       first screen: bitmap 0-6143 in screen address order, attributes 6144-6911
//   6912-13823   second screen: bitmap 6912-13055, attributes 13056-13823
// Both are drawn with the one flash phase, each with its own attributes; the second is blended
// into the first, pixel by pixel. -i inverts both bitmaps and leaves the attributes.
#pragma once

#include "image/screen_image.h"

namespace zx {

inline constexpr size_t kGigaScreenBytes = 13824;

class GigaScreen : public ScreenImage {
public:
    explicit GigaScreen(InputBytes input);
    void render() override;
    void invert() override;
};

}  // namespace zx
