// SPDX-License-Identifier: GPL-2.0-or-later
// The plain picture kinds: font sheet, gigascreen, tricolor, multicolor, multicolor gigascreen,
// built straight from an input buffer. The chunky kinds are in kinds_chunky_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "app/load.h"
#include "support/input.h"
#include "containers/hobeta.h"
#include "kinds/registry.h"
#include "helpers.h"
#include "app/files.h"
#include "image/screen.h"
#include "kinds/standard_screen.h"
#include "kinds/blend.h"
#include "kinds/chunky_screen.h"
#include "kinds/font_sheet.h"
#include "kinds/giga_screen.h"
#include "kinds/multicolor_giga_screen.h"
#include "kinds/multicolor_screen.h"
#include "kinds/tricolor_screen.h"
#include "samples/testcard.h"

namespace zx {
namespace {

using test::pixelAt;

// Colours are 0xRRGGBB with byte 3 zero. An ordinary colour uses level 0xC0 in its channels and a
// bright one 0xFF, so attribute ink 7 gives kWhite and the same ink with the bright bit gives
// kBrightWhite.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xC0C0C0, kBrightWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xC00000, kBlue = 0x0000C0, kGreen = 0x00C000;

using Input = std::vector<uint8_t>;

// Has the full buffer size whichever kind is built from it, so a test can set bytes at a kind's
// highest offsets and the rest stays zero.
Input zeroInput() { return Input(kInputBufferSize, 0); }

// The seed is fixed and the standard defines the mt19937 sequence, so a failing test sees the same
// bytes on each run. Each byte is the low eight bits of one output.
Input randomInput(uint32_t seed) {
    std::mt19937 random(seed);
    Input input(kInputBufferSize);
    for (uint8_t& b : input) b = uint8_t(random());
    return input;
}

// Takes a copy, so a snapshot stays as it was when the image is redrawn later. Only the
// kImagePixels of the picture are copied, not the slack that follows them in the buffer.
std::vector<uint32_t> imageOf(const ScreenImage& image) {
    return std::vector<uint32_t>(image.pixels.get(), image.pixels.get() + kImagePixels);
}

// A result of 0 means the whole picture has this one colour. With kBlack it counts the lit pixels,
// which lets a test that checked a few positions also prove that nothing was drawn elsewhere.
size_t countOther(const ScreenImage& image, uint32_t colour) {
    return size_t(std::count_if(image.pixels.get(), image.pixels.get() + kImagePixels,
                                [&](uint32_t p) { return p != colour; }));
}

// Stops at kImagePixels on purpose: the caller afterwards expects the slack behind the image to be
// still zero. The values fill all 32 bits, so byte 3 is dirtied too and a redraw has to clear it.
void fillGarbage(ScreenImage& image) {
    std::mt19937 random(99);
    for (size_t i = 0; i < kImagePixels; ++i) image.pixels[i] = uint32_t(random());
}

// ---- properties every plain kind shares -------------------------------------------------------

struct KindCase {
    const char* kind;
    Builder build;
    // Whether toggleFlash() moves flashPhase and changes the picture. Where it is false, the call
    // must leave both alone.
    bool hasFlash;
    bool hasModes;  // the chunky kinds swap nibbles in mode 1
};

// Each PlainKinds test runs over this table, so a row added here gets all of those checks. The two
// flags must match the kind's behaviour, because the tests also assert that a kind without flash
// or modes does not react.
const KindCase kKinds[] = {
    {"FontSheet", build<FontSheet>, false, false},
    {"GigaScreen", build<GigaScreen>, true, false},
    {"TricolorScreen", build<TricolorScreen>, false, false},
    {"MulticolorScreen", build<MulticolorScreen>, true, false},
    {"MulticolorGigaScreen", build<MulticolorGigaScreen>, true, false},
    {"ChunkyScreen", build<ChunkyScreen>, false, true},
    {"ChunkyByteScreen", build<ChunkyByteScreen>, false, true},
};

TEST(PlainKinds, RedrawNeverDependsOnWhatThePixelsHeld) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.kind);
        Input input = randomInput(7);
        std::unique_ptr<ScreenImage> image = k.build(test::inputOf(input));
        ASSERT_TRUE(image);
        const std::vector<uint32_t> first = imageOf(*image);
        // A kind that blends or ORs into old pixels without first overwriting them would carry
        // this garbage into the second render and differ from the first.
        fillGarbage(*image);
        image->render();
        EXPECT_EQ(imageOf(*image), first);
        for (uint32_t p : first) ASSERT_EQ(p >> 24, 0u);  // byte 3 of every pixel is 0
        // The slack after the image is never drawn into.
        for (size_t i = kImagePixels; i < kPixelBufferPixels; ++i) ASSERT_EQ(image->pixels[i], 0u);
    }
}

