// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/multicolor_screen.h"

namespace zx {
namespace {

ZX_DRAWING_CLONES void drawPicture(uint32_t* pixels, const uint8_t* picture, int flashPhase,
                                   const ColourTables& tables) {
    // Pixel (20, 3) takes its bit from byte 32 * 3 + 2 = 98 and its colours from byte 6144 + 98 =
    // 6242.
    drawMulticolorPicture(pixels, kScreenPicture, {}, picture, flashPhase, writePixel, tables);
}

}  // namespace

MulticolorScreen::MulticolorScreen(InputBytes input) : ScreenImage(input, kMulticolorBytes) {
    // Skipped when ok() is false, as render() reads `source` and writes `pixels`.
    if (ok()) render();
}

void MulticolorScreen::render() {
    drawPicture(pixels.get(), source.get(), flashPhase, *colours);
}

}  // namespace zx
