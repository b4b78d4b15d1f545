// SPDX-License-Identifier: GPL-2.0-or-later
// A .3 tricolour picture: three bitmaps of 6144 bytes in screen address order, 18432 bytes, in the
// order blue, red, green (the classic .rgb picture, TricolorScreen, has red, green, blue).
//   0-6143       blue plane
//   6144-12287   red plane
//   12288-18431  green plane
// A set bit turns its channel fully on (FF); no attributes, so no flash. -i inverts all three.
#pragma once

#include "image/screen_image.h"

namespace zx {

class TricolorBrgScreen : public ScreenImage {
public:
    explicit TricolorBrgScreen(InputBytes input);
    void toggleFlash() override;  // no flash: nothing, 0
    void render() override;
    void invert() override;
};

}  // namespace zx
