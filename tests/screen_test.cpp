// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "helpers.h"
#include "support/input.h"
#include "image/screen.h"
#include "kinds/standard_screen.h"
#include "samples/testcard.h"

namespace zx {
namespace {

using test::pixelAt;

// The bitmap stays zero, so each pixel starts as the paper of `attribute`; a test then sets single
// bitmap bytes to bring up ink. Bytes past kScreenBytes stay zero too.
std::array<uint8_t, kInputBufferSize> screenBuffer(uint8_t attribute) {
    std::array<uint8_t, kInputBufferSize> buffer{};
    std::fill(buffer.begin() + kAttributeOffset, buffer.begin() + kScreenBytes, attribute);
    return buffer;
}

TEST(Palette, ChannelsAndByteOrder) {
    // Colour-number bit 0 is blue, bit 1 red, bit 2 green; pixels are 0x00RRGGBB.
    EXPECT_EQ(Palette16[1], 0x0000C0u);
    EXPECT_EQ(Palette16[2], 0xC00000u);
    EXPECT_EQ(Palette16[4], 0x00C000u);
    // Black has no channel for bright to raise, so entry 8 equals entry 0.
    EXPECT_EQ(Palette16[8], 0u);
    // 11 is 8 + 3: bright, with blue (bit 0) and red (bit 1), each at FF instead of C0.
    EXPECT_EQ(Palette16[11], 0xFF00FFu);
    EXPECT_EQ(Palette16[15], 0xFFFFFFu);
}

TEST(StandardScreen, UniformScreens) {
    // With an empty bitmap only the paper, bits 3-5, and bright, bit 6, show. 0x38 is paper 7,
    // giving C0C0C0, and 0x78 is the same paper with bright, giving FFFFFF; 0x08 and 0x10 are
    // papers 1 and 2.
    const std::pair<uint8_t, uint32_t> cases[] = {
        {0x00, 0x000000}, {0x38, 0xC0C0C0}, {0x78, 0xFFFFFF}, {0x08, 0x0000C0}, {0x10, 0xC00000},
    };
    for (const auto& [attribute, colour] : cases) {
        const auto buffer = screenBuffer(attribute);
        StandardScreen screen(test::inputOf(buffer));
        EXPECT_TRUE(std::all_of(screen.pixels.get(), screen.pixels.get() + kImagePixels,
                                [want = colour](uint32_t p) { return p == want; }))
            << int(attribute);
    }
}

TEST(StandardScreen, BrightInkAndBlackBright) {
    // 0x47 is bright, paper 0, ink 7: set bits give entry 15 (white), clear bits entry 8 (black).
    auto buffer = screenBuffer(0x47);
    buffer[0] = 0xFF;
    StandardScreen screen(test::inputOf(buffer));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixelAt(screen.pixels.get(), x, 0), 0xFFFFFFu);
    EXPECT_EQ(pixelAt(screen.pixels.get(), 8, 0), 0u);
}

// Where a single bitmap byte lands, in each layout: (offset, byte) -> the one ink pixel (x, y).
struct Landing {
    // Counted from the start of the bitmap. `bits` has a single bit set, the highest being the
    // leftmost pixel of its byte: 0x40 at column 0 is x = 1.
    size_t offset;
    uint8_t bits;
    int x;
    int y;
};

// Expects attribute 0x47 everywhere, hence white ink on black. The whole screen is compared, so a
// stray pixel elsewhere fails as well. A failed ASSERT leaves only this helper; the caller goes on
// to its next landing.
void expectOnlyInk(const ScreenImage& image, int x, int y, const std::string& label) {
    for (int py = 0; py < 192; ++py) {
        for (int px = 0; px < 256; ++px) {
            const bool ink = px == x && py == y;
            ASSERT_EQ(pixelAt(image.pixels.get(), px, py), ink ? 0xFFFFFFu : 0u)
                << label << " at " << px << "," << py;
        }
    }
}

TEST(StandardScreen, WhereBytesLand) {
    // In this layout 256 bytes on is one pixel row down, 32 bytes one character row (8 pixels) and
    // 2048 bytes a third of the screen (64). So 1824 = 7 * 256 + 32 lands on row 7 + 8 = 15.
    const Landing normal[] = {
        {0, 0x80, 0, 0},      {31, 0x01, 255, 0},   {256, 0x80, 0, 1},   {32, 0x80, 0, 8},
        {2048, 0x80, 0, 64},  {4096, 0x80, 0, 128}, {6143, 0x01, 255, 191}, {1824, 0x40, 1, 15},
    };
    // Here y is simply offset / 32: 6143 = 191 * 32 + 31 is the last byte of row 191. Offsets 32
    // and 256 trade rows with the normal layout, while 0, 2048 and 6143 land alike in both.
    const Landing linear[] = {
        {0, 0x80, 0, 0}, {32, 0x80, 0, 1}, {256, 0x80, 0, 8}, {2048, 0x80, 0, 64}, {6143, 0x01, 255, 191},
    };
    for (const Landing& l : normal) {
        auto buffer = screenBuffer(0x47);
        buffer[l.offset] = l.bits;
        StandardScreen screen(test::inputOf(buffer));
        expectOnlyInk(screen, l.x, l.y, "normal " + std::to_string(l.offset));
    }
    for (const Landing& l : linear) {
        auto buffer = screenBuffer(0x47);
        buffer[l.offset] = l.bits;
        StandardScreen screen(test::inputOf(buffer));
        // The mode change has to redraw by itself, as no render() follows before the pixels are
        // compared.
        screen.nextMode();
        EXPECT_EQ(screen.mode, 1);
        expectOnlyInk(screen, l.x, l.y, "linear " + std::to_string(l.offset));
    }
}

TEST(StandardScreen, TopLeftPixelIsTheLastStorageRow) {
    auto buffer = screenBuffer(0x47);
    buffer[0] = 0x80;
    StandardScreen screen(test::inputOf(buffer));
    // Rows are stored bottom-up, 256 pixels of 4 bytes each: 195584 = 191 * 1024 is the byte
    // offset of the last stored row, which holds y = 0. Index 0 is therefore the bottom-left
    // pixel.
    EXPECT_EQ(screen.pixels[195584 / 4], 0xFFFFFFu);
    EXPECT_EQ(screen.pixels[0], 0u);
    // The slack after the image stays zero.
    EXPECT_TRUE(std::all_of(screen.pixels.get() + kImagePixels,
                            screen.pixels.get() + kPixelBufferPixels, [](uint32_t p) { return p == 0; }));
}

TEST(StandardScreen, AttributeColoursItsCellInBothLayouts) {
    auto buffer = screenBuffer(0x00);
    buffer[kAttributeOffset + 32] = 0x10;  // paper red: character row 1, column 0
    for (int mode = 0; mode < 2; ++mode) {
        StandardScreen screen(test::inputOf(buffer));
        if (mode) screen.nextMode();
        // The window reaches a character row above and below the cell and two pixels to its right,
        // so a colour spilling over its edges is caught.
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 10; ++x) {
                const bool cell = y >= 8 && y < 16 && x < 8;
                EXPECT_EQ(pixelAt(screen.pixels.get(), x, y), cell ? 0xC00000u : 0u)
                    << mode << " " << x << "," << y;
            }
        }
    }
}

