// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "image/screen.h"
#include "kinds/standard_screen.h"

namespace zx {
namespace {

// A picture object whose pixel buffer the test fills directly.
class Canvas : public StandardScreen {
public:
    Canvas() : StandardScreen(zeros()) {}
    uint32_t& at(int storageRow, int column) { return pixels[size_t(storageRow) * 256 + column]; }
    uint32_t scaled(int row, int column) const { return pixels[size_t(row) * width() + column]; }

private:
    static const std::array<uint8_t, kInputBufferSize>& zeros() {
        static const std::array<uint8_t, kInputBufferSize> buffer{};
        return buffer;
    }
};

// The scaled size, and the steps recovered from where columns and rows sample.
TEST(Rescale, SizesAndSteps) {
    struct Case {
        int percent, width, height, columnStep, rowStep;
    };
    const Case cases[] = {
        {1, 2, 1, 524288, 786432},  {25, 64, 48, 16384, 16384}, {33, 84, 63, 12484, 12484},
        {50, 128, 96, 8192, 8192},  {75, 192, 144, 5462, 5462},  {99, 253, 190, 4145, 4140},
        {101, 258, 193, 4065, 4075}, {150, 384, 288, 2731, 2731}, {200, 512, 384, 2048, 2048},
        {400, 1024, 768, 1024, 1024},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        for (int r = 0; r < 192; ++r)
            for (int col = 0; col < 256; ++col) canvas.at(r, col) = uint32_t(r << 8 | col);
        ASSERT_TRUE(canvas.rescale(c.percent, 0));
        ASSERT_EQ(canvas.width(), c.width) << c.percent;
        ASSERT_EQ(canvas.height(), c.height) << c.percent;
        for (int j = 0; j < c.width; ++j) {
            const int column = std::min(j * c.columnStep >> 12, 255);
            ASSERT_EQ(canvas.scaled(0, j) & 0xFF, uint32_t(column)) << c.percent << " column " << j;
        }
        for (int i = 0; i < c.height; ++i) {
            const int row = std::min(i * c.rowStep >> 12, 191);
            ASSERT_EQ(canvas.scaled(i, 0) >> 8, uint32_t(row)) << c.percent << " row " << i;
        }
    }
}

TEST(Rescale, OnePercentTakesTheBottomRowsColumns0And128) {
    for (int bilinear = 0; bilinear < 2; ++bilinear) {
        Canvas canvas;
        canvas.at(0, 0) = 0x112233;
        canvas.at(0, 128) = 0x445566;
        ASSERT_TRUE(canvas.rescale(1, bilinear));
        EXPECT_EQ(canvas.scaled(0, 0), 0x112233u);
        EXPECT_EQ(canvas.scaled(0, 1), 0x445566u);
    }
}

TEST(Rescale, NearestCopiesAll32Bits) {
    Canvas canvas;
    canvas.at(5, 7) = 0xAB123456;
    ASSERT_TRUE(canvas.rescale(200, 0));
    EXPECT_EQ(canvas.scaled(10, 14), 0xAB123456u);
    EXPECT_EQ(canvas.scaled(11, 15), 0xAB123456u);
    EXPECT_EQ(canvas.scaled(12, 14), 0u);
}

TEST(Rescale, BilinearAt200RoundsDownAtEachStep) {
    Canvas canvas;
    // Columns 0 and 1 of storage rows 0 and 1, in each channel: blue 10/11, green 11/10, red
    // chosen so that the two rounded vertical means differ from the rounded mean of four.
    canvas.at(0, 0) = 0x00010B0A;  // red 1, green 11, blue 10
    canvas.at(0, 1) = 0x00000A0B;  // red 0, green 10, blue 11
    canvas.at(1, 0) = 0x00020000;  // red 2
    canvas.at(1, 1) = 0x00010000;  // red 1
    canvas.at(0, 255) = 0x00FFFFFF;
    canvas.at(191, 0) = 0x00808080;
    ASSERT_TRUE(canvas.rescale(200, 1));
    EXPECT_EQ(canvas.scaled(0, 0), 0x00010B0Au);
    EXPECT_EQ(canvas.scaled(0, 1), 0x00000A0Au);  // 10/11 -> 10 and 11/10 -> 10; red 1/0 -> 0
    // Odd row, odd column: vertical means red (1+2)/2=1 and (0+1)/2=0, then (1+0)/2 = 0; the
    // mean of four values would be 1. Blue: 5 and 5 -> 5; green 5 and 5 -> 5.
    EXPECT_EQ(canvas.scaled(1, 0), 0x00010505u);
    EXPECT_EQ(canvas.scaled(1, 1), 0x00000505u);
    // No neighbour past column 255 or row 191: the last two columns and rows are equal.
    EXPECT_EQ(canvas.scaled(0, 510), 0x00FFFFFFu);
    EXPECT_EQ(canvas.scaled(0, 511), 0x00FFFFFFu);
    EXPECT_EQ(canvas.scaled(382, 0), 0x00808080u);
    EXPECT_EQ(canvas.scaled(383, 0), 0x00808080u);
}

TEST(Rescale, BilinearIgnoresTheFourthByte) {
    Canvas canvas;
    for (int r = 0; r < 192; ++r)
        for (int c = 0; c < 256; ++c) canvas.at(r, c) = 0xFF000000u | uint32_t(c);
    ASSERT_TRUE(canvas.rescale(200, 1));
    EXPECT_EQ(canvas.scaled(3, 3), 1u);  // columns 1 and 2 averaged; byte 3 is zero
}

TEST(Rescale, At101TheLastColumnIsVerticalOnly) {
    Canvas canvas;
    for (int r = 0; r < 192; ++r) {
        canvas.at(r, 254) = 0x000000;
        canvas.at(r, 255) = uint32_t(r);  // blue grows with the row
    }
    ASSERT_TRUE(canvas.rescale(101, 1));
    // Column 257 samples column 255 with fraction 225: had column 256 counted it would darken.
    for (int i = 0; i < 193; ++i) {
        const int y = i * 4075;
        const int r = std::min(y >> 12, 191);
        const int s = std::min(r + 1, 191);
        const int fy = y & 4095;
        const int expected = r + (((s - r) * fy) >> 12);
        ASSERT_EQ(canvas.scaled(i, 257), uint32_t(expected)) << i;
    }
}

TEST(Rescale, ClampsAt413And472) {
    {
        Canvas canvas;
        canvas.at(0, 255) = 0x123456;
        ASSERT_TRUE(canvas.rescale(413, 0));
        ASSERT_EQ(canvas.width(), 1057);
        EXPECT_EQ(1056 * 993 >> 12, 256);  // the last column's position passes column 255
        EXPECT_EQ(canvas.scaled(0, 1056), 0x123456u);
    }
    {
        Canvas canvas;
        canvas.at(191, 0) = 0x654321;
        ASSERT_TRUE(canvas.rescale(472, 1));
        ASSERT_EQ(canvas.height(), 906);
        EXPECT_EQ(905 * 869 >> 12, 192);  // the last row's position passes row 191
        EXPECT_EQ(canvas.scaled(905, 0), 0x654321u);
    }
}

TEST(Rescale, At50BothModesAgree) {
    std::mt19937 random(7);
    Canvas nearest, bilinear;
    for (int r = 0; r < 192; ++r) {
        for (int c = 0; c < 256; ++c) {
            const uint32_t p = random() & 0xFFFFFF;
            nearest.at(r, c) = p;
            bilinear.at(r, c) = p;
        }
    }
    ASSERT_TRUE(nearest.rescale(50, 0));
    ASSERT_TRUE(bilinear.rescale(50, 1));
    EXPECT_EQ(std::vector<uint32_t>(nearest.pixels.get(), nearest.pixels.get() + 128 * 96),
              std::vector<uint32_t>(bilinear.pixels.get(), bilinear.pixels.get() + 128 * 96));
}

}  // namespace
}  // namespace zx
