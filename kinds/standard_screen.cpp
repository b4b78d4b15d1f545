// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/standard_screen.h"

#include "image/drawing.h"

namespace zx {

// Draws the same source bytes in one of two line orders, picked by mode. Stepping forward or back
// redraws only when the mode changes, and stops at either end instead of wrapping round.
StandardScreen::StandardScreen(InputBytes input) : ScreenImage(input, kScreenBytes) {
    if (ok()) renderNormal();
}

void StandardScreen::render() {
    if (mode == 0) {
        renderNormal();
    } else {
        renderLinear();
    }
}

void StandardScreen::renderLinear() {
    drawScreen(pixels.get(), kScreenPicture, {}, source.get(), flashPhase, Layout::linear,
               writePixel, *colours);
}

void StandardScreen::nextMode() {
    if (mode != 0) return;
    mode = 1;
    render();
}

void StandardScreen::prevMode() {
    if (mode == 0) return;
    mode = 0;
    render();
}

}  // namespace zx
