// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/multicolor_strips.h"

namespace zx {
namespace {

ZX_DRAWING_CLONES void drawStripPicture(uint32_t* pixels, const uint8_t* bytes, int lines,
                                        int flashPhase) {
    drawStrips(pixels, kScreenPicture, {}, bytes, bytes + kBitmapBytes, lines, flashPhase,
               writePixel);
}

}  // namespace

template <int Lines>
void MulticolorStripScreen<Lines>::render() {
    drawStripPicture(pixels.get(), source.get(), Lines, flashPhase);
}

// render() is defined in this source file, not the header, so a height not instantiated here would
// fail to link.
template class MulticolorStripScreen<1>;
template class MulticolorStripScreen<2>;
template class MulticolorStripScreen<4>;

}  // namespace zx
