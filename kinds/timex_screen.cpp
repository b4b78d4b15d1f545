// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/timex_screen.h"

#include <algorithm>
#include <cstring>

#include "image/drawing.h"
#include "kinds/blend.h"

namespace zx {
namespace {

constexpr size_t kColourByte = 2 * kBitmapBytes;

ZX_DRAWING_CLONES void drawHiColour(uint32_t* pixels, const uint8_t* bytes, int flashPhase,
                                    const ColourTables& tables) {
    for (int y = 0; y < 192; ++y) {
        const size_t row = rowOffset(y, Layout::normal);
        drawRow(pixels + pixelIndex(kScreenPicture, 0, y), bytes + row, bytes + kBitmapBytes + row,
                flashPhase, writePixel, tables);
    }
}

// The hi-res colours as the attribute of bright ink n on bright paper 7 - n.
ColourLanes hiResColours(const ColourTables& tables, uint8_t colour) {
    const uint8_t ink = colour >> 3 & 7;
    return tables.lanes[0][size_t(0x40 | (7 - ink) << 3 | ink)];
}

ZX_DRAWING_CLONES void drawHiRes(uint32_t* pixels, const uint8_t* bytes,
                                 const ColourTables& tables) {
    const ColourLanes colours = hiResColours(tables, bytes[kColourByte]);
    for (int y = 0; y < 192; ++y) {
        const size_t row = rowOffset(y, Layout::normal);
        uint32_t* out = pixels + pixelIndex(kTimexHiResPicture, 0, y);
        for (size_t c = 0; c < 32; ++c, out += 16) {
            drawByte(out, bytes[row + c], colours, writePixel);
            drawByte(out + 8, bytes[kBitmapBytes + row + c], colours, writePixel);
        }
    }
}

// Two hi-res pictures at once, the second blended into the first: each pixel written once. Each
// picture has one ink and one paper, so the four blended colours are made once.
InkPaper inkAndPaper(const ColourLanes& lanes) {
    return {lanes.paper ^ lanes.difference, lanes.paper};
}

// The four blended colours in all lanes of a vector of eight (GCC and Clang), made once a
// picture: the baseline build then makes two SSE2 operations of each step of a byte pair's
// pixels, where the kit's drawBytePair comes out there as a mix of vector and scalar ones.
using Eight = uint32_t __attribute__((vector_size(32)));

struct BlendedLanes {
    Eight papers, firstInk, secondInk, inks;
};

BlendedLanes lanesOf(const BlendedColours& c) {
    const Eight zero = {};
    return {zero + c.papers, zero + c.firstInk, zero + c.secondInk, zero + c.inks};
}

// drawBytePair's pixels: the blend of the first picture's colour by `firstBits` with the
// second's by `secondBits`, bit 7 first.
inline void drawBytePairLanes(uint32_t* out, uint8_t firstBits, uint8_t secondBits,
                              const BlendedLanes& c) {
    Eight m, n;
    std::memcpy(&m, kByteMasks[firstBits].data(), sizeof m);
    std::memcpy(&n, kByteMasks[secondBits].data(), sizeof n);
    const Eight colour = c.papers ^ (n & c.secondInk) ^ (m & (c.firstInk ^ (n & c.inks)));
    std::memcpy(out, &colour, sizeof colour);
}

ZX_DRAWING_CLONES void drawHiResPair(uint32_t* pixels, const uint8_t* first, const uint8_t* second,
                                     const ColourTables& tables) {
    const BlendedLanes blended = lanesOf(
        blendedColours(inkAndPaper(hiResColours(tables, first[kColourByte])),
                       inkAndPaper(hiResColours(tables, second[kColourByte])), blendPaletteColour));
    for (int y = 0; y < 192; ++y) {
        const size_t row = rowOffset(y, Layout::normal);
        uint32_t* out = pixels + pixelIndex(kTimexHiResPicture, 0, y);
        for (size_t c = 0; c < 32; ++c, out += 16) {
            drawBytePairLanes(out, first[row + c], second[row + c], blended);
            drawBytePairLanes(out + 8, first[kBitmapBytes + row + c],
                              second[kBitmapBytes + row + c], blended);
        }
    }
}

}  // namespace

void copyFile(uint8_t* to, std::span<const uint8_t> file, size_t length) {
    const size_t have = std::min(length, file.size());
    std::copy_n(file.begin(), have, to);
    std::fill(to + have, to + length, 0);
}

TimexHiColourScreen::TimexHiColourScreen(std::span<const uint8_t> file)
    : TimexHiColourScreen(file, kTimexHiColourBytes) {
    if (ok()) render();
}

TimexHiColourScreen::TimexHiColourScreen(std::span<const uint8_t> file, size_t length)
    : ScreenImage(SourceWrittenWhole{}, length) {
    if (ok()) copyFile(source.get(), file, length);
}

void TimexHiColourScreen::render() {
    drawHiColour(pixels.get(), source.get(), flashPhase, *colours);
}

TimexHiResScreen::TimexHiResScreen(std::span<const uint8_t> file)
    : TimexHiResScreen(file, kTimexHiResBytes) {
    if (ok()) render();
}

TimexHiResScreen::TimexHiResScreen(std::span<const uint8_t> file, size_t length)
    : ScreenImage(SourceWrittenWhole{}, length, kTimexHiResPicture) {
    if (ok()) copyFile(source.get(), file, length);
}

void TimexHiResScreen::render() {
    drawHiRes(pixels.get(), source.get(), *colours);
}

void TimexHiResScreen::invert() {
    invertBytes(source.get(), kColourByte);
}

TimexHiResGigaScreen::TimexHiResGigaScreen(std::span<const uint8_t> file)
    : TimexHiResScreen(file, kTimexHiResGigaBytes) {
    if (ok()) render();
}

void TimexHiResGigaScreen::render() {
    drawHiResPair(pixels.get(), source.get(), source.get() + kTimexHiResBytes, *colours);
}

void TimexHiResGigaScreen::invert() {
    TimexHiResScreen::invert();
    invertBytes(source.get() + kTimexHiResBytes, kColourByte);
}

}  // namespace zx
