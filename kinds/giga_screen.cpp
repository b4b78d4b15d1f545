// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/giga_screen.h"

#include "image/drawing.h"
#include "kinds/blend.h"

namespace zx {
namespace {

ZX_DRAWING_CLONES void drawGigaScreen(uint32_t* pixels, const uint8_t* screens, int flashPhase,
                                      const ColourTables& tables) {
    drawScreenPair(pixels, kScreenPicture, {}, screens, screens + kScreenBytes, flashPhase,
                   Layout::normal, blendPixel, tables);
}

}  // namespace

GigaScreen::GigaScreen(InputBytes input) : ScreenImage(input, kGigaScreenBytes) {
    if (ok()) render();
}

// One pass: each pixel is the first screen's colour with the second's blended in, so the blend
// never sees what the buffer held before.
void GigaScreen::render() {
    drawGigaScreen(pixels.get(), source.get(), flashPhase, *colours);
}

void GigaScreen::invert() {
    ScreenImage::invert();
    invertBytes(source.get() + kScreenBytes, kBitmapBytes);
}

}  // namespace zx
