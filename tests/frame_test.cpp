// SPDX-License-Identifier: GPL-2.0-or-later
// A Spectrum screen drawn inside a larger frame: its pixels land at its origin, the right way up,
// in the right rows and with the right colours, and every other pixel of the frame keeps the
// frame's fill. And the picture sizes a kind may ask for: the buffer each one gets, the slack
// after it, and the sizes that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "image/drawing.h"
#include "image/screen_image.h"
#include "kinds/blend.h"
#include "kinds/multicolor_screen.h"
#include "kinds/planes.h"
#include "kinds/standard_screen.h"

namespace zx {
namespace {

constexpr uint32_t kBorder = 0x00C0C0;  // cyan: no screen pixel below is cyan

// A screen inside a frame: the whole frame filled with the border colour, then the screen drawn
// at its origin.
class FramedScreen : public ScreenImage {
public:
    FramedScreen(InputBytes input, PictureSize frame, Origin origin)
        : ScreenImage(input, kScreenBytes, frame), origin_(origin) {
        if (ok()) render();
    }

    void render() override {
        std::fill_n(pixels.get(), size_t(width()) * size_t(height()), kBorder);
        drawScreen(pixels.get(), size(), origin_, source.get(), flashPhase, Layout::normal,
                   writePixel);
    }

private:
    Origin origin_;
};

struct Frame {
    PictureSize size;
    Origin origin;
};

const Frame kFrames[] = {
    {{320, 240}, {32, 24}},  // a border all round
    {{352, 296}, {48, 56}},  // more border above the screen than below
    {{256, 192}, {0, 0}},    // no border: the screen's own picture
    {{257, 193}, {1, 1}},    // the screen in the bottom-right corner, an odd stride
    {{512, 192}, {256, 0}},  // the right half of a double-width picture
};

std::string frameName(const Frame& frame) {
    return std::to_string(frame.size.width) + "x" + std::to_string(frame.size.height) + " at " +
           std::to_string(frame.origin.x) + "," + std::to_string(frame.origin.y);
}

// Picture pixel (x, y), counted from the top-left, read as a BMP file stores it: the bottom row
// first.
uint32_t pictureAt(const ScreenImage& image, int x, int y) {
    return image.pixels[size_t(image.height() - 1 - y) * size_t(image.width()) + size_t(x)];
}

InputBuffer markedScreen() {
    InputBuffer input{};
    // Cell (0, 0): blue ink (1) on red paper (2). Pixel (0, 0) and pixel (1, 1) are ink.
    input[rowOffset(0, Layout::normal)] = 0x80;
    input[rowOffset(1, Layout::normal)] = 0x40;
    input[kAttributeOffset] = 0x11;
    // Cell (31, 23): bright green ink on black paper; pixel (255, 191) is ink.
    input[rowOffset(191, Layout::normal) + 31] = 0x01;
    input[kAttributeOffset + 23 * 32 + 31] = 0x44;
    return input;
}

// Marks that a flipped screen, a screen one row or column off, or red and blue exchanged would
// each move or change.
TEST(Frame, TheScreensMarksLandAtTheOrigin) {
    const InputBuffer input = markedScreen();
    struct Mark {
        int x, y;
        uint32_t colour;
    };
    const Mark marks[] = {
        {0, 0, 0x0000C0},     {1, 0, 0xC00000},     {0, 1, 0xC00000},
        {1, 1, 0x0000C0},     {255, 191, 0x00FF00}, {254, 191, 0x000000},
        {255, 190, 0x000000}, {0, 191, 0x000000},   {255, 0, 0x000000},
    };
    for (const Frame& frame : kFrames) {
        FramedScreen framed(input, frame.size, frame.origin);
        ASSERT_TRUE(framed.ok());
        ASSERT_EQ(framed.width(), frame.size.width);
        ASSERT_EQ(framed.height(), frame.size.height);
        for (const Mark& m : marks) {
            EXPECT_EQ(pictureAt(framed, frame.origin.x + m.x, frame.origin.y + m.y), m.colour)
                << frameName(frame) << ": screen pixel " << m.x << "," << m.y;
        }
    }
}

// On random screens in both flash phases: inside the screen's rectangle the frame holds the
// screen drawn alone, pixel for pixel; outside it the frame's fill; after the image the zero
// slack.
TEST(Frame, TheScreenIsDrawnWholeAndNothingElseIsTouched) {
    std::mt19937 random(352296);
    for (const Frame& frame : kFrames) {
        InputBuffer input{};
        std::generate_n(input.begin(), kScreenBytes, [&] { return uint8_t(random()); });
        StandardScreen alone(input);
        FramedScreen framed(input, frame.size, frame.origin);
        ASSERT_TRUE(alone.ok() && framed.ok());
        for (int phase = 0; phase < 2; ++phase) {
            const std::string what = frameName(frame) + " phase " + std::to_string(phase);
            for (int y = 0; y < frame.size.height; ++y) {
                for (int x = 0; x < frame.size.width; ++x) {
                    const int sx = x - frame.origin.x, sy = y - frame.origin.y;
                    const bool inScreen = sx >= 0 && sx < 256 && sy >= 0 && sy < 192;
                    const uint32_t expected = inScreen ? pictureAt(alone, sx, sy) : kBorder;
                    ASSERT_EQ(pictureAt(framed, x, y), expected) << what << ": " << x << "," << y;
                }
            }
            const size_t image = size_t(framed.width()) * size_t(framed.height());
            const size_t buffer = pixelBufferPixels(framed.size());
            EXPECT_EQ(buffer - image, size_t(2 * framed.width() + 1)) << what;
            EXPECT_TRUE(std::all_of(framed.pixels.get() + image, framed.pixels.get() + buffer,
                                    [](uint32_t p) { return p == 0; }))
                << what;
            alone.toggleFlash();
            framed.toggleFlash();
        }
    }
}

// Each drawing of the kit, from the same bytes, at an origin inside each frame and in a screen's
// own picture: inside the rectangle the two agree pixel for pixel, outside it the frame keeps its
// fill.
TEST(Frame, EveryDrawingOfTheKitLandsAtTheOrigin) {
    using Draw = void (*)(uint32_t*, PictureSize, Origin, const uint8_t*);
    struct Drawing {
        const char* name;
        Draw draw;
    };
    const Drawing drawings[] = {
        {"screen",
         [](uint32_t* p, PictureSize s, Origin o, const uint8_t* b) {
             drawScreen(p, s, o, b, 1, Layout::normal, writePixel);
         }},
        {"linear screen",
         [](uint32_t* p, PictureSize s, Origin o, const uint8_t* b) {
             drawScreen(p, s, o, b, 0, Layout::linear, writePixel);
         }},
        {"screen pair",
         [](uint32_t* p, PictureSize s, Origin o, const uint8_t* b) {
             drawScreenPair(p, s, o, b, b + kScreenBytes, 1, Layout::normal, blendPixel);
         }},
        {"multicolor",
         [](uint32_t* p, PictureSize s, Origin o, const uint8_t* b) {
             drawMulticolorPicture(p, s, o, b, 1, writePixel);
         }},
        {"multicolor pair",
         [](uint32_t* p, PictureSize s, Origin o, const uint8_t* b) {
             drawMulticolorPicturePair(p, s, o, b, b + kMulticolorBytes, 0, blendPaletteColour);
         }},
        {"planes",
         [](uint32_t* p, PictureSize s, Origin o, const uint8_t* b) {
             renderPlanes(p, s, o, b, Layout::normal);
         }},
    };
    std::mt19937 random(24576);
    std::array<uint8_t, 2 * kMulticolorBytes> bytes;
    for (const Drawing& d : drawings) {
        std::generate(bytes.begin(), bytes.end(), [&] { return uint8_t(random()); });
        std::vector<uint32_t> alone(kPixelBufferPixels, 0);
        d.draw(alone.data(), kScreenPicture, {}, bytes.data());
        for (const Frame& frame : kFrames) {
            std::vector<uint32_t> framed(pixelBufferPixels(frame.size), 0);
            std::fill_n(framed.begin(), size_t(frame.size.width) * size_t(frame.size.height),
                        kBorder);
            d.draw(framed.data(), frame.size, frame.origin, bytes.data());
            const std::string what = std::string(d.name) + " in " + frameName(frame);
            for (int y = 0; y < frame.size.height; ++y) {
                for (int x = 0; x < frame.size.width; ++x) {
                    const int sx = x - frame.origin.x, sy = y - frame.origin.y;
                    const bool inScreen = sx >= 0 && sx < 256 && sy >= 0 && sy < 192;
                    const uint32_t expected =
                        inScreen ? alone[pixelIndex(kScreenPicture, sx, sy)] : kBorder;
                    ASSERT_EQ(framed[size_t(frame.size.height - 1 - y) * size_t(frame.size.width) +
                                     size_t(x)],
                              expected)
                        << what << ": " << x << "," << y;
                }
            }
        }
    }
}

// A kind of a fixed size that draws nothing.
template <int32_t W, int32_t H>
class Blank : public ScreenImage {
public:
    explicit Blank(InputBytes input) : ScreenImage(input, kScreenBytes, {W, H}) {}
    void render() override {}
};

TEST(Frame, SizesWithoutABufferAreRefused) {
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    const InputBuffer input{};
    EXPECT_FALSE((build<Blank<0, 192>>(input)));
    EXPECT_FALSE((build<Blank<256, 0>>(input)));
    EXPECT_FALSE((build<Blank<-256, 192>>(input)));
    EXPECT_FALSE((build<Blank<256, -1>>(input)));
    EXPECT_FALSE((build<Blank<kMost, kMost>>(input)));  // past any size_t of bytes
    EXPECT_EQ(pixelBufferPixels({kMost, kMost}), 0u);

    EXPECT_EQ(pixelBufferPixels(kScreenPicture), kPixelBufferPixels);
    EXPECT_EQ(pixelBufferPixels({1, 1}), 4u);  // one pixel, two rows of one and one more
    const std::unique_ptr<ScreenImage> one = build<Blank<1, 1>>(input);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->width(), 1);
    EXPECT_EQ(one->height(), 1);
    EXPECT_TRUE(std::all_of(one->pixels.get() + 1, one->pixels.get() + 4,
                            [](uint32_t p) { return p == 0; }));
}

}  // namespace
}  // namespace zx
