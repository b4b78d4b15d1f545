// The picture object that every picture kind specialises.
//
// A finished object holds a 256 x 192 image of 32-bit pixels 0x00RRGGBB (in memory and in the
// BMP file the bytes blue, green, red, 0), rows stored bottom-up exactly as the BMP file stores
// them: image row y starts at pixel (191 - y) * 256. The buffer carries two rows and one pixel of
// zero slack after the image, so a sampler may fetch the right and upper neighbours of any pixel.
// `source` is the kind's own copy of the input bytes it needs; every drawing operation redraws
// the whole image from `source`, `flashPhase` and `mode` alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/files.h"

namespace zx {

inline constexpr int kWidth = 256;
inline constexpr int kHeight = 192;
inline constexpr size_t kImagePixels = size_t{kWidth} * kHeight;            // 49152
inline constexpr size_t kImageBytes = kImagePixels * 4;                      // 196608
inline constexpr size_t kSlackPixels = 2 * kWidth + 1;                       // 2052 bytes
inline constexpr size_t kPixelBufferPixels = kImagePixels + kSlackPixels;    // 198660 bytes
inline constexpr size_t kInputBufferSize = 49152;
inline constexpr size_t kBmpHeaderBytes = 58;  // file header 14, information record 44

// The BITMAPINFOHEADER with the one zero colour entry that follows it: 44 bytes in the file.
struct BmpInfo {
    uint32_t biSize = 40;
    int32_t biWidth = kWidth;
    int32_t biHeight = kHeight;  // positive: rows bottom-up
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 32;
    uint32_t biCompression = 0;  // BI_RGB
    uint32_t biSizeImage = kImageBytes;
    int32_t biXPelsPerMeter = 10000;
    int32_t biYPelsPerMeter = 10000;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
    uint8_t colourEntry[4] = {0, 0, 0, 0};

    static BmpInfo forSize(int32_t width, int32_t height);
    // The 44 bytes as they stand in the file, little-endian.
    void store(uint8_t out[44]) const;
};

// The whole 58-byte header of a BMP file whose information record is `info`.
void storeBmpHeader(const BmpInfo& info, uint8_t out[kBmpHeaderBytes]);

class ScreenImage {
public:
    // The operation table, in slot order.
    virtual ~ScreenImage();
    virtual int toggleFlash();
    virtual void nextMode();
    virtual void prevMode();
    virtual void render();
    // Replaces the image with a copy scaled to `percent` (at least 1); false when the scaled
    // buffer cannot be obtained, in which case the image is left as it was.
    virtual bool rescale(int percent, int bilinear);
    virtual void resetScaledSize();
    virtual void invert();
    // Writes the current image as a BMP file; false when it cannot be created or written whole.
    virtual bool saveBmp(const std::string& fileName, Files& files) const;

    ScreenImage(const ScreenImage&) = delete;
    ScreenImage& operator=(const ScreenImage&) = delete;

    // Every block was obtained; a kind's constructor draws nothing otherwise.
    bool ok() const { return source != nullptr && pixels != nullptr; }

    // Draws `source` as a 6912-byte screen in screen address order.
    void renderNormal();

    int32_t flashPhase = 0;
    int32_t mode = 0;
    std::unique_ptr<uint8_t[]> source;
    BmpInfo info;
    std::unique_ptr<uint32_t[]> pixels;
    BmpInfo scaledInfo;
    std::unique_ptr<uint32_t[]> scaledPixels;

protected:
    // Copies the first `length` bytes into `source` and allocates the zeroed pixel buffer.
    ScreenImage(const uint8_t* bytes, size_t length);
    // The same for a kind whose constructor writes every byte of `source` before anything reads
    // it: the copy would be overwritten unread, so it is not made.
    struct SourceWrittenWhole {};
    ScreenImage(SourceWrittenWhole, size_t length);
};

// Inverts every bit of `count` bytes: how -i reaches a bitmap or a set of planes.
inline void invertBytes(uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(~bytes[i]);
}

// Builds a kind from the input buffer; null when memory for it cannot be obtained.
template <class Kind>
std::unique_ptr<ScreenImage> build(const uint8_t* buffer) {
    std::unique_ptr<ScreenImage> image(new (std::nothrow) Kind(buffer));
    if (image && !image->ok()) image.reset();
    return image;
}

}  // namespace zx
