// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/border_screen.h"

#include <algorithm>
#include <cstring>

#include "image/screen.h"
#include "kinds/multicolor_strips.h"

namespace zx {
namespace {

// The 8 x 4 picture's `source`: bitmap, then the 48 strip rows of 32 from the top, then the border.
constexpr size_t kStripsAt = kBitmapBytes;
constexpr size_t kStripBorderAt = kBitmapBytes + 48 * 32;

ZX_DRAWING_CLONES void drawScreenPicture(uint32_t* pixels, const uint8_t* screen, int flashPhase) {
    drawScreen(pixels, kBorderPicture, kBorderOrigin, screen, flashPhase, Layout::normal, writePixel);
}

ZX_DRAWING_CLONES void drawStripPicture(uint32_t* pixels, const uint8_t* bytes, int flashPhase) {
    // Each attribute row colours 4 pixel lines, so the 48 rows cover all 192.
    drawStrips(pixels, kBorderPicture, kBorderOrigin, bytes, bytes + kStripsAt, 4, flashPhase,
               writePixel);
}

}  // namespace

// Consumes the border strictly in order, one byte for each 16 pixels outside the picture: 112 rows
// of 24 and 192 rows of 8 make 4224 bytes.
void drawSpanBorder(uint32_t* pixels, const uint8_t* border) {
    for (int y = 0; y < kBorderPicture.height; ++y) {
        uint32_t* row = pixels + pixelIndex(kBorderPicture, 0, y);
        for (int x = 0; x < kBorderPicture.width; x += 16) {
            // Testing the left pixel is enough, as the picture's edges at 64 and 320 are multiples
            // of 16. Skipping before the read keeps bytes and spans in step.
            if (insidePicture(x, y)) continue;
            const uint8_t spans = *border++;
            std::fill_n(row + x, 8, Palette16[spans & 7]);
            std::fill_n(row + x + 8, 8, Palette16[(spans >> 3) & 7]);
        }
    }
}

BorderScreen::BorderScreen(InputBytes input)
    : ScreenImage(input, kBorderScreenBytes, kBorderPicture) {
    if (ok()) render();
}

void BorderScreen::render() {
    // The border takes no flash phase, so only the picture can differ between phases.
    drawSpanBorder(pixels.get(), source.get() + kScreenBytes);
    drawScreenPicture(pixels.get(), source.get(), flashPhase);
}

BorderMulticolorScreen::BorderMulticolorScreen(InputBytes input)
    : ScreenImage(SourceWrittenWhole{}, kBorderMulticolorBytes, kBorderPicture) {
    if (!ok()) return;
    const uint8_t* file = input.data();
    uint8_t* out = source.get();
    std::memcpy(out, file, kBitmapBytes);
    for (size_t row = 0; row < 48; ++row) {
        // Even strip rows take the upper-half attributes, odd ones the lower: row 5 reads from
        // 6912 + 64 = 6976, character row 2.
        const size_t half = row % 2 ? kScreenBytes : kAttributeOffset;
        std::memcpy(out + kStripsAt + 32 * row, file + half + 32 * (row / 2), 32);
    }
    // Only the attributes are reordered; the border lands at 6144 + 48 * 32 = 7680, its offset in
    // the file too.
    std::memcpy(out + kStripBorderAt, file + 7680, kBorderMulticolorBytes - 7680);
    render();
}

void BorderMulticolorScreen::render() {
    drawSpanBorder(pixels.get(), source.get() + kStripBorderAt);
    drawStripPicture(pixels.get(), source.get(), flashPhase);
}

}  // namespace zx
