// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/tricolor_brg_screen.h"

#include <cstring>

#include "kinds/planes.h"

namespace zx {

// `source` holds the planes in the order renderPlanes draws: red, green, blue.
TricolorBrgScreen::TricolorBrgScreen(InputBytes input)
    : ScreenImage(SourceWrittenWhole{}, kPlanesBytes) {
    if (!ok()) return;
    const uint8_t* file = input.data();
    std::memcpy(source.get(), file + kPlaneBytes, 2 * kPlaneBytes);       // red, green
    std::memcpy(source.get() + 2 * kPlaneBytes, file, kPlaneBytes);        // blue
    render();
}

void TricolorBrgScreen::toggleFlash() {}

void TricolorBrgScreen::render() {
    renderPlanes(pixels.get(), kScreenPicture, {}, source.get(), Layout::normal);
}

void TricolorBrgScreen::invert() { invertBytes(source.get(), kPlanesBytes); }

}  // namespace zx
