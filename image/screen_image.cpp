#include "image/screen_image.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "image/screen.h"

namespace zx {
namespace {

void put16(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
}

void put32(uint8_t* out, uint32_t value) {
    put16(out, value);
    put16(out + 2, value >> 16);
}

}  // namespace

BmpInfo BmpInfo::forSize(int32_t width, int32_t height) {
    BmpInfo info;
    info.biWidth = width;
    info.biHeight = height;
    info.biSizeImage = uint32_t(uint64_t(uint32_t(width)) * uint32_t(height) * 4);
    return info;
}

void BmpInfo::store(uint8_t out[44]) const {
    put32(out + 0, biSize);
    put32(out + 4, uint32_t(biWidth));
    put32(out + 8, uint32_t(biHeight));
    put16(out + 12, biPlanes);
    put16(out + 14, biBitCount);
    put32(out + 16, biCompression);
    put32(out + 20, biSizeImage);
    put32(out + 24, uint32_t(biXPelsPerMeter));
    put32(out + 28, uint32_t(biYPelsPerMeter));
    put32(out + 32, biClrUsed);
    put32(out + 36, biClrImportant);
    std::memcpy(out + 40, colourEntry, 4);
}

void storeBmpHeader(const BmpInfo& info, uint8_t out[kBmpHeaderBytes]) {
    out[0] = 'B';
    out[1] = 'M';
    put32(out + 2, info.biSizeImage + uint32_t(kBmpHeaderBytes));
    put32(out + 6, 0);  // two reserved words
    put32(out + 10, uint32_t(kBmpHeaderBytes));
    info.store(out + 14);
}

ScreenImage::ScreenImage(const uint8_t* bytes, size_t length)
    : ScreenImage(SourceWrittenWhole{}, length) {
    if (source) std::memcpy(source.get(), bytes, length);
}

ScreenImage::ScreenImage(SourceWrittenWhole, size_t length)
    : source(new (std::nothrow) uint8_t[length]),
      pixels(new (std::nothrow) uint32_t[kPixelBufferPixels]) {
    // Every kind's first drawing writes each of the 49152 image pixels, so only the slack after
    // the image needs its zeros; clearing the image too would cost as much as drawing it.
    if (pixels) std::fill(pixels.get() + kImagePixels, pixels.get() + kPixelBufferPixels, 0u);
    resetScaledSize();
}

ScreenImage::~ScreenImage() = default;

int ScreenImage::toggleFlash() {
    flashPhase ^= 1;
    render();
    return 1;
}

void ScreenImage::nextMode() {}

void ScreenImage::prevMode() {}

void ScreenImage::render() { renderNormal(); }

void ScreenImage::resetScaledSize() {
    scaledInfo.biWidth = 0;
    scaledInfo.biHeight = 0;
}

void ScreenImage::invert() {
    invertBytes(source.get(), kBitmapBytes);
}

namespace {

ZX_DRAWING_CLONES void drawNormal(uint32_t* pixels, const uint8_t* screen, int flashPhase) {
    drawScreen(pixels, screen, flashPhase, Layout::normal, writePixel);
}

}  // namespace

void ScreenImage::renderNormal() { drawNormal(pixels.get(), source.get(), flashPhase); }

bool ScreenImage::saveBmp(const std::string& fileName, Files& files) const {
    uint8_t header[kBmpHeaderBytes];
    storeBmpHeader(info, header);
    const size_t imageBytes = info.biSizeImage;
    const uint8_t* image = reinterpret_cast<const uint8_t*>(pixels.get());
    // The pixel buffer is the BMP's pixel data on a little-endian host; elsewhere each pixel
    // is put into file byte order first.
    std::vector<uint8_t> swapped;
    if constexpr (std::endian::native != std::endian::little) {
        swapped.resize(imageBytes);
        for (size_t i = 0; i < imageBytes / 4; ++i) {
            const uint32_t p = pixels[i];
            for (int k = 0; k < 4; ++k) swapped[4 * i + k] = uint8_t(p >> (8 * k));
        }
        image = swapped.data();
    }
    const ByteSpan parts[] = {ByteSpan(header, kBmpHeaderBytes), ByteSpan(image, imageBytes)};
    return files.writeFile(fileName, parts) == Outcome::ok;
}

}  // namespace zx
