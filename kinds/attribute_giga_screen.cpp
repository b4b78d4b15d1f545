// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/attribute_giga_screen.h"

#include <cstring>

#include "image/drawing.h"
#include "kinds/blend.h"

namespace zx {
namespace {

// Expands the file once into two ordinary screens in source, the same texture under different
// attributes, so that render and invert need only source, not the input.
constexpr size_t kTextureAt = 84;
constexpr size_t kFirstAttributesAt = 92;
constexpr size_t kSecondAttributesAt = 860;

ZX_DRAWING_CLONES void drawAttributeGigaPair(uint32_t* pixels, const uint8_t* screens, int flashPhase) {
    drawScreenPair(pixels, kScreenPicture, {}, screens, screens + kScreenBytes, flashPhase,
                   Layout::normal, blendPixel);
}

}  // namespace

// `source` holds the two screens the file stands for, one after the other.
AttributeGigaScreen::AttributeGigaScreen(InputBytes input)
    : ScreenImage(SourceWrittenWhole{}, 2 * kScreenBytes) {
    if (!ok()) return;
    const uint8_t* file = input.data();
    for (int screen = 0; screen < 2; ++screen) {
        uint8_t* out = source.get() + size_t(screen) * kScreenBytes;
        // rowOffset puts each pixel line in screen address order, while the texture repeats every
        // eight lines: y = 13 takes byte 84 + 5 = 89.
        for (int y = 0; y < 192; ++y) std::memset(out + rowOffset(y, Layout::normal), file[kTextureAt + size_t(y % 8)], 32);
        std::memcpy(out + kAttributeOffset, file + (screen ? kSecondAttributesAt : kFirstAttributesAt), 768);
    }
    render();
}

void AttributeGigaScreen::render() { drawAttributeGigaPair(pixels.get(), source.get(), flashPhase); }

void AttributeGigaScreen::invert() {
    // Each screen holds its own copy of the texture, so both are inverted; the attributes after
    // kBitmapBytes stay unchanged.
    invertBytes(source.get(), kBitmapBytes);
    invertBytes(source.get() + kScreenBytes, kBitmapBytes);
}

}  // namespace zx
