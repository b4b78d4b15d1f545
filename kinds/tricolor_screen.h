// SPDX-License-Identifier: GPL-2.0-or-later
// A tricolor picture: three bitmaps of 6144 bytes in screen address order, 18432 bytes.
//   0-6143       red plane
//   6144-12287   green plane
//   12288-18431  blue plane
// A set bit turns its channel fully on (FF). There are no attributes, so no ink, paper, bright
// or flash; -i inverts all three planes.
#pragma once

#include "image/screen_image.h"

namespace zx {

class TricolorScreen : public ScreenImage {
public:
    explicit TricolorScreen(InputBytes input);
    void toggleFlash() override;  // no flash: nothing, 0
    void render() override;
    void invert() override;
};

}  // namespace zx