TEST(PlainKinds, ModesChangeNothingButTheChunkyNibbleOrder) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.kind);
        Input input = randomInput(8);
        std::unique_ptr<ScreenImage> image = k.build(test::inputOf(input));
        ASSERT_TRUE(image);
        const std::vector<uint32_t> first = imageOf(*image);
        // The mode is stepped twice to test the upper end: a kind with modes 0 and 1 must stay at
        // 1, where wrapping round would bring it back to 0. A single prevMode() then has to reach
        // 0 again. No render() is called, so a mode change must redraw by itself.
        image->nextMode();
        image->nextMode();
        EXPECT_EQ(image->mode, k.hasModes ? 1 : 0);
        EXPECT_EQ(imageOf(*image) != first, k.hasModes);
        image->prevMode();
        EXPECT_EQ(image->mode, 0);
        EXPECT_EQ(imageOf(*image), first);
    }
}

TEST(PlainKinds, FlashOnlyWhereThereAreAttributes) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.kind);
        Input input = randomInput(9);  // random attributes: some flash bits are set
        std::unique_ptr<ScreenImage> image = k.build(test::inputOf(input));
        ASSERT_TRUE(image);
        const std::vector<uint32_t> first = imageOf(*image);
        // The picture is compared straight after the call, so toggleFlash() has to redraw without
        // a separate render().
        image->toggleFlash();
        EXPECT_EQ(image->flashPhase, k.hasFlash ? 1 : 0);
        EXPECT_EQ(imageOf(*image) != first, k.hasFlash);
        if (k.hasFlash) {
            image->toggleFlash();
            EXPECT_EQ(imageOf(*image), first);
        }
    }
}

TEST(PlainKinds, InvertingTwiceGivesThePictureBack) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.kind);
        Input input = randomInput(10);
        std::unique_ptr<ScreenImage> image = k.build(test::inputOf(input));
        ASSERT_TRUE(image);
        const std::vector<uint32_t> first = imageOf(*image);
        // Each invert() is followed by render() before the pixels are compared, unlike the flash
        // and mode calls, which are expected to redraw themselves.
        image->invert();
        image->render();
        EXPECT_NE(imageOf(*image), first);
        image->invert();
        image->render();
        EXPECT_EQ(imageOf(*image), first);
    }
}

// ---- the blend --------------------------------------------------------------------------------

TEST(BlendPixel, EveryChannelIsTheRoundedDownMeanInNineBits) {
    // Goes through all 65536 pairs for the red channel. With a = b = 255 the sum is 510, which
    // needs a ninth bit before halving; losing that bit would give 127 and not 255.
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t b = 0; b < 256; ++b) {
            // Each channel gets its own pair, so a carry or a borrow between channels shows.
            uint32_t pixel = 0xAB000000u | a << 16 | b << 8 | (255 - a);
            // Green and blue always add up to 255, an odd sum, so both drop a half on each pass
            // and must give 127. The top bytes differ as well: the result has to keep 0xAB from
            // the pixel and take nothing from the colour's 0x5A.
            const uint32_t colour = 0x5A000000u | b << 16 | (255 - b) << 8 | a;
            blendPixel(pixel, colour);
            const uint32_t expected = 0xAB000000u | ((a + b) / 2) << 16 |
                                      ((b + 255 - b) / 2) << 8 | ((255 - a + a) / 2);
            ASSERT_EQ(pixel, expected) << a << " " << b;
        }
    }
}

