#include "kinds/tricolor_screen.h"

#include "kinds/planes.h"

namespace zx {

TricolorScreen::TricolorScreen(const uint8_t* bytes) : ScreenImage(bytes, kPlanesBytes) {
    if (ok()) render();
}

int TricolorScreen::toggleFlash() { return 0; }

void TricolorScreen::render() { renderPlanes(pixels.get(), source.get(), Layout::normal); }

void TricolorScreen::invert() {
    invertBytes(source.get(), kPlanesBytes);
}

}  // namespace zx
