// SPDX-License-Identifier: GPL-2.0-or-later
#include "image/screen_image.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "image/drawing.h"
#include "image/palette.h"

namespace zx {

size_t pixelBufferPixels(PictureSize size) {
    if (size.width < 1 || size.height < 1) return 0;
    constexpr size_t kMost = std::numeric_limits<size_t>::max() / sizeof(uint32_t);
    const size_t width = size_t(size.width), height = size_t(size.height);
    // image + slack = width * (height + 2) + 1, each step checked against kMost.
    if (height + 2 > kMost / width) return 0;
    const size_t rows = width * (height + 2);
    return rows < kMost ? rows + 1 : 0;
}

ScreenImage::ScreenImage(InputBytes input, size_t length, PictureSize size)
    : ScreenImage(SourceWrittenWhole{}, length, size) {
    if (source) std::memcpy(source.get(), input.data(), std::min(length, input.size()));
}

ScreenImage::ScreenImage(SourceWrittenWhole, size_t length, PictureSize size)
    : source(new (std::nothrow) uint8_t[length]), colours(&kClassicColours), width_(size.width),
      height_(size.height) {
    const size_t bufferPixels = pixelBufferPixels(size);
    if (bufferPixels == 0) return;
    pixels.reset(new (std::nothrow) uint32_t[bufferPixels]);
    // Every kind's first drawing writes each of the image pixels, so only the slack after the
    // image needs its zeros; clearing the image too would cost as much as drawing it.
    const size_t imagePixels = size_t(width_) * size_t(height_);
    if (pixels) std::fill(pixels.get() + imagePixels, pixels.get() + bufferPixels, 0u);
}

ScreenImage::~ScreenImage() = default;

void ScreenImage::toggleFlash() {
    flashPhase ^= 1;
    render();
}

void ScreenImage::nextMode() {}

void ScreenImage::prevMode() {}

void ScreenImage::advanceMode(int32_t steps) {
    for (int32_t step = 0; step < steps; ++step) {
        const int32_t before = mode;
        nextMode();
        if (mode == before) break;
    }
}

void ScreenImage::render() { renderNormal(); }

void ScreenImage::usePalette(std::shared_ptr<const Palette> chosen) {
    palette = std::move(chosen);
    colours = &palette->tables;
    render();
}

void ScreenImage::recolourFullColours() {
    if (!palette) return;
    uint32_t* p = pixels.get();
    const size_t count = size_t(width_) * size_t(height_);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = p[i];
        const size_t number = (c >> 16 & 1) << 1 | (c >> 8 & 1) << 2 | (c & 1);
        p[i] = palette->numbers[number == 0 ? 0 : number + 8];
    }
}

void ScreenImage::invert() {
    invertBytes(source.get(), kBitmapBytes);
}

namespace {

// The classic colours' drawing is its own function, the tables a constant in it, as it was
// before palettes could be chosen; a chosen palette's tables are read through the pointer.
ZX_DRAWING_CLONES void drawNormal(uint32_t* pixels, const uint8_t* screen, int flashPhase) {
    drawScreen(pixels, kScreenPicture, {}, screen, flashPhase, Layout::normal, writePixel);
}

ZX_DRAWING_CLONES void drawNormalIn(uint32_t* pixels, const uint8_t* screen, int flashPhase,
                                    const ColourTables& tables) {
    drawScreen(pixels, kScreenPicture, {}, screen, flashPhase, Layout::normal, writePixel, tables);
}

}  // namespace

void ScreenImage::renderNormal() {
    if (colours == &kClassicColours) {
        drawNormal(pixels.get(), source.get(), flashPhase);
    } else {
        drawNormalIn(pixels.get(), source.get(), flashPhase, *colours);
    }
}

}  // namespace zx