TEST(BlendPixel, PaletteLevels) {
    struct Case {
        uint8_t first, second, mean;
    };
    // These are the pairs that can arise from the levels 0x00, 0xC0 and 0xFF. For example 0xC0
    // with 0xFF is (192 + 255) / 2 = 223, or 0xDF, and the half is dropped.
    const Case cases[] = {{0x00, 0x00, 0x00}, {0x00, 0xC0, 0x60}, {0x00, 0xFF, 0x7F},
                          {0xC0, 0xC0, 0xC0}, {0xC0, 0xFF, 0xDF}, {0xFF, 0xFF, 0xFF}};
    for (const Case& c : cases) {
        // Both orders are tried, since the mean must not depend on which screen was drawn first.
        for (int order = 0; order < 2; ++order) {
            // Multiplying by 0x010101 copies the level into all three channels: 0xC0 becomes
            // 0xC0C0C0.
            uint32_t pixel = (order ? c.second : c.first) * 0x010101u;
            blendPixel(pixel, (order ? c.first : c.second) * 0x010101u);
            EXPECT_EQ(pixel, c.mean * 0x010101u) << int(c.first) << " " << int(c.second);
        }
    }
}

// ---- font sheet -------------------------------------------------------------------------------

// Byte `index` of the set (0x81: its leftmost and rightmost pixels) shows twice, in the sheet and
// raw in the top third.
struct FontByteCase {
    size_t index;
    int sheetX, sheetY;
    int rawX, rawY;
};

TEST(FontSheet, EachByteLandsInItsCellAndRaw) {
    const FontByteCase cases[] = {
        {0, 0, 128, 0, 0},             // character 0, line 0
        {8, 8, 128, 64, 0},            // character 1, line 0: bitmap offsets 4097 and 8
        {8 * 33 + 3, 8, 139, 88, 1},   // character 33, line 3: character row 17
        {8 * 200 + 6, 64, 182, 48, 22},  // character 200, line 6: character row 22, column 8
        {2047, 248, 191, 248, 63},     // character 255, line 7
    };
    for (const FontByteCase& c : cases) {
        SCOPED_TRACE(c.index);
        Input input = zeroInput();
        input[c.index] = 0x81;
        FontSheet sheet(test::inputOf(input));
        for (const auto& [x, y] : {std::pair{c.sheetX, c.sheetY}, std::pair{c.rawX, c.rawY}}) {
            EXPECT_EQ(pixelAt(sheet.pixels.get(), x, y), kWhite);
            EXPECT_EQ(pixelAt(sheet.pixels.get(), x + 1, y), kBlack);
            EXPECT_EQ(pixelAt(sheet.pixels.get(), x + 7, y), kWhite);
        }
        // Two lit pixels in each of the two places, and nothing else anywhere.
        EXPECT_EQ(countOther(sheet, kBlack), 4u);
    }
}

TEST(FontSheet, WhiteOnBlackAndInversionOfAllThreeThirds) {
    Input input = randomInput(3);
    FontSheet sheet(test::inputOf(input));
    // The input was random here as well, so the sheet must set its own attributes: 7 is white ink
    // on black paper. Taking them from the input would bring in other colours.
    for (size_t i = kAttributeOffset; i < kScreenBytes; ++i) ASSERT_EQ(sheet.source[i], 7);
    // Samples one pixel in each row of the middle third, at a column that moves by 5 from row to
    // row. This third must stay black whatever the set holds.
    for (int y = 64; y < 128; ++y) EXPECT_EQ(pixelAt(sheet.pixels.get(), 5 * y % 256, y), kBlack);
    EXPECT_TRUE(std::all_of(sheet.pixels.get(), sheet.pixels.get() + kImagePixels,
                            [](uint32_t p) { return p == kBlack || p == kWhite; }));

    Input zeros = zeroInput();
    FontSheet blank(test::inputOf(zeros));
    EXPECT_EQ(countOther(blank, kBlack), 0u);
    // Only the bitmap may be inverted. With attribute 7 left in place, an all-zero bitmap becomes
    // all ink and so all white; inverting the attributes too would change the colours.
    blank.invert();
    blank.render();
    EXPECT_EQ(countOther(blank, kWhite), 0u);  // the middle third and the sheet turn white
    for (size_t i = kAttributeOffset; i < kScreenBytes; ++i) ASSERT_EQ(blank.source[i], 7);
}

