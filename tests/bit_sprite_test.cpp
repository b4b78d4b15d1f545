// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "helpers.h"
#include "support/input.h"
#include "image/screen.h"
#include "packed/bit_sprite_file.h"
#include "support/packers.h"
#include "samples/testcard.h"

namespace zx {
namespace {

using test::BitSprite;
using test::makeBitFile;
using test::pixelAt;
using test::spriteFromScreen;
using Bytes = std::vector<uint8_t>;

// Decodes small sprite files built in memory and checks the screen bytes left in source and the
// colours drawn into pixels. A file comes from oneEntry, which spells out one header and its raw
// data, or from makeBitFile, which packs BitSprite values. It is then copied into a full-size
// input buffer whose remaining bytes hold `beyond`, so a test can choose what lies after the file.
// Expected screens start from clearScreen with just the sprite's own bytes changed. The mode tests
// step one image through several sprites and look at source, pixels and mode after the steps.
std::unique_ptr<BitSpriteFile> load(const Bytes& file, uint8_t beyond = 0) {
    Bytes buffer(kInputBufferSize, beyond);
    // The copy does not check its target, so a file must be no longer than kInputBufferSize.
    std::copy(file.begin(), file.end(), buffer.begin());
    std::unique_ptr<ScreenImage> image = build<BitSpriteFile>(test::inputOf(buffer));
    EXPECT_NE(image, nullptr);
    // The cast holds because build was asked for this very type. A null passes through unchanged,
    // and the caller's ASSERT_TRUE then ends the test.
    return std::unique_ptr<BitSpriteFile>(static_cast<BitSpriteFile*>(image.release()));
}

// A file of one sprite entry and the bytes of its data at offset 16.
Bytes oneEntry(uint8_t width, uint8_t height, uint16_t location, const Bytes& data) {
    Bytes file(16 + data.size(), 0);
    std::copy_n("BIT", 3, file.begin());
    // The sprite count, the same byte that sevenSprites overwrites.
    file[3] = 1;
    file[8] = width;
    file[9] = height;
    // Stored low byte first: 0x8010 becomes 10 80. The low 14 bits are the offset of the data,
    // here 16, just behind the header, and bit 15 says that an attribute byte follows each cell's
    // lines.
    file[10] = uint8_t(location);
    file[11] = uint8_t(location >> 8);
    std::copy(data.begin(), data.end(), file.begin() + 16);
    return file;
}

// The screen a decoded sprite leaves: clear (bitmap 0, attributes 0x47) but for its cells.
std::array<uint8_t, kScreenBytes> clearScreen() {
    std::array<uint8_t, kScreenBytes> screen{};
    // The bitmap is already zero from the initialiser. 0x47 is bright white ink on black paper, so
    // a clear screen draws black and an inverted one bright white.
    std::fill(screen.begin() + kAttributeOffset, screen.end(), 0x47);
    return screen;
}

TEST(BitSprite, SolidBlocks) {
    struct Case {
        const char* what;
        uint16_t location;
        Bytes data;
        uint32_t block;
    };
    // clang-format off
    const Case cases[] = {
        {"line mask 03, deltas FF 00", 0x0010, {0x03, 0xFF, 0x00}, 0xFFFFFF},
        {"with the attribute 02", 0x8010, {0x03, 0xFF, 0x00, 0x02}, 0xC00000},
        {"bit 14 is not read", 0x4010, {0x03, 0xFF, 0x00}, 0xFFFFFF},
        {"line mask 00: a black cell", 0x0010, {0x00}, 0x000000},
    };
    // clang-format on
    for (const Case& c : cases) {
        const auto image = load(oneEntry(1, 1, c.location, c.data));
        ASSERT_TRUE(image) << c.what;
        for (int y = 0; y < 192; ++y) {
            for (int x = 0; x < 256; ++x) {
                ASSERT_EQ(pixelAt(image->pixels.get(), x, y), x < 8 && y < 8 ? c.block : 0u)
                    << c.what << " at " << x << "," << y;
            }
        }
        // With bit 15 set the last data byte is the cell's attribute: 02 is red ink without
        // bright, hence 0xC00000. Without it the cell keeps the clear screen's 0x47.
        const uint8_t attribute = c.location & 0x8000 ? c.data.back() : 0x47;
        EXPECT_EQ(image->source[kAttributeOffset], attribute) << c.what;
        for (size_t i = kAttributeOffset + 1; i < kScreenBytes; ++i)
            ASSERT_EQ(image->source[i], 0x47) << c.what;
    }
}

TEST(BitSprite, LineMasksAndDeltas) {
    struct Case {
        Bytes record;
        std::array<uint8_t, 8> lines;
    };
    // clang-format off
    const Case cases[] = {
        {{0x00}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {{0x01, 0x3C}, {0x3C, 0, 0x3C, 0, 0x3C, 0, 0x3C, 0}},
        {{0x03, 0x3C, 0x00}, {0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C}},
        {{0x03, 0x55, 0xFF}, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
        {{0xFF, 1, 2, 4, 8, 16, 32, 64, 128}, {1, 3, 7, 15, 31, 63, 127, 255}},
        {{0x90, 0x81, 0x18}, {0, 0, 0, 0, 0x81, 0, 0x81, 0x99}},  // lines 4 and 7 change the delta
    };
    // clang-format on
    for (const Case& c : cases) {
        const auto image = load(oneEntry(1, 1, 0x0010, c.record));
        ASSERT_TRUE(image);
        for (int k = 0; k < 8; ++k) {
            // The eight pixel lines of a character cell lie 256 bytes apart in the screen's
            // bitmap.
            EXPECT_EQ(image->source[size_t(k) * 256], c.lines[k])
                << "mask " << int(c.record[0]) << " line " << k;
        }
    }
}

TEST(BitSprite, WholeScreenSprites) {
    const auto card = makeTestCard();
    for (bool attributes : {true, false}) {
        const auto image = load(makeBitFile({spriteFromScreen(card.data(), 32, 24, attributes)}));
        ASSERT_TRUE(image);
        for (size_t i = 0; i < kBitmapBytes; ++i) ASSERT_EQ(image->source[i], card[i]) << i;
        for (size_t i = kAttributeOffset; i < kScreenBytes; ++i) {
            // A sprite without attributes must leave 0x47 in the cells it covers, not the card's
            // colours.
            ASSERT_EQ(image->source[i], attributes ? card[i] : 0x47) << i;
        }
    }
    // Cell row 8 starts at bitmap offset 2048, cell row 16 at 4096.
    BitSprite tall{1, 24, false, std::vector<uint8_t>(24 * 8, 0), {}};
    // In a sprite one cell wide, lines holds eight bytes per cell row, so index 8 * 8 is the top
    // line of row 8 and 16 * 8 + 1 the second line of row 16.
    tall.lines[8 * 8] = 0x81;
    tall.lines[16 * 8 + 1] = 0x42;
    const auto image = load(makeBitFile({tall}));
    ASSERT_TRUE(image);
    auto expected = clearScreen();
    expected[2048] = 0x81;
    expected[4096 + 256] = 0x42;
    EXPECT_EQ(std::memcmp(image->source.get(), expected.data(), kScreenBytes), 0);
}

TEST(BitSprite, SizesOutsideTheScreenLeaveItClear) {
    struct Case {
        int width, height;
        bool drawn;
    };
    // 32 by 24 cells is the largest size drawn. The others are too wide, too high or zero in at
    // least one direction; their files still load.
    const Case cases[] = {{32, 24, true},  {33, 24, false}, {32, 25, false}, {255, 1, false},
                          {1, 255, false}, {0, 24, false},  {32, 0, false},  {0, 0, false}};
    for (const Case& c : cases) {
        // Every cell record: mask 01, delta FF, attribute 0x38 (white paper).
        Bytes data;
        // Refused sizes other than zero get their records too, so a clear screen is due to the
        // size and not to a lack of data.
        for (int i = 0; i < c.width * c.height && i < 2000; ++i)
            data.insert(data.end(), {0x01, 0xFF, 0x38});
        const auto image = load(oneEntry(uint8_t(c.width), uint8_t(c.height), 0x8010, data));
        ASSERT_TRUE(image);
        if (c.drawn) {
            EXPECT_EQ(image->source[0], 0xFF);
            // The last attribute, cell 31 of row 23: it is right only if all 768 records were read
            // in step.
            EXPECT_EQ(image->source[6911], 0x38);
        } else {
            const auto clear = clearScreen();
            EXPECT_EQ(std::memcmp(image->source.get(), clear.data(), kScreenBytes), 0)
                << c.width << "x" << c.height;
            for (size_t i = 0; i < kImagePixels; ++i) ASSERT_EQ(image->pixels[i], 0u) << i;
        }
    }
}

TEST(BitSprite, ReadsPastTheBlockAreZero) {
    // Data at 0x3FFE: line mask FF at 16382, delta 81 at 16383, then seven deltas and the
    // attribute past the block, which read as zero whatever the input buffer holds there.
    Bytes file(kSpriteFileBytes, 0);
    const Bytes head = oneEntry(1, 1, 0x8000 | 0x3FFE, {});
    std::copy(head.begin(), head.end(), file.begin());
    file[0x3FFE] = 0xFF;
    file[0x3FFF] = 0x81;
    const auto image = load(file, 0x5A);
    ASSERT_TRUE(image);
    auto expected = clearScreen();
    for (int k = 0; k < 8; ++k) expected[size_t(k) * 256] = 0x81;
    expected[kAttributeOffset] = 0x00;
    EXPECT_EQ(std::memcmp(image->source.get(), expected.data(), kScreenBytes), 0);
}

// Seven sprites told apart by size: sprite i is i + 1 cells wide, one high, all ink.
Bytes sevenSprites(uint8_t count) {
    std::vector<BitSprite> sprites;
    for (int i = 0; i < 7; ++i)
        sprites.push_back({i + 1, 1, false, std::vector<uint8_t>(size_t(i + 1) * 8, 0xFF), {}});
    Bytes file = makeBitFile(sprites);
    // The seven entries stay in the file whatever count says, so a smaller count must hide real
    // sprites.
    file[3] = count;
    return file;
}

int shownWidth(const BitSpriteFile& image) {
    // Counts the solid bytes at the left of the top pixel line. This gives the width because the
    // sprites are all ink and the rest of the line is clear.
    int width = 0;
    while (width < 32 && image.source[size_t(width)] == 0xFF) ++width;
    return width;
}

TEST(BitSprite, ModeStepsThroughTheSprites) {
    struct Case {
        uint8_t count;
        int steps;
        int shown;
    };
    // The sprite shown is the smaller of steps and count - 1, and a count of 0 acts as 1: count 2
    // with 3 steps stops at sprite 1.
    const Case cases[] = {{7, 0, 0}, {7, 1, 1}, {7, 6, 6}, {7, 9, 6},
                          {1, 5, 0}, {0, 5, 0}, {2, 3, 1}};
    for (const Case& c : cases) {
        const auto image = load(sevenSprites(c.count));
        ASSERT_TRUE(image);
        for (int i = 0; i < c.steps; ++i) image->nextMode();
        EXPECT_EQ(image->mode, c.shown) << "count " << int(c.count) << " steps " << c.steps;
        EXPECT_EQ(shownWidth(*image), c.shown + 1)
            << "count " << int(c.count) << " steps " << c.steps;
        // The last pixel inside the sprite and the first one past it: sprite 1 is 16 pixels wide,
        // so x = 15 is ink and x = 16 is clear.
        EXPECT_EQ(pixelAt(image->pixels.get(), 8 * c.shown + 7, 0), 0xFFFFFFu);
        EXPECT_EQ(pixelAt(image->pixels.get(), 8 * c.shown + 8, 0), 0u);
    }
    // Back down to sprite 0 and no further.
    const auto image = load(sevenSprites(7));
    ASSERT_TRUE(image);
    for (int i = 0; i < 3; ++i) image->nextMode();
    // Two steps more than needed: wrapping round would end at sprite 5 instead of 0.
    for (int i = 0; i < 5; ++i) image->prevMode();
    EXPECT_EQ(image->mode, 0);
    EXPECT_EQ(shownWidth(*image), 1);
}

TEST(BitSprite, InvertAndFlashActOnTheDecodedScreen) {
    // Sprite 0: 1 x 1, attribute flash with ink 2 on paper 0, top line ink.
    BitSprite first{1, 1, true, {0xFF, 0, 0, 0, 0, 0, 0, 0}, {0x82}};
    BitSprite second{2, 1, false, std::vector<uint8_t>(16, 0), {}};
    const auto image = load(makeBitFile({first, second}));
    ASSERT_TRUE(image);
    image->invert();
    // The pixels are drawn again here before they are read, whereas after toggleFlash and nextMode
    // they are read at once.
    image->render();
    EXPECT_EQ(pixelAt(image->pixels.get(), 0, 0), 0u);         // ink line inverted to paper
    EXPECT_EQ(pixelAt(image->pixels.get(), 0, 1), 0xC00000u);  // paper lines inverted to red ink
    EXPECT_EQ(pixelAt(image->pixels.get(), 100, 100), 0xFFFFFFu);  // the clear area: bright white
    image->toggleFlash();
    EXPECT_EQ(pixelAt(image->pixels.get(), 0, 0), 0xC00000u);      // flash swaps them back
    EXPECT_EQ(pixelAt(image->pixels.get(), 100, 100), 0xFFFFFFu);  // no flash bit there
    // The next sprite is decoded afresh, without the inversion; the flash phase stays.
    image->nextMode();
    EXPECT_EQ(image->flashPhase, 1);
    EXPECT_EQ(pixelAt(image->pixels.get(), 100, 100), 0u);
    // The second sprite is blank, so its bitmap is zero unless the inversion was carried over.
    EXPECT_EQ(image->source[0], 0);
}

}  // namespace
}  // namespace zx
