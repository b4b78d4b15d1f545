// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/evolution_screen.h"

#include <algorithm>

namespace zx {
namespace {

// Turns the file's header and palette into an indexed picture. The base is built first, from the
// clamped size and the bit depth; the palette is then decoded into colours256, which must be
// filled before drawFirst looks the indices up in it.
constexpr int32_t kMostSide = 1024;

uint32_t word(std::span<const uint8_t> file, size_t at) {
    return uint32_t(byteAt(file, at)) | uint32_t(byteAt(file, at + 1)) << 8;
}

bool fourBits(std::span<const uint8_t> file) {
    return byteAt(file, 7) == 1;
}

PictureSize sizeOf(std::span<const uint8_t> file) {
    int32_t width = std::clamp(int32_t(word(file, 8)), 1, kMostSide);
    // Two pixels share a byte, so an odd width loses a column: 7 becomes 6, but 1 becomes 2.
    if (fourBits(file) && width % 2 != 0) width = std::max(2, width - 1);
    return {width, std::clamp(int32_t(word(file, 10)), 1, kMostSide)};
}

uint32_t entryColour(uint32_t c) {
    const uint32_t r = c >> 10 & 31, g = c >> 5 & 31, b = c & 31;
    if (c & 0x8000) return r << 19 | g << 11 | b << 3;
    if (r > 24 || g > 24 || b > 24) return 0;
    return (r * 255 / 24) << 16 | (g * 255 / 24) << 8 | b * 255 / 24;
}

}  // namespace

EvolutionScreen::EvolutionScreen(std::span<const uint8_t> file)
    : IndexedScreen(sizeOf(file), fourBits(file) ? 4 : 8, IndexOrder::rows) {
    if (!ok()) return;
    const size_t paletteAt = 14 + word(file, 12), pixelsAt = 16 + word(file, 14);
    // The unsigned difference would wrap if the pixels started before the palette. Offsets 0 and
    // 512 give 514 / 2 = 257 entries, cut to 256.
    const size_t entries =
        pixelsAt > paletteAt ? std::min<size_t>((pixelsAt - paletteAt) / 2, 256) : 0;
    for (size_t i = 0; i < entries; ++i) colours256[i] = entryColour(word(file, paletteAt + 2 * i));
    drawFirst(file, pixelsAt);
}

}  // namespace zx