TEST(FontSheet, WidenedSetFillsCharacterRows17To19) {
    MemoryFiles files;
    // 768 bytes are 96 characters of 8 bytes, fewer than the 256 of a full set. They must end up
    // as characters 32 to 127, which puts them at bytes 256 to 1023 of the set.
    files.files["chars.chr"] = std::vector<uint8_t>(768, 0xFF);
    const test::Loaded loaded = test::loadImage("chars.chr", files);
    ASSERT_EQ(loaded.outcome, Outcome::ok);
    const uint32_t* pixels = loaded->pixels.get();
    for (int y = 0; y < 192; ++y) {
        bool lit;
        if (y < 64) {
            lit = y % 8 >= 1 && y % 8 <= 3;  // raw bytes 256-1023: pixel lines 1 to 3
        } else if (y < 128) {
            lit = false;
        } else {
            // Character 32 opens the second row of the sheet, at y = 128 + 8 = 136, and character
            // 127 closes the fourth, at y = 159.
            lit = y >= 136 && y < 160;  // characters 32 to 127
        }
        for (int x : {0, 100, 255}) EXPECT_EQ(pixelAt(pixels, x, y), lit ? kWhite : kBlack) << y;
    }
}

// ---- gigascreen -------------------------------------------------------------------------------

Input twoScreens(const uint8_t* first, const uint8_t* second) {
    // Both pointers must give kScreenBytes readable bytes, bitmap and attributes together. The
    // second screen follows the first with no gap.
    Input input = zeroInput();
    std::copy(first, first + kScreenBytes, input.begin());
    std::copy(second, second + kScreenBytes, input.begin() + kScreenBytes);
    return input;
}

// The pointer has to be the start of a whole screen. The bitmap before the attributes is left as
// it is.
void setAttributes(uint8_t* screen, uint8_t attribute) {
    std::fill(screen + kAttributeOffset, screen + kScreenBytes, attribute);
}

TEST(GigaScreen, TwoEqualScreensGiveThatScreenInBothFlashPhases) {
    const auto card = makeTestCard();
    Input input = twoScreens(card.data(), card.data());
    // The mean of two equal levels is that level, so the blend must give exactly what a standard
    // screen draws from the first half of the same buffer. Both are toggled together to compare
    // the second flash phase too.
    GigaScreen giga(test::inputOf(input));
    StandardScreen one(test::inputOf(input));
    EXPECT_EQ(imageOf(giga), imageOf(one));
    giga.toggleFlash();
    one.toggleFlash();
    EXPECT_EQ(imageOf(giga), imageOf(one));
}

TEST(GigaScreen, BlackWithBrightWhiteAndWithWhite) {
    // All three bitmaps are zero, so each pixel shows paper and the whole picture is one blended
    // colour. The zeroed attributes of the first screen are black on black.
    std::array<uint8_t, kScreenBytes> black{}, white{}, brightWhite{};
    setAttributes(white.data(), 0x38);        // paper 7
    setAttributes(brightWhite.data(), 0x78);  // bright, paper 7
    Input input = twoScreens(black.data(), brightWhite.data());
    EXPECT_EQ(countOther(GigaScreen(test::inputOf(input)), 0x7F7F7F), 0u);
    input = twoScreens(white.data(), black.data());
    EXPECT_EQ(countOther(GigaScreen(test::inputOf(input)), 0x606060), 0u);
    input = twoScreens(brightWhite.data(), white.data());
    EXPECT_EQ(countOther(GigaScreen(test::inputOf(input)), 0xDFDFDF), 0u);
}

TEST(GigaScreen, SecondScreenLandsWhereTheFirstWould) {
    // One ink pixel in the second screen: bitmap offset 2048 + 256 is row 65, and its cell's
    // attribute is byte 6144 + 8 * 32 of that screen.
    std::array<uint8_t, kScreenBytes> first{}, second{};
    second[2048 + 256] = 0x80;
    second[kAttributeOffset + 8 * 32] = 0x02;  // red ink
    Input input = twoScreens(first.data(), second.data());
    GigaScreen giga(test::inputOf(input));
    // The red 0xC0 is averaged with the black of the first screen, which halves it to 0x60.
    EXPECT_EQ(pixelAt(giga.pixels.get(), 0, 65), 0x600000u);
    EXPECT_EQ(countOther(giga, kBlack), 1u);
}

