// SPDX-License-Identifier: GPL-2.0-or-later
// An attributes gigascreen (.hlr, 1628 bytes): two attribute screens over one texture of eight
// bitmap lines, shown in turn and blended.
//   0-83      the Z80 code that shows it (it starts 76 AF D3 FE 21 00 58: halt, xor a, out (FE),a,
//             ld hl,5800)
//   84-91     the texture: pixel line y of every cell is byte 84 + y % 8, all 32 columns alike
//   92-859    the first screen's attributes, 24 rows of 32
//   860-1627  the second screen's attributes
// Both are drawn with the one flash phase, the second blended into the first (kinds/blend.h);
// -i inverts the texture of both.
#pragma once

#include "image/screen_image.h"

namespace zx {

inline constexpr size_t kAttributeGigaBytes = 1628;

class AttributeGigaScreen : public ScreenImage {
public:
    explicit AttributeGigaScreen(InputBytes input);
    void render() override;
    void invert() override;
};

}  // namespace zx
