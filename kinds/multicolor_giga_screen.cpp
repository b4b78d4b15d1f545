#include "kinds/multicolor_giga_screen.h"

#include "kinds/blend.h"

namespace zx {

MulticolorGigaScreen::MulticolorGigaScreen(const uint8_t* bytes)
    : ScreenImage(bytes, kMulticolorGigaBytes) {
    if (ok()) render();
}

// The first picture writes every pixel, so the blend never sees what the buffer held before.
void MulticolorGigaScreen::render() {
    drawMulticolorPicture(pixels.get(), source.get(), flashPhase, writePixel);
    drawMulticolorPicture(pixels.get(), source.get() + kMulticolorBytes, flashPhase, blendPixel);
}

void MulticolorGigaScreen::invert() {
    ScreenImage::invert();
    uint8_t* second = source.get() + kMulticolorBytes;
    for (size_t i = 0; i < kBitmapBytes; ++i) second[i] = uint8_t(~second[i]);
}

}  // namespace zx