TEST(GigaScreen, FlashActsOnEachScreensOwnCells) {
    std::array<uint8_t, kScreenBytes> first{}, second{};
    // The eight pixel lines of the top left cell lie 256 bytes apart in the bitmap. The first
    // screen fills the cell with ink, the second only its left half.
    for (int line = 0; line < 8; ++line) {
        first[line * 256] = 0xFF;
        second[line * 256] = 0xF0;
    }
    first[kAttributeOffset] = 0x02;   // red ink, no flash
    second[kAttributeOffset] = 0x81;  // flash, blue ink
    Input input = twoScreens(first.data(), second.data());
    GigaScreen giga(test::inputOf(input));
    const auto cellRow = [&](int y) {
        return std::pair{pixelAt(giga.pixels.get(), 0, y), pixelAt(giga.pixels.get(), 4, y)};
    };
    // On the left, red meets blue ink; on the right, red meets the second screen's black paper.
    // When the flash phase changes, only the second screen swaps ink and paper, so the blue moves
    // to the right half while the red stays on both.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(cellRow(y), std::pair(0x600060u, 0x600000u));
    giga.toggleFlash();
    for (int y = 0; y < 8; ++y) EXPECT_EQ(cellRow(y), std::pair(0x600000u, 0x600060u));
    EXPECT_EQ(countOther(giga, kBlack), 64u);
}

TEST(GigaScreen, InvertTouchesBothBitmapsOnly) {
    std::array<uint8_t, kScreenBytes> first{}, second{};
    setAttributes(first.data(), 0x02);   // red ink, black paper
    setAttributes(second.data(), 0x0C);  // green ink, blue paper
    Input input = twoScreens(first.data(), second.data());
    GigaScreen giga(test::inputOf(input));
    EXPECT_EQ(countOther(giga, 0x000060), 0u);  // black and blue paper
    giga.invert();
    for (size_t i = 0; i < 2 * kScreenBytes; ++i) {
        // The remainder gives the position inside a byte's own screen, so the attributes of the
        // first screen, which lie between the two bitmaps, are also checked to be untouched.
        const bool bitmap = i % kScreenBytes < kBitmapBytes;
        ASSERT_EQ(giga.source[i], bitmap ? 0xFF : input[i]) << i;
    }
    giga.render();
    EXPECT_EQ(countOther(giga, 0x606000), 0u);  // red and green ink
}

// ---- tricolor ---------------------------------------------------------------------------------

struct PlaneByteCase {
    // Offset into three bitmaps of 6144 bytes each: red from 0, green from 6144, blue from 12288.
    // There are no attributes, and a set bit gives its channel the full level 0xFF.
    size_t offset;
    uint8_t value;
    int x, y, count;  // the first lit pixel and how many there are in a row from it
    uint32_t colour;
};

TEST(TricolorScreen, EachPlaneByteLightsItsChannelInTheNormalLayout) {
    const PlaneByteCase cases[] = {
        {6144, 0x80, 0, 0, 1, 0x00FF00},    // green plane, offset 0
        {12544, 0x80, 0, 1, 1, 0x0000FF},   // blue plane, offset 256: row 1
        {32, 0x01, 7, 8, 1, 0xFF0000},      // red plane, offset 32: row 8, rightmost bit
        {2048, 0xFF, 0, 64, 8, 0xFF0000},   // second third
        {6143, 0x01, 255, 191, 1, 0xFF0000},
        {12288 + 4096 + 7 * 256 + 3 * 32 + 5, 0x10, 43, 159, 1, 0x0000FF},
    };
    for (const PlaneByteCase& c : cases) {
        SCOPED_TRACE(c.offset);
        Input input = zeroInput();
        input[c.offset] = c.value;
        TricolorScreen tricolor(test::inputOf(input));
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(pixelAt(tricolor.pixels.get(), c.x + i, c.y), c.colour);
        }
        EXPECT_EQ(countOther(tricolor, kBlack), size_t(c.count));
    }
}

