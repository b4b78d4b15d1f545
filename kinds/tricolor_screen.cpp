// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/tricolor_screen.h"

#include "kinds/planes.h"

namespace zx {

// Uses the input's planes as they stand, already in the order renderPlanes draws. Inverting
// changes only the source bytes, so a render must follow to show it.
TricolorScreen::TricolorScreen(InputBytes input) : ScreenImage(input, kPlanesBytes) {
    if (ok()) render();
}

void TricolorScreen::toggleFlash() {}

void TricolorScreen::render() {
    renderPlanes(pixels.get(), kScreenPicture, {}, source.get(), Layout::normal);
    recolourFullColours();
}

void TricolorScreen::invert() {
    invertBytes(source.get(), kPlanesBytes);
}

}  // namespace zx
