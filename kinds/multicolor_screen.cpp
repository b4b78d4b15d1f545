#include "kinds/multicolor_screen.h"

namespace zx {

MulticolorScreen::MulticolorScreen(const uint8_t* bytes) : ScreenImage(bytes, kMulticolorBytes) {
    if (ok()) render();
}

void MulticolorScreen::render() {
    drawMulticolorPicture(pixels.get(), source.get(), flashPhase, writePixel);
}

}  // namespace zx