TEST(TricolorScreen, ChannelsMixAndInvertToTheComplement) {
    Input input = zeroInput();
    input[0] = 0x80;          // pixel (0, 0) red
    input[12288] = 0x80;      // and blue: magenta
    input[6144 + 1] = 0x01;   // pixel (15, 0) green
    std::fill(input.begin() + 12288 + 4096, input.begin() + 18432, 0xFF);  // bottom third blue
    TricolorScreen tricolor(test::inputOf(input));
    EXPECT_EQ(pixelAt(tricolor.pixels.get(), 0, 0), 0xFF00FFu);
    EXPECT_EQ(pixelAt(tricolor.pixels.get(), 15, 0), 0x00FF00u);
    EXPECT_EQ(pixelAt(tricolor.pixels.get(), 200, 150), 0x0000FFu);
    // Each plane is complemented separately, so a channel that was on goes off and the reverse:
    // magenta turns green, blue turns yellow and an unlit pixel turns white.
    tricolor.invert();
    tricolor.render();
    EXPECT_EQ(pixelAt(tricolor.pixels.get(), 0, 0), 0x00FF00u);
    EXPECT_EQ(pixelAt(tricolor.pixels.get(), 15, 0), 0xFF00FFu);
    EXPECT_EQ(pixelAt(tricolor.pixels.get(), 200, 150), 0xFFFF00u);
    EXPECT_EQ(pixelAt(tricolor.pixels.get(), 1, 0), 0xFFFFFFu);

    Input full(kInputBufferSize, 0xFF);
    TricolorScreen white(test::inputOf(full));
    EXPECT_EQ(countOther(white, 0xFFFFFF), 0u);
    white.invert();
    for (size_t i = 0; i < 18432; ++i) ASSERT_EQ(white.source[i], 0) << i;
}

// ---- multicolor -------------------------------------------------------------------------------

TEST(MulticolorScreen, EveryStripHasItsOwnAttribute) {
    // Bitmap byte k covers eight pixels of row k / 32 and takes its colours from byte 6144 + k.
    // The rows follow each other directly, 32 bytes apart, without the interleaving of the
    // standard screen.
    Input input = zeroInput();
    input[0] = 0x80;
    input[6144] = 0x47;   // pixel (0, 0) bright white
    input[32] = 0xFF;
    input[6144 + 32] = 0x02;  // row 1 red
    input[64] = 0xFF;
    input[6144 + 64] = 0x04;  // row 2 green: the row above does not colour it
    input[6143] = 0x01;
    input[12287] = 0x0A;  // last strip: ink red on blue paper
    MulticolorScreen picture(test::inputOf(input));
    const uint32_t* pixels = picture.pixels.get();
    // The divided number is a byte offset: 195584 / 4 = 48896 = 191 * 256. Row 0 is thus the last
    // row in the buffer, as the picture is stored from the bottom up.
    EXPECT_EQ(pixels[195584 / 4], kBrightWhite);
    EXPECT_EQ(pixelAt(pixels, 1, 0), kBlack);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(pixelAt(pixels, x, 1), kRed);
        EXPECT_EQ(pixelAt(pixels, x, 2), kGreen);
    }
    EXPECT_EQ(pixelAt(pixels, 8, 1), kBlack);
    // Row 191 is stored first: pixels 248-255 are buffer pixels 248-255.
    for (int x = 248; x < 255; ++x) EXPECT_EQ(pixels[x], kBlue);
    EXPECT_EQ(pixels[255], kRed);
    // One pixel in row 0, eight each in rows 1 and 2, and all eight of the last strip, whose paper
    // is blue and not black.
    EXPECT_EQ(countOther(picture, kBlack), 1u + 8 + 8 + 8);
}

TEST(MulticolorScreen, FlashSwapsOnlyFlashingStrips) {
    Input input = zeroInput();
    // The two strips have the same bits and the same ink and lie in the same 8x8 square, differing
    // only in attribute bit 7. Flash applied to a whole cell would move both.
    input[32] = 0xF0;
    input[6144 + 32] = 0x87;  // flashing strip, row 1
    input[0] = 0xF0;
    input[6144] = 0x07;  // steady strip, row 0
    MulticolorScreen picture(test::inputOf(input));
    const auto strip = [&](int y) {
        std::vector<uint32_t> row;
        for (int x = 0; x < 8; ++x) row.push_back(pixelAt(picture.pixels.get(), x, y));
        return row;
    };
    const std::vector<uint32_t> light = {kWhite, kWhite, kWhite, kWhite, 0, 0, 0, 0};
    const std::vector<uint32_t> dark = {0, 0, 0, 0, kWhite, kWhite, kWhite, kWhite};
    EXPECT_EQ(strip(0), light);
    EXPECT_EQ(strip(1), light);
    picture.toggleFlash();
    EXPECT_EQ(strip(0), light);
    EXPECT_EQ(strip(1), dark);
}

