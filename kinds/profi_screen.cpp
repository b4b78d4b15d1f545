// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/profi_screen.h"

#include <algorithm>

#include "image/palette.h"
#include "image/screen.h"
#include "kinds/indexed_screen.h"

namespace zx {
namespace {

constexpr int32_t kMostSide = 1024;
constexpr uint8_t kPaletteFollows = 19;

PictureSize sizeOf(std::span<const uint8_t> file) {
    const int32_t width = int32_t(byteAt(file, 0)) | int32_t(byteAt(file, 1)) << 8;
    const int32_t height = int32_t(byteAt(file, 2)) | int32_t(byteAt(file, 3)) << 8;
    return {std::clamp(width / 8 * 8, 8, kMostSide), std::clamp(height, 1, kMostSide)};
}

size_t rowsBytes(PictureSize size) { return size_t(size.width) / 4 * size_t(size.height); }

}  // namespace

ProfiScreen::ProfiScreen(std::span<const uint8_t> file)
    : ScreenImage(SourceWrittenWhole{}, rowsBytes(sizeOf(file)), sizeOf(file)) {
    if (!ok()) return;
    const size_t bytes = rowsBytes(size());
    for (size_t i = 0; i < bytes; ++i) source[i] = byteAt(file, kProfiHeaderBytes + i);
    hasOwn = byteAt(file, 9) == kPaletteFollows;
    for (size_t i = 0; hasOwn && i < 16; ++i) own[i] = ulaPlusColour(byteAt(file, 10 + i));
    render();
}

void ProfiScreen::render() {
    const std::array<uint32_t, 16>& numbers = palette ? palette->numbers : hasOwn ? own : Palette16;
    const uint8_t* pair = source.get();
    for (int32_t y = 0; y < height(); ++y) {
        uint32_t* out = pixels.get() + pixelIndex(size(), 0, y);
        for (int32_t x = 0; x < width(); x += 8, pair += 2) {
            const uint8_t bits = pair[0], a = pair[1];
            const uint32_t ink = numbers[size_t((a >> 3 & 8) | (a & 7))];
            const uint32_t paper = numbers[size_t((a >> 4 & 8) | (a >> 3 & 7))];
            for (int bit = 0; bit < 8; ++bit) out[x + bit] = (bits >> (7 - bit)) & 1 ? ink : paper;
        }
    }
}

void ProfiScreen::invert() {
    for (size_t i = 0; i < rowsBytes(size()); i += 2) source[i] = uint8_t(~source[i]);
}

}  // namespace zx
