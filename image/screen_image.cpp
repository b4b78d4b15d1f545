#include "image/screen_image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/drawing.h"

namespace zx {
ScreenImage::ScreenImage(InputBytes input, size_t length)
    : ScreenImage(SourceWrittenWhole{}, length) {
    if (source) std::memcpy(source.get(), input.data(), std::min(length, input.size()));
}

ScreenImage::ScreenImage(SourceWrittenWhole, size_t length)
    : source(new (std::nothrow) uint8_t[length]),
      pixels(new (std::nothrow) uint32_t[kPixelBufferPixels]) {
    // Every kind's first drawing writes each of the 49152 image pixels, so only the slack after
    // the image needs its zeros; clearing the image too would cost as much as drawing it.
    if (pixels) std::fill(pixels.get() + kImagePixels, pixels.get() + kPixelBufferPixels, 0u);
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

void ScreenImage::invert() {
    invertBytes(source.get(), kBitmapBytes);
}

namespace {

ZX_DRAWING_CLONES void drawNormal(uint32_t* pixels, const uint8_t* screen, int flashPhase) {
    drawScreen(pixels, screen, flashPhase, Layout::normal, writePixel);
}

}  // namespace

void ScreenImage::renderNormal() { drawNormal(pixels.get(), source.get(), flashPhase); }

}  // namespace zx
