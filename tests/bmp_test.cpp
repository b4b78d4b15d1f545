// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <array>

#include "helpers.h"
#include "support/input.h"
#include "app/files.h"
#include "image/screen.h"
#include "kinds/standard_screen.h"

namespace zx {
namespace {

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// A red pixel at the top left and a blue one at the bottom left: a red/blue swap or a vertical
// flip shows at once.
std::vector<uint8_t> savedAsymmetricScreen(int scale = 100) {
    std::array<uint8_t, kInputBufferSize> buffer{};
    std::fill(buffer.begin() + kAttributeOffset, buffer.begin() + kScreenBytes, 0x00);
    buffer[0] = 0x80;                        // top-left pixel: ink
    buffer[kAttributeOffset] = 0x42;         // bright red ink
    buffer[rowOffset(191, Layout::normal)] = 0x80;
    buffer[kAttributeOffset + 23 * 32] = 0x41;  // bright blue ink
    StandardScreen screen(test::inputOf(buffer));
    if (scale != 100) {
        EXPECT_TRUE(screen.rescale(scale, 0));
    }
    return test::bmpOf(screen);
}

TEST(Bmp, HeaderBytes) {
    const auto bmp = savedAsymmetricScreen();
    ASSERT_EQ(bmp.size(), 196666u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    const std::pair<size_t, uint32_t> fields[] = {
        {2, 196666}, {6, 0}, {10, 58}, {14, 40}, {18, 256}, {22, 192}, {30, 0},
        {34, 196608}, {38, 10000}, {42, 10000}, {46, 0}, {50, 0}, {54, 0},
    };
    for (const auto& [at, value] : fields) EXPECT_EQ(get32(bmp, at), value) << at;
    EXPECT_EQ(bmp[26] | bmp[27] << 8, 1);   // planes
    EXPECT_EQ(bmp[28] | bmp[29] << 8, 32);  // bits per pixel
}

TEST(Bmp, PixelsLandBottomUpInBlueGreenRedOrder) {
    const auto bmp = savedAsymmetricScreen();
    // Top-left pixel at 58 + 195584: bright red is the bytes 00 00 FF 00.
    const size_t topLeft = 58 + 195584;
    EXPECT_EQ(bmp[topLeft + 0], 0x00);
    EXPECT_EQ(bmp[topLeft + 1], 0x00);
    EXPECT_EQ(bmp[topLeft + 2], 0xFF);
    EXPECT_EQ(bmp[topLeft + 3], 0x00);
    // Bottom-left pixel at 58: bright blue is FF 00 00 00.
    EXPECT_EQ(bmp[58 + 0], 0xFF);
    EXPECT_EQ(bmp[58 + 2], 0x00);
    EXPECT_EQ(test::bmpPixel(bmp, 1, 0), 0u);
    EXPECT_EQ(test::bmpPixel(bmp, 0, 1), 0u);
}

TEST(Bmp, ScaledHeaderCarriesTheNewSize) {
    const auto bmp = savedAsymmetricScreen(150);
    const uint32_t w = 384, h = 288;
    ASSERT_EQ(bmp.size(), w * h * 4 + 58);
    EXPECT_EQ(get32(bmp, 2), w * h * 4 + 58);
    EXPECT_EQ(get32(bmp, 18), w);
    EXPECT_EQ(get32(bmp, 22), h);
    EXPECT_EQ(get32(bmp, 34), w * h * 4);
    EXPECT_EQ(test::bmpPixel(bmp, 0, 0), 0xFF0000u);
    EXPECT_EQ(test::bmpPixel(bmp, 0, h - 1), 0x0000FFu);
}

TEST(Bmp, FailedWriteIsReported) {
    std::array<uint8_t, kInputBufferSize> buffer{};
    StandardScreen screen(test::inputOf(buffer));
    MemoryFiles files;
    files.unwritable.push_back("locked.bmp");
    const std::vector<uint8_t> bmp = test::bmpOf(screen);
    const ByteSpan parts[] = {ByteSpan(bmp)};
    EXPECT_EQ(files.writeFile("locked.bmp", parts), Outcome::cannotCreate);
    EXPECT_EQ(files.files.count("locked.bmp"), 0u);
}

}  // namespace
}  // namespace zx
