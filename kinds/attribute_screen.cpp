// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/attribute_screen.h"

#include <cstring>

#include "image/screen.h"

namespace zx {

// Builds an ordinary screen from attributes alone: the checkerboard fills the bitmap line by line
// through rowOffset, the input's 768 bytes go in at kAttributeOffset, and renderNormal draws the
// result.
void fillCheckerboard(uint8_t* bitmap) {
    for (int y = 0; y < 192; ++y) std::memset(bitmap + rowOffset(y, Layout::normal), checkerboardByte(y), 32);
}

AttributeScreen::AttributeScreen(InputBytes input) : ScreenImage(SourceWrittenWhole{}, kScreenBytes) {
    if (!ok()) return;
    fillCheckerboard(source.get());
    std::memcpy(source.get() + kAttributeOffset, input.data(), kAttributeScreenBytes);
    renderNormal();
}

}  // namespace zx
