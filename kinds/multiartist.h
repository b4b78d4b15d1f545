// SPDX-License-Identifier: GPL-2.0-or-later
// A MultiArtist picture (.mg1 .mg2 .mg4 .mg8): two multicolour screens shown in turn, which the
// eye blends.
//   0-255        header: "MGH", version 1, at 4 the strip height N (1, 2, 4 or 8), at 5 and 6
//                the border colours of the two screens
//   256-6399     first bitmap, screen address order
//   6400-12543   second bitmap
//   N = 2, 4, 8 (18688, 15616, 14080 bytes): from 12544 the first screen's attributes, a row of
//                32 for every N lines, then the second's
//   N = 1 (19456 bytes): the middle columns 8-23 have a row per line, the outer ones a row per
//                character row:
//     12544-15615  first screen, columns 8-23: 192 rows of 16
//     15616-18687  second screen, columns 8-23
//     18688-19071  first screen, columns 0-7 and 24-31: 24 rows of 16 (0-7, then 24-31)
//     19072-19455  second screen, the same
// A strip height other than 1, 2 or 4 is drawn as 8. Both screens are drawn with the one flash
// phase and the second blended into the first (kinds/blend.h); -i inverts both bitmaps.
#pragma once

#include "image/screen_image.h"

namespace zx {

class MultiArtistScreen : public ScreenImage {
public:
    explicit MultiArtistScreen(InputBytes input);
    void render() override;
    void invert() override;
};

}  // namespace zx