TEST(StandardScreen, FlashSwapsOnlyFlashingCells) {
    // Ink 7 on black, no bright. 0x87 below is the same with the flash bit, and 0xF0 makes the
    // left four pixels of a cell ink and the right four paper.
    auto buffer = screenBuffer(0x07);
    buffer[kAttributeOffset] = 0x87;  // cell 0 flashes
    buffer[0] = 0xF0;
    buffer[1] = 0xF0;  // cell 1 does not
    StandardScreen screen(test::inputOf(buffer));
    // Reads the buffer anew at each call, so the checks after toggleFlash() see its redraw.
    const auto row0 = [&](int x) { return pixelAt(screen.pixels.get(), x, 0); };
    EXPECT_EQ(row0(0), 0xC0C0C0u);
    EXPECT_EQ(row0(4), 0u);
    screen.toggleFlash();
    EXPECT_EQ(screen.flashPhase, 1);
    EXPECT_EQ(row0(0), 0u);
    EXPECT_EQ(row0(4), 0xC0C0C0u);
    EXPECT_EQ(row0(8), 0xC0C0C0u);  // not flashing: unchanged
    EXPECT_EQ(row0(12), 0u);
    screen.toggleFlash();
    EXPECT_EQ(row0(0), 0xC0C0C0u);
}

TEST(StandardScreen, InversionAndFlashCancel) {
    const auto card = makeTestCard();
    std::array<uint8_t, kInputBufferSize> buffer{};
    std::copy(card.begin(), card.end(), buffer.begin());
    StandardScreen plain(test::inputOf(buffer));
    StandardScreen both(test::inputOf(buffer));
    // Inverting swaps ink and paper in all cells, and the flash phase swaps them again in the
    // flashing ones, where the two cancel.
    both.invert();
    both.render();
    both.toggleFlash();
    // Flashing cells (character rows 18-23) look as before; the others are inverted.
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            const uint32_t before = pixelAt(plain.pixels.get(), x, y);
            const uint32_t after = pixelAt(both.pixels.get(), x, y);
            if (y >= 144) {
                ASSERT_EQ(after, before) << x << "," << y;
            } else {
                const uint8_t attribute = card[kAttributeOffset + (y / 8) * 32 + x / 8];
                // Entry 0 is the unswapped flash phase, the one `plain` was drawn in. Where ink
                // and paper are the same colour, the test below still holds, since both choices
                // give that colour.
                const InkPaper c = kAttributes.entry[0][attribute];
                ASSERT_EQ(after, before == c.ink ? c.paper : c.ink) << x << "," << y;
            }
        }
    }
    // Attributes are never inverted.
    EXPECT_TRUE(std::equal(card.begin() + kAttributeOffset, card.end(),
                           both.source.get() + kAttributeOffset));
}

TEST(StandardScreen, ModesAndRedrawsDependOnlyOnState) {
    const auto card = makeTestCard();
    std::array<uint8_t, kInputBufferSize> buffer{};
    std::copy(card.begin(), card.end(), buffer.begin());
    StandardScreen screen(test::inputOf(buffer));
    const std::vector<uint32_t> normal(screen.pixels.get(), screen.pixels.get() + kImagePixels);
    screen.nextMode();
    const std::vector<uint32_t> linear(screen.pixels.get(), screen.pixels.get() + kImagePixels);
    // Without this difference the comparisons below could pass even if the mode had no effect.
    EXPECT_NE(normal, linear);
    screen.nextMode();  // stays in mode 1
    EXPECT_EQ(screen.mode, 1);
    // Junk in each image pixel shows that render() rewrites the whole image from the state,
    // keeping nothing of the earlier drawing.
    std::fill(screen.pixels.get(), screen.pixels.get() + kImagePixels, 0xDEADBEEF);
    screen.render();
    EXPECT_EQ(std::vector<uint32_t>(screen.pixels.get(), screen.pixels.get() + kImagePixels), linear);
    screen.prevMode();
    EXPECT_EQ(screen.mode, 0);
    EXPECT_EQ(std::vector<uint32_t>(screen.pixels.get(), screen.pixels.get() + kImagePixels), normal);
}

}  // namespace
}  // namespace zx
