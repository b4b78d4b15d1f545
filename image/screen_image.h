// SPDX-License-Identifier: GPL-2.0-or-later
// The picture object that every picture kind specialises.
//
// A finished object holds a width x height image of 32-bit pixels 0x00RRGGBB (in memory and in
// the BMP file the bytes blue, green, red, 0), rows stored bottom-up exactly as the BMP file
// stores them: image row y starts at pixel (height - 1 - y) * width. The size is the kind's, given
// when it is built: 256 x 192 for a Spectrum screen, the default. The buffer carries two rows and
// one pixel of zero slack after the image, so a sampler may fetch the right and upper neighbours
// of any pixel.
// `source` is the kind's own copy of the input bytes it needs; every drawing operation redraws
// the whole image from `source`, `flashPhase` and `mode` alone. After `rescale` the image is
// `width` x `height` pixels, rows still bottom-up, and no longer drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <memory>
#include <span>

namespace zx {

struct ColourTables;  // image/drawing.h
struct Palette;       // image/palette.h

// The size of a Spectrum screen's picture, which the classic kinds draw.
inline constexpr int kWidth = 256;
inline constexpr int kHeight = 192;
inline constexpr size_t kImagePixels = size_t{kWidth} * kHeight;            // 49152
inline constexpr size_t kImageBytes = kImagePixels * 4;                      // 196608
inline constexpr size_t kSlackPixels = 2 * kWidth + 1;                       // 2052 bytes
inline constexpr size_t kPixelBufferPixels = kImagePixels + kSlackPixels;    // 198660 bytes
inline constexpr size_t kInputBufferSize = 49152;

// The input buffer every kind is built from: the first 49152 bytes of a file, zero past its end.
// Kinds read it through this fixed-size span, so no read can pass its end.
using InputBuffer = std::array<uint8_t, kInputBufferSize>;
using InputBytes = std::span<const uint8_t, kInputBufferSize>;

// A picture's size in pixels.
struct PictureSize {
    int32_t width = kWidth;
    int32_t height = kHeight;
};

// The picture of a Spectrum screen, which the classic kinds draw.
inline constexpr PictureSize kScreenPicture{kWidth, kHeight};

// The buffer pixels of a picture of `size` with the slack a sampler needs (two rows and one
// pixel), or 0 for a size that has no such buffer: a width or height below 1, or a buffer whose
// byte count does not fit a size_t.
size_t pixelBufferPixels(PictureSize size);

// Where image pixel (x, y), counted from the top-left, is stored: rows are stored bottom-up.
constexpr size_t pixelIndex(PictureSize size, int32_t x, int32_t y) {
    return size_t(size.height - 1 - y) * size_t(size.width) + size_t(x);
}

class ScreenImage {
public:
    virtual ~ScreenImage();
    // Shows the other flash phase. Kinds without flashing cells do nothing.
    virtual void toggleFlash();
    virtual void nextMode();
    virtual void prevMode();
    // Steps the mode `steps` times, as that many nextMode calls would; stops early once a step
    // leaves the mode unchanged (no later step could change the picture then).
    virtual void advanceMode(int32_t steps);
    virtual void render();
    // Replaces the image with a copy scaled to `percent` (at least 1) of its width and height;
    // false when the scaled buffer cannot be obtained or a side is past what the rescaler's
    // positions hold (image/rescale.cpp), in which case the image is left as it was.
    bool rescale(int percent, bool bilinear);
    virtual void invert();
    // Draws in a chosen palette from now on, and redraws: the kit's colours become its sixteen
    // colour numbers. A kind with a palette of its own overrides this to say which it takes.
    virtual void usePalette(std::shared_ptr<const Palette> chosen);

    ScreenImage(const ScreenImage&) = delete;
    ScreenImage& operator=(const ScreenImage&) = delete;

    // Every block was obtained; a kind's constructor draws nothing otherwise.
    bool ok() const { return source != nullptr && pixels != nullptr; }

    // Draws `source` as a 6912-byte screen in screen address order over a Spectrum screen's
    // picture (kScreenPicture).
    void renderNormal();

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    PictureSize size() const { return {width_, height_}; }

    int32_t flashPhase = 0;
    int32_t mode = 0;
    std::unique_ptr<uint8_t[]> source;
    std::unique_ptr<uint32_t[]> pixels;
    // The colours the drawing kit draws in: the classic ones, or the chosen palette's tables.
    const ColourTables* colours;
    std::shared_ptr<const Palette> palette;  // the chosen palette; null: none chosen

protected:
    // Copies the first `length` bytes of the input into `source` and allocates the pixel buffer
    // for a picture of `size`. A size pixelBufferPixels refuses gets no buffer, as when memory
    // cannot be obtained: the object is not ok() and its kind draws nothing. Only the slack is
    // cleared: a kind's first drawing writes every image pixel, a frame's border included.
    ScreenImage(InputBytes input, size_t length, PictureSize size = {});
    // The same for a kind whose constructor writes every byte of `source` before anything reads
    // it: the copy would be overwritten unread, so it is not made.
    struct SourceWrittenWhole {};
    ScreenImage(SourceWrittenWhole, size_t length, PictureSize size = {});

    // After a drawing in the eight full colours (each channel 00 or FF, as bit planes give them):
    // each pixel becomes the chosen palette's colour of its number, bright (8 to 15; black is 0).
    void recolourFullColours();

private:
    int32_t width_ = kWidth;
    int32_t height_ = kHeight;
};

// Inverts every bit of `count` bytes: how -i reaches a bitmap or a set of planes.
inline void invertBytes(uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(~bytes[i]);
}

// Builds a kind from the input buffer; null when memory for it cannot be obtained.
template <class Kind>
std::unique_ptr<ScreenImage> build(InputBytes input) {
    std::unique_ptr<ScreenImage> image(new (std::nothrow) Kind(input));
    if (image && !image->ok()) image.reset();
    return image;
}

}  // namespace zx
