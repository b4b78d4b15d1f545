#include "kinds/tricolor_screen.h"

#include "kinds/planes.h"

namespace zx {

TricolorScreen::TricolorScreen(const uint8_t* bytes) : ScreenImage(bytes, kPlanesBytes) {
    if (ok()) render();
}

int TricolorScreen::toggleFlash() { return 0; }

void TricolorScreen::render() { renderPlanes(pixels.get(), source.get(), Layout::normal); }

void TricolorScreen::invert() {
    for (size_t i = 0; i < kPlanesBytes; ++i) source[i] = uint8_t(~source[i]);
}

}  // namespace zx
