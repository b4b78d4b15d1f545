// SPDX-License-Identifier: GPL-2.0-or-later
// A Stellar picture (.stl, 3072 bytes): 64 x 48 blocks of 4 x 4 pixels from two attribute screens
// of 8 x 4 strips, shown in turn and blended. The bitmap is the same everywhere, 00001111: the left
// four pixels of a strip are its paper, the right four its ink, so each block has a colour of one
// attribute's own.
//   48 block rows of 64 bytes from the top; in row r the 16 pixels 16k to 16k + 15 take bytes
//   64r + 4k to 64r + 4k + 3:
//     +0  first screen, strip at pixels 16k to 16k + 7      +2  second screen, the same strip
//     +1  first screen, strip at pixels 16k + 8 to 16k + 15 +3  second screen, the same strip
// Ink, paper, bright and flash mean what they mean on a screen; -i swaps the halves of each strip.
#pragma once

#include "image/screen_image.h"

namespace zx {

inline constexpr size_t kStellarBytes = 3072;

class StellarScreen : public ScreenImage {
public:
    explicit StellarScreen(InputBytes input);
    void render() override;
};

}  // namespace zx
