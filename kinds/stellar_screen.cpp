// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/stellar_screen.h"

#include <cstring>

#include "image/drawing.h"
#include "kinds/blend.h"

namespace zx {
namespace {

// `source`: the bitmap (linear, every byte 0x0F), then each screen's 48 strip rows of 32.
constexpr size_t kStripRows = 48 * 32;
constexpr size_t kSourceBytes = kBitmapBytes + 2 * kStripRows;

// A strip's four lines share their attributes, and their bitmap bytes are all one byte (0x0F,
// or 0xF0 once inverted): the strip's first line is drawn, and each line below it whose bitmap
// row is the same is a copy of it. The classic colours' byte 3 is zero, so blendPaletteColour is
// blendPixel here.
ZX_DRAWING_CLONES void drawStellarPair(uint32_t* pixels, const uint8_t* bytes, int flashPhase) {
    const uint8_t* first = bytes + kBitmapBytes;
    const uint8_t* second = first + kStripRows;
    for (int y = 0; y < 192; ++y) {
        const uint8_t* bitmap = bytes + size_t(y) * 32;
        uint32_t* out = pixels + pixelIndex(kScreenPicture, 0, y);
        if (y % 4 != 0 && std::memcmp(bitmap, bitmap - 32, 32) == 0) {
            std::memcpy(out, out + 256, 256 * sizeof(uint32_t));  // the line above, stored after
            continue;
        }
        const size_t strips = size_t(y / 4) * 32;
        drawRowPair(out, bitmap, first + strips, bitmap, second + strips, flashPhase,
                    blendPaletteColour);
    }
}

}  // namespace

StellarScreen::StellarScreen(InputBytes input) : ScreenImage(SourceWrittenWhole{}, kSourceBytes) {
    if (!ok()) return;
    const uint8_t* file = input.data();
    uint8_t* out = source.get();
    std::memset(out, 0x0F, kBitmapBytes);
    for (int screen = 0; screen < 2; ++screen) {
        uint8_t* strips = out + kBitmapBytes + size_t(screen) * kStripRows;
        for (size_t row = 0; row < 48; ++row) {
            for (size_t column = 0; column < 32; ++column) {
                strips[row * 32 + column] = file[row * 64 + column / 2 * 4 + size_t(screen) * 2 + column % 2];
            }
        }
    }
    render();
}

void StellarScreen::render() { drawStellarPair(pixels.get(), source.get(), flashPhase); }

}  // namespace zx
