// SPDX-License-Identifier: GPL-2.0-or-later
// The standard 6912-byte screen (and the 6144-byte bitmap the driver completes with white-on-black
// attributes). Mode 0 draws it in screen address order, mode 1 in the linear layout of a
// 256 x 192 sprite.
#pragma once

#include "image/screen_image.h"

namespace zx {

class StandardScreen : public ScreenImage {
public:
    explicit StandardScreen(InputBytes input);
    void nextMode() override;
    void prevMode() override;
    void render() override;
    void renderLinear();
};

}  // namespace zx