TEST(MulticolorScreen, InvertExchangesInkAndPaperInEveryStrip) {
    Input input = zeroInput();
    std::fill(input.begin() + 6144, input.begin() + 12288, 0x0A);  // red ink, blue paper
    MulticolorScreen picture(test::inputOf(input));
    EXPECT_EQ(countOther(picture, kBlue), 0u);
    picture.invert();
    // The attributes must keep 0x0A. The exchange comes from the bitmap alone; swapping the
    // colours as well would cancel it out.
    for (size_t i = 0; i < 12288; ++i) ASSERT_EQ(picture.source[i], i < 6144 ? 0xFF : 0x0A) << i;
    picture.render();
    EXPECT_EQ(countOther(picture, kRed), 0u);
}

// ---- multicolor gigascreen --------------------------------------------------------------------

TEST(MulticolorGigaScreen, TwoEqualPicturesGiveThatPicture) {
    Input input = randomInput(21);
    // The second picture begins at byte 12288, right after the first one's bitmap and attributes,
    // so the two ranges touch but do not overlap. Random attributes include flashing strips, which
    // makes the comparison in the second phase worthwhile.
    std::copy(input.begin(), input.begin() + 12288, input.begin() + 12288);
    MulticolorGigaScreen giga(test::inputOf(input));
    MulticolorScreen one(test::inputOf(input));
    EXPECT_EQ(imageOf(giga), imageOf(one));
    giga.toggleFlash();
    one.toggleFlash();
    EXPECT_EQ(imageOf(giga), imageOf(one));
}

TEST(MulticolorGigaScreen, SecondPictureBlendsIntoTheSameStrip) {
    constexpr size_t k = 100 * 32 + 5;  // row 100, pixels 40-47
    Input input = zeroInput();
    input[k] = 0xFF;
    input[6144 + k] = 0x02;  // red
    input[12288 + k] = 0xFF;
    input[12288 + 6144 + k] = 0x01;  // blue
    input[1] = 0xFF;
    input[6144 + 1] = 0x47;  // first picture bright white at (8-15, 0)
    input[12288 + 1] = 0xFF;
    input[12288 + 6144 + 1] = 0x07;  // second picture white there
    MulticolorGigaScreen giga(test::inputOf(input));
    for (int x = 40; x < 48; ++x) EXPECT_EQ(pixelAt(giga.pixels.get(), x, 100), 0x600060u);
    for (int x = 8; x < 16; ++x) EXPECT_EQ(pixelAt(giga.pixels.get(), x, 0), 0xDFDFDFu);
    // Eight pixels from each of the two strips; a second picture drawn at another place would
    // raise the count.
    EXPECT_EQ(countOther(giga, kBlack), 16u);

    Input halves = zeroInput();
    // The first picture stays all black while the second is full bright white ink, so each pixel
    // must be (0 + 255) / 2 = 127, or 0x7F.
    std::fill(halves.begin() + 12288, halves.begin() + 18432, 0xFF);
    std::fill(halves.begin() + 18432, halves.begin() + 24576, 0x47);
    EXPECT_EQ(countOther(MulticolorGigaScreen(test::inputOf(halves)), 0x7F7F7F), 0u);
}

TEST(MulticolorGigaScreen, FlashAndInvertActOnEachPicture) {
    Input input = zeroInput();
    input[0] = 0xF0;
    input[6144] = 0x07;  // first picture: steady white
    input[12288] = 0xF0;
    input[12288 + 6144] = 0x84;  // second picture: flashing green
    MulticolorGigaScreen giga(test::inputOf(input));
    const auto at = [&](int x) { return pixelAt(giga.pixels.get(), x, 0); };
    // Only green is present in both colours and keeps 0xC0; red and blue come from the white alone
    // and are halved to 0x60.
    EXPECT_EQ(at(0), 0x60C060u);  // white with green
    EXPECT_EQ(at(4), 0u);
    giga.toggleFlash();
    EXPECT_EQ(at(0), 0x606060u);  // white with black
    EXPECT_EQ(at(4), 0x006000u);  // black with green

    giga.invert();
    for (size_t i = 0; i < 24576; ++i) {
        const bool bitmap = i % 12288 < 6144;
        // The cast is needed because ~ works on int: ~0xF0 is negative until it is cut back to
        // 0x0F. The comparison also relies on invert() leaving the caller's input unchanged.
        ASSERT_EQ(giga.source[i], bitmap ? uint8_t(~input[i]) : input[i]) << i;
    }
}

}  // namespace
}  // namespace zx
