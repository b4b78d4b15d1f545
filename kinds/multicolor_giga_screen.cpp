// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/multicolor_giga_screen.h"

#include "kinds/blend.h"

namespace zx {
namespace {

ZX_DRAWING_CLONES void drawPictures(uint32_t* pixels, const uint8_t* pictures, int flashPhase,
                                    const ColourTables& tables) {
    drawMulticolorPicturePair(pixels, kScreenPicture, {}, pictures, pictures + kMulticolorBytes,
                              flashPhase, blendPaletteColour, tables);
}

}  // namespace

MulticolorGigaScreen::MulticolorGigaScreen(InputBytes input)
    : ScreenImage(input, kMulticolorGigaBytes) {
    if (ok()) render();
}

// One pass: each pixel is the first picture's colour with the second's blended in, so the blend
// never sees what the buffer held before.
void MulticolorGigaScreen::render() {
    drawPictures(pixels.get(), source.get(), flashPhase, *colours);
}

void MulticolorGigaScreen::invert() {
    ScreenImage::invert();
    invertBytes(source.get() + kMulticolorBytes, kBitmapBytes);
}

}  // namespace zx
