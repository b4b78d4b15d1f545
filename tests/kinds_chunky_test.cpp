// SPDX-License-Identifier: GPL-2.0-or-later
// The chunky kinds: dither patterns, the chunk byte table, where each packed byte lands, the
// nibble order of mode 1 and the one-level-per-byte form.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <vector>

#include "helpers.h"
#include "support/input.h"
#include "image/screen.h"
#include "kinds/chunky_screen.h"

namespace zx {
namespace {

using test::pixelAt;

constexpr uint32_t kInk = 0xFFFFFF;  // bright white on black

using Input = std::vector<uint8_t>;

TEST(DitherPatterns, EachLevelAddsInkToTheOneBefore) {
    for (int level = 1; level < 16; ++level) {
        int ink = 0;
        for (int row = 0; row < 4; ++row) {
            const uint8_t before = DitherPatterns[level - 1][row];
            const uint8_t now = DitherPatterns[level][row];
            EXPECT_EQ(now & before, before) << level;  // keeps every ink pixel
            EXPECT_LT(now, 16);
            ink += std::popcount(now);
        }
        EXPECT_EQ(ink, level < 15 ? level : 16) << level;
    }
}

TEST(ChunkBytes, HighNibbleLeftLowNibbleRight) {
    struct Case {
        uint8_t packed;
        std::array<uint8_t, 4> lines;
    };
    const Case cases[] = {
        {0x00, {0x00, 0x00, 0x00, 0x00}}, {0xFF, {0xFF, 0xFF, 0xFF, 0xFF}},
        {0x88, {0xAA, 0x55, 0xAA, 0x55}}, {0xF0, {0xF0, 0xF0, 0xF0, 0xF0}},
        {0x0F, {0x0F, 0x0F, 0x0F, 0x0F}}, {0x12, {0x88, 0x00, 0x02, 0x00}},
        {0x6D, {0xAF, 0x47, 0xAF, 0x15}}, {0xE9, {0xFA, 0x75, 0xFB, 0xD5}},
    };
    for (const Case& c : cases) EXPECT_EQ(kChunkBytes[c.packed], c.lines) << int(c.packed);
}

// A solid left chunk (0xF0) at `offset` of the packed block: the 4 x 4 pixels from (x, y) are ink
// in mode 0, those from (x + 4, y) in mode 1, and nothing else.
struct PlacementCase {
    size_t offset;
    int x, y;
};

TEST(ChunkyScreen, EachPackedByteLandsInItsEightByFourArea) {
    const PlacementCase cases[] = {
        {0, 0, 0},
        {32, 0, 4},        // chunk row 1: bottom half of character row 0
        {100, 32, 12},     // chunk row 3, byte 4
        {512, 0, 64},      // chunk row 16: character row 8, the second third
        {1535, 248, 188},  // the last byte
    };
    for (const PlacementCase& c : cases) {
        for (int mode = 0; mode < 2; ++mode) {
            SCOPED_TRACE(testing::Message() << c.offset << " mode " << mode);
            Input input(kInputBufferSize, 0);
            input[c.offset] = 0xF0;
            ChunkyScreen chunky(test::inputOf(input));
            if (mode) chunky.nextMode();
            const int left = c.x + 4 * mode;
            for (int y = 0; y < 192; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const bool ink = x >= left && x < left + 4 && y >= c.y && y < c.y + 4;
                    ASSERT_EQ(pixelAt(chunky.pixels.get(), x, y), ink ? kInk : 0u) << x << "," << y;
                }
            }
        }
    }
}

TEST(ChunkyScreen, BitmapOffsetsOfTheBottomHalfAndTheAttributes) {
    Input input(kInputBufferSize, 0xAB);  // bytes past the block are not part of the picture
    std::fill(input.begin(), input.begin() + kChunkBlockBytes, 0);
    input[32] = 0x88;
    ChunkyScreen chunky(test::inputOf(input));
    const uint8_t* screen = chunky.source.get();
    EXPECT_EQ(screen[1024], 0xAA);
    EXPECT_EQ(screen[1280], 0x55);
    EXPECT_EQ(screen[1536], 0xAA);
    EXPECT_EQ(screen[1792], 0x55);
    EXPECT_EQ(screen[0], 0x00);
    for (size_t i = kAttributeOffset; i < kScreenBytes; ++i) ASSERT_EQ(screen[i], 0x47) << i;
    for (size_t i = 0; i < kBitmapBytes; ++i) {
        if (i != 1024 && i != 1280 && i != 1536 && i != 1792) {
            ASSERT_EQ(screen[i], 0) << i;
        }
    }
}

TEST(ChunkyScreen, ModeOneSwapsTheNibblesOfTheBlockAndBack) {
    Input input(kInputBufferSize, 0);
    for (size_t i = 0; i < kChunkBlockBytes; ++i) input[i] = uint8_t(i * 37);
    ChunkyScreen chunky(test::inputOf(input));
    const std::vector<uint32_t> first(chunky.pixels.get(), chunky.pixels.get() + kImagePixels);
    chunky.nextMode();
    for (size_t i = 0; i < kChunkBlockBytes; ++i) {
        ASSERT_EQ(chunky.aux[i], uint8_t(input[i] << 4 | input[i] >> 4)) << i;
    }
    const std::vector<uint32_t> swapped(chunky.pixels.get(), chunky.pixels.get() + kImagePixels);
    chunky.nextMode();  // -m2 is -m1
    EXPECT_EQ(chunky.mode, 1);
    EXPECT_EQ(std::vector<uint32_t>(chunky.pixels.get(), chunky.pixels.get() + kImagePixels),
              swapped);
    chunky.prevMode();
    for (size_t i = 0; i < kChunkBlockBytes; ++i) ASSERT_EQ(chunky.aux[i], input[i]) << i;
    EXPECT_EQ(std::vector<uint32_t>(chunky.pixels.get(), chunky.pixels.get() + kImagePixels),
              first);
}

TEST(ChunkyScreen, InversionShowsUntilTheModeChanges) {
    Input input(kInputBufferSize, 0);
    ChunkyScreen chunky(test::inputOf(input));
    chunky.invert();
    chunky.render();
    EXPECT_EQ(std::count(chunky.pixels.get(), chunky.pixels.get() + kImagePixels, kInk),
              ptrdiff_t(kImagePixels));
    for (size_t i = kAttributeOffset; i < kScreenBytes; ++i) ASSERT_EQ(chunky.source[i], 0x47);
    chunky.nextMode();  // redrawn from the block: the inversion is gone
    EXPECT_EQ(std::count(chunky.pixels.get(), chunky.pixels.get() + kImagePixels, 0u),
              ptrdiff_t(kImagePixels));
}

TEST(ChunkyByteScreen, LowNibblesPackedTwoToAByte) {
    // Chunk row 5, chunks 6 and 7 (bytes 5 * 64 + 6 and + 7) pack into byte 5 * 32 + 3.
    for (const auto& [left, right] : {std::pair{0x0F, 0x00}, std::pair{0x3F, 0xF0}}) {
        Input input(kInputBufferSize, 0);
        for (size_t i = 0; i < kChunkLevelBytes; ++i) input[i] = uint8_t(i & 0xF0);
        input[5 * 64 + 6] = uint8_t(left);
        input[5 * 64 + 7] = uint8_t(right);
        ChunkyByteScreen chunky(test::inputOf(input));
        for (size_t i = 0; i < kChunkBlockBytes; ++i) {
            ASSERT_EQ(chunky.aux[i], i == 5 * 32 + 3 ? 0xF0 : 0x00) << i;
        }
        for (int y = 0; y < 192; ++y) {
            for (int x = 0; x < 256; ++x) {
                const bool ink = x >= 24 && x < 28 && y >= 20 && y < 24;
                ASSERT_EQ(pixelAt(chunky.pixels.get(), x, y), ink ? kInk : 0u) << x << "," << y;
            }
        }
        chunky.nextMode();
        EXPECT_EQ(pixelAt(chunky.pixels.get(), 24, 20), 0u);
        EXPECT_EQ(pixelAt(chunky.pixels.get(), 28, 20), kInk);
    }
}

}  // namespace
}  // namespace zx
