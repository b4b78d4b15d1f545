// SPDX-License-Identifier: GPL-2.0-or-later
// The table-driven drawing helpers against the pixel rule applied one pixel at a time, on random
// screens: every layout and flash phase, in a screen's own picture and at origins inside larger
// ones, and the one-pass drawing of two blended screens or rows against drawing the first and then
// blending the second in.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "image/drawing.h"
#include "image/screen_image.h"
#include "kinds/blend.h"

namespace zx {
namespace {

using Screen = std::array<uint8_t, kScreenBytes>;
using Pixels = std::vector<uint32_t>;

Screen randomScreen(std::mt19937& random) {
    Screen screen;
    for (uint8_t& b : screen) b = uint8_t(random());
    return screen;
}

// The pixel rule, pixel by pixel: flash swaps, ink or paper, bright adds 8.
uint32_t rulePixel(int bit, uint8_t attribute, int flashPhase) {
    if ((attribute & 0x80) && (flashPhase & 1)) bit ^= 1;
    const int colour = bit ? (attribute & 7) : (attribute >> 3 & 7);
    return Palette16[size_t(colour + ((attribute & 0x40) ? 8 : 0))];
}

// A screen drawn at `origin` in a picture of `size`; the picture's own pixels are `fill`, written
// bottom-up by hand: image row y at storage row height - 1 - y.
struct Placement {
    PictureSize size;
    Origin origin;
};

constexpr uint32_t kFill = 0xDEADBEEF;

const Placement kPlacements[] = {
    {kScreenPicture, {0, 0}},  // a screen's own picture
    {{320, 240}, {32, 24}},    // a bordered frame
    {{512, 192}, {256, 0}},    // the right half of a double-width picture
    {{257, 193}, {1, 1}},      // odd stride, the screen in the bottom-right corner
};

Pixels filledPicture(PictureSize size) {
    Pixels pixels(pixelBufferPixels(size), 0);
    std::fill_n(pixels.begin(), size_t(size.width) * size_t(size.height), kFill);
    return pixels;
}

Pixels ruleScreen(const Screen& screen, int flashPhase, Layout layout, Placement at) {
    Pixels pixels = filledPicture(at.size);
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int bit = screen[rowOffset(y, layout) + size_t(x / 8)] >> (7 - x % 8) & 1;
            const uint8_t attribute = screen[kAttributeOffset + size_t(y / 8) * 32 + size_t(x / 8)];
            const size_t row = size_t(at.size.height - 1 - (at.origin.y + y));
            pixels[row * size_t(at.size.width) + size_t(at.origin.x + x)] =
                rulePixel(bit, attribute, flashPhase);
        }
    }
    return pixels;
}

std::string placementName(Placement at) {
    return std::to_string(at.size.width) + "x" + std::to_string(at.size.height) + " at " +
           std::to_string(at.origin.x) + "," + std::to_string(at.origin.y);
}

TEST(ScreenDrawing, DrawScreenFollowsThePixelRule) {
    std::mt19937 random(6912);
    for (const Placement& at : kPlacements) {
        for (const Layout layout : {Layout::normal, Layout::linear}) {
            for (int flashPhase = 0; flashPhase < 2; ++flashPhase) {
                const Screen screen = randomScreen(random);
                Pixels pixels = filledPicture(at.size);
                drawScreen(pixels.data(), at.size, at.origin, screen.data(), flashPhase, layout,
                           writePixel);
                EXPECT_EQ(pixels, ruleScreen(screen, flashPhase, layout, at))
                    << placementName(at) << (layout == Layout::linear ? " linear" : " normal")
                    << " phase " << flashPhase;
            }
        }
    }
}

TEST(ScreenDrawing, DrawRowFollowsThePixelRule) {
    std::mt19937 random(256);
    for (int flashPhase = 0; flashPhase < 2; ++flashPhase) {
        std::array<uint8_t, 32> bitmap, attributes;
        for (uint8_t& b : bitmap) b = uint8_t(random());
        for (uint8_t& a : attributes) a = uint8_t(random());
        std::array<uint32_t, 256> row{};
        drawRow(row.data(), bitmap.data(), attributes.data(), flashPhase, writePixel);
        for (int x = 0; x < 256; ++x) {
            const int bit = bitmap[size_t(x / 8)] >> (7 - x % 8) & 1;
            ASSERT_EQ(row[size_t(x)], rulePixel(bit, attributes[size_t(x / 8)], flashPhase)) << x;
        }
    }
}

TEST(ScreenDrawing, OnePassPairsEqualTwoPasses) {
    std::mt19937 random(13824);
    for (const Layout layout : {Layout::normal, Layout::linear}) {
        for (int flashPhase = 0; flashPhase < 2; ++flashPhase) {
            const Screen first = randomScreen(random), second = randomScreen(random);
            for (const Placement& at : kPlacements) {
                Pixels twoPasses = filledPicture(at.size), onePass = filledPicture(at.size);
                drawScreen(twoPasses.data(), at.size, at.origin, first.data(), flashPhase, layout,
                           writePixel);
                drawScreen(twoPasses.data(), at.size, at.origin, second.data(), flashPhase, layout,
                           blendPixel);
                drawScreenPair(onePass.data(), at.size, at.origin, first.data(), second.data(),
                               flashPhase, layout, blendPixel);
                EXPECT_EQ(onePass, twoPasses)
                    << "screens, " << placementName(at) << " phase " << flashPhase;
            }

            std::array<uint32_t, 256> rowTwice{}, rowOnce{};
            const uint8_t* firstRow = first.data() + 32 * (random() % 192);
            const uint8_t* secondRow = second.data() + 32 * (random() % 192);
            drawRow(rowTwice.data(), firstRow, firstRow + 32, flashPhase, writePixel);
            drawRow(rowTwice.data(), secondRow, secondRow + 32, flashPhase, blendPixel);
            drawRowPair(rowOnce.data(), firstRow, firstRow + 32, secondRow, secondRow + 32,
                        flashPhase, blendPixel);
            EXPECT_EQ(rowOnce, rowTwice) << "rows, phase " << flashPhase;
        }
    }
}

}  // namespace
}  // namespace zx
