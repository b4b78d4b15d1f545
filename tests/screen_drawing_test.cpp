// The table-driven drawing helpers against the pixel rule applied one pixel at a time, on random
// screens: every layout and flash phase, and the one-pass drawing of two blended screens or rows
// against drawing the first and then blending the second in.
#include <gtest/gtest.h>

#include <array>
#include <random>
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

Pixels ruleScreen(const Screen& screen, int flashPhase, Layout layout) {
    Pixels pixels(kPixelBufferPixels, 0);
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int bit = screen[rowOffset(y, layout) + size_t(x / 8)] >> (7 - x % 8) & 1;
            const uint8_t attribute = screen[kAttributeOffset + size_t(y / 8) * 32 + size_t(x / 8)];
            pixels[size_t(191 - y) * 256 + size_t(x)] = rulePixel(bit, attribute, flashPhase);
        }
    }
    return pixels;
}

TEST(ScreenDrawing, DrawScreenFollowsThePixelRule) {
    std::mt19937 random(6912);
    for (const Layout layout : {Layout::normal, Layout::linear}) {
        for (int flashPhase = 0; flashPhase < 2; ++flashPhase) {
            const Screen screen = randomScreen(random);
            Pixels pixels(kPixelBufferPixels, 0xDEADBEEF);
            std::fill(pixels.begin() + kImagePixels, pixels.end(), 0);
            drawScreen(pixels.data(), screen.data(), flashPhase, layout, writePixel);
            EXPECT_EQ(pixels, ruleScreen(screen, flashPhase, layout))
                << (layout == Layout::linear ? "linear" : "normal") << " phase " << flashPhase;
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
            Pixels twoPasses(kPixelBufferPixels, 0), onePass(kPixelBufferPixels, 0);
            drawScreen(twoPasses.data(), first.data(), flashPhase, layout, writePixel);
            drawScreen(twoPasses.data(), second.data(), flashPhase, layout, blendPixel);
            drawScreenPair(onePass.data(), first.data(), second.data(), flashPhase, layout,
                           blendPixel);
            EXPECT_EQ(onePass, twoPasses) << "screens, phase " << flashPhase;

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
