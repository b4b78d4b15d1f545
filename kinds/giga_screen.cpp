#include "kinds/giga_screen.h"

#include "image/screen.h"
#include "kinds/blend.h"

namespace zx {

GigaScreen::GigaScreen(const uint8_t* bytes) : ScreenImage(bytes, kGigaScreenBytes) {
    if (ok()) render();
}

// One pass: each pixel is the first screen's colour with the second's blended in, so the blend
// never sees what the buffer held before.
void GigaScreen::render() {
    drawScreenPair(pixels.get(), source.get(), source.get() + kScreenBytes, flashPhase,
                   Layout::normal, blendPixel);
}

void GigaScreen::invert() {
    ScreenImage::invert();
    uint8_t* second = source.get() + kScreenBytes;
    for (size_t i = 0; i < kBitmapBytes; ++i) second[i] = uint8_t(~second[i]);
}

}  // namespace zx
