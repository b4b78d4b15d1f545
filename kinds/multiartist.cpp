// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/multiartist.h"

#include <algorithm>
#include <cstring>

#include "image/drawing.h"
#include "kinds/blend.h"

namespace zx {
namespace {

constexpr size_t kHeader = 256;
constexpr size_t kAttributesAt = kHeader + 2 * kBitmapBytes;  // 12544
constexpr size_t kInnerBytes = 192 * 16;                      // columns 8-23 of one screen
constexpr size_t kOuterAt = kAttributesAt + 2 * kInnerBytes;  // 18688
constexpr size_t kOuterBytes = 24 * 16;

// `source`: the two bitmaps, then each screen's attributes widened to a row of 32 a line.
constexpr size_t kLineAttributes = 192 * 32;
constexpr size_t kSourceBytes = 2 * kBitmapBytes + 2 * kLineAttributes;

int stripHeightOf(uint8_t stored) { return stored == 1 || stored == 2 || stored == 4 ? stored : 8; }

// Screen `screen`'s line attributes of an 8 x 1 file.
void widenSplitStrips(const uint8_t* file, int screen, uint8_t* lines) {
    const uint8_t* inner = file + kAttributesAt + size_t(screen) * kInnerBytes;
    const uint8_t* outer = file + kOuterAt + size_t(screen) * kOuterBytes;
    for (int y = 0; y < 192; ++y) {
        uint8_t* row = lines + size_t(y) * 32;
        const uint8_t* sides = outer + size_t(y / 8) * 16;
        std::memcpy(row, sides, 8);
        std::memcpy(row + 8, inner + size_t(y) * 16, 16);
        std::memcpy(row + 24, sides + 8, 8);
    }
}

// Screen `screen`'s line attributes of a file of strips `height` lines high.
void widenStrips(const uint8_t* file, int height, int screen, uint8_t* lines) {
    const size_t rows = size_t(192 / height);
    const uint8_t* strips = file + kAttributesAt + size_t(screen) * rows * 32;
    for (int y = 0; y < 192; ++y) std::memcpy(lines + size_t(y) * 32, strips + size_t(y / height) * 32, 32);
}

// Each byte of either screen has colours of its own, blended pixel by pixel; the classic colours'
// byte 3 is zero, so blendPaletteColour is blendPixel here.
ZX_DRAWING_CLONES void drawMultiArtistPair(uint32_t* pixels, const uint8_t* bytes, int flashPhase) {
    const uint8_t* first = bytes;
    const uint8_t* second = bytes + kBitmapBytes;
    const uint8_t* firstLines = bytes + 2 * kBitmapBytes;
    const uint8_t* secondLines = firstLines + kLineAttributes;
    for (int y = 0; y < 192; ++y) {
        const size_t at = rowOffset(y, Layout::normal), line = size_t(y) * 32;
        drawRowPair(pixels + pixelIndex(kScreenPicture, 0, y), first + at, firstLines + line,
                    second + at, secondLines + line, flashPhase, blendPaletteColour);
    }
}

}  // namespace

MultiArtistScreen::MultiArtistScreen(InputBytes input)
    : ScreenImage(SourceWrittenWhole{}, kSourceBytes) {
    if (!ok()) return;
    const uint8_t* file = input.data();
    uint8_t* out = source.get();
    std::memcpy(out, file + kHeader, 2 * kBitmapBytes);
    const int height = stripHeightOf(file[4]);
    for (int screen = 0; screen < 2; ++screen) {
        uint8_t* lines = out + 2 * kBitmapBytes + size_t(screen) * kLineAttributes;
        if (height == 1) {
            widenSplitStrips(file, screen, lines);
        } else {
            widenStrips(file, height, screen, lines);
        }
    }
    render();
}

void MultiArtistScreen::render() { drawMultiArtistPair(pixels.get(), source.get(), flashPhase); }

void MultiArtistScreen::invert() { invertBytes(source.get(), 2 * kBitmapBytes); }

}  // namespace zx
