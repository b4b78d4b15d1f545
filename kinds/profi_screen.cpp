// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/profi_screen.h"

#include <algorithm>

#include "image/drawing.h"
#include "image/palette.h"
#include "image/screen.h"
#include "kinds/indexed_screen.h"

namespace zx {
namespace {

constexpr int32_t kMostSide = 1024;
constexpr uint8_t kPaletteFollows = 19;

// The width is rounded down to whole 8-pixel groups before it is clamped: 517 gives 512, while 5
// gives 0 and then 8. Both limits are multiples of 8, so the result is one too; a height of 0
// becomes 1.
PictureSize sizeOf(std::span<const uint8_t> file) {
    const int32_t width = int32_t(byteAt(file, 0)) | int32_t(byteAt(file, 1)) << 8;
    const int32_t height = int32_t(byteAt(file, 2)) | int32_t(byteAt(file, 3)) << 8;
    return {std::clamp(width / 8 * 8, 8, kMostSide), std::clamp(height, 1, kMostSide)};
}

// 512 x 240 takes 128 * 240 = 30720 bytes. As the width is a multiple of 8, a row is an even
// number of bytes and no pair is split between rows.
size_t rowsBytes(PictureSize size) {
    return size_t(size.width) / 4 * size_t(size.height);
}

// A colour byte's ink and paper as lanes, for all 256 bytes: ink is bits 0-2 with bit 6 as its
// brightness, paper bits 3-5 with bit 7.
using ColourByteLanes = std::array<ColourLanes, 256>;

// Paper is stored beside ink ^ paper, so XORing the two gives ink. Byte 47 (hex) picks ink 15 and
// paper 0.
ColourByteLanes lanesOf(const uint32_t* numbers) {
    ColourByteLanes lanes;
    for (size_t a = 0; a < 256; ++a) {
        const uint32_t ink = numbers[(a >> 3 & 8) | (a & 7)];
        const uint32_t paper = numbers[(a >> 4 & 8) | (a >> 3 & 7)];
        lanes[a] = {paper, ink ^ paper};
    }
    return lanes;
}

ZX_DRAWING_CLONES void drawPairs(uint32_t* pixels, PictureSize size, const uint8_t* pair,
                                 const ColourByteLanes& lanes) {
    for (int32_t y = 0; y < size.height; ++y) {
        uint32_t* out = pixels + pixelIndex(size, 0, y);
        for (int32_t x = 0; x < size.width; x += 8, pair += 2) {
            const ColourLanes colours = lanes[pair[1]];  // a copy no pixel store can alias
            drawByte(out + x, pair[0], colours, writePixel);
        }
    }
}

}  // namespace

ProfiScreen::ProfiScreen(std::span<const uint8_t> file)
    : ScreenImage(SourceWrittenWhole{}, rowsBytes(sizeOf(file)), sizeOf(file)) {
    if (!ok()) return;
    const size_t bytes = rowsBytes(size());
    // A file that ends within its header has no rows; without the test the unsigned subtraction
    // would wrap.
    const size_t have =
        file.size() > kProfiHeaderBytes ? std::min(bytes, file.size() - kProfiHeaderBytes) : 0;
    std::copy_n(file.begin() + std::ptrdiff_t(std::min(file.size(), kProfiHeaderBytes)), have,
                source.get());
    std::fill(source.get() + have, source.get() + bytes, 0);
    hasOwn = byteAt(file, 9) == kPaletteFollows;
    for (size_t i = 0; hasOwn && i < 16; ++i) own[i] = ulaPlusColour(byteAt(file, 10 + i));
    render();
}

// The lanes are made anew at each call, so a changed palette shows.
void ProfiScreen::render() {
    const std::array<uint32_t, 16>& numbers = palette ? palette->numbers : hasOwn ? own : Palette16;
    const ColourByteLanes lanes = lanesOf(numbers.data());
    drawPairs(pixels.get(), size(), source.get(), lanes);
}

// Even offsets hold the bitmap bytes, so attributes stay as they are. Only the source changes
// here; the pixels follow at the next render().
void ProfiScreen::invert() {
    for (size_t i = 0; i < rowsBytes(size()); i += 2) source[i] = uint8_t(~source[i]);
}

}  // namespace zx
