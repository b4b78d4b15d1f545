#include "kinds/giga_screen.h"

#include "image/screen.h"
#include "kinds/blend.h"

namespace zx {

GigaScreen::GigaScreen(const uint8_t* bytes) : ScreenImage(bytes, kGigaScreenBytes) {
    if (ok()) render();
}

// The first screen writes every pixel, so the blend never sees what the buffer held before.
void GigaScreen::render() {
    drawScreen(pixels.get(), source.get(), flashPhase, Layout::normal, writePixel);
    drawScreen(pixels.get(), source.get() + kScreenBytes, flashPhase, Layout::normal, blendPixel);
}

void GigaScreen::invert() {
    ScreenImage::invert();
    uint8_t* second = source.get() + kScreenBytes;
    for (size_t i = 0; i < kBitmapBytes; ++i) second[i] = uint8_t(~second[i]);
}

}  // namespace zx
