// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "helpers.h"
#include "support/input.h"
#include "image/screen.h"
#include "kinds/planes.h"
#include "packed/packed888_screen.h"
#include "support/packers.h"

namespace zx {
namespace {

using test::BitWriter;
using test::pixelAt;
using Bytes = std::vector<uint8_t>;

// Checks the unpacking of 888 pictures, whose 768 cells of 8 x 8 pixels are stored raw, uniform,
// as a palette with pixel codes, or as a repeat. The first tests write streams by hand, unpack
// them from a zero-padded buffer and compare the 256 x 192 pixels with a colour rule. The later
// ones pack generated planes, then check the unpacked planes, the drawn pixels and the redraw
// after inversion. Cells run left to right, then down, and a repeat depends on what came before
// it, so the order of writes to a stream matters.
constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000FF, kRed = 0xFF0000, kMagenta = 0xFF00FF,
                   kGreen = 0x00FF00, kCyan = 0x00FFFF, kYellow = 0xFFFF00, kWhite = 0xFFFFFF;

// Hands the caller ownership of the image. The null check is an EXPECT because a gtest ASSERT
// cannot be used in a function that returns a value; a null result therefore still comes back, and
// callers must ASSERT on it before dereferencing.
std::unique_ptr<ScreenImage> unpack888(const Bytes& stream) {
    // A short stream reads on into zero bytes, which the tests of empty and shortened streams rely
    // on. The copy has no bounds check, so a stream must not be longer than kInputBufferSize.
    Bytes buffer(kInputBufferSize, 0);
    std::copy(stream.begin(), stream.end(), buffer.begin());
    std::unique_ptr<ScreenImage> image = build<Packed888Screen>(test::inputOf(buffer));
    EXPECT_NE(image, nullptr);
    return image;
}

// Every pixel of the picture as `colour(x, y)` says.
template <class Colour>
void expectPicture(const ScreenImage& image, Colour colour, const std::string& what) {
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Stops at the first wrong pixel instead of reporting up to 49152 of them. The ASSERT
            // leaves this helper only; the calling test carries on.
            ASSERT_EQ(pixelAt(image.pixels.get(), x, y), colour(x, y))
                << what << " at " << x << "," << y;
        }
    }
}

Bytes repeated(const Bytes& head, const Bytes& unit, int times) {
    Bytes out = head;
    for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// The worked example: a raw cell (red 80, green 40, blue 20 on every line), then uniform cells of
// value 0 up to the last cell.
Bytes workedExample() {
    BitWriter w;
    // Code 000 announces a raw cell. The 24 bytes that follow are not shifted by these three bits:
    // they go in whole, while the started code byte stays open for the codes of the next cells.
    w.bits(0, 3);
    for (int line = 0; line < 8; ++line) {
        w.byte(0x80);
        w.byte(0x40);
        w.byte(0x20);
    }
    // Code 010 and a three-bit value, so six bits for each of the 767 remaining cells.
    for (int cell = 1; cell < 768; ++cell) w.bits(0b010'000, 6);
    return w.out;
}

TEST(Packed888, WorkedExample) {
    const Bytes stream = workedExample();
    // The codes take 3 + 767 * 6 = 4605 bits, so 576 bytes with three bits of padding; the 24 raw
    // bytes make 600.
    ASSERT_EQ(stream.size(), 600u);
    // The first byte holds 000 for the raw cell, 010 for the next cell and the first two bits of
    // its value: 00001000 = 0x08. The raw bytes follow it unshifted.
    const Bytes start = repeated({0x08}, {0x80, 0x40, 0x20}, 8);
    EXPECT_TRUE(std::equal(start.begin(), start.end(), stream.begin()));
    // Code bits resume after the raw bytes: the last value bit 0 of cell 1, then 010 000 for cell
    // 2 and the first 0 of cell 3 give 00100000 = 0x20.
    EXPECT_EQ(stream[25], 0x20);

    const auto example = [](int x, int y) {
        if (y < 8 && x == 0) return kRed;
        if (y < 8 && x == 1) return kGreen;
        if (y < 8 && x == 2) return kBlue;
        return kBlack;
    };
    const auto image = unpack888(stream);
    ASSERT_TRUE(image);
    expectPicture(*image, example, "worked example");

    // Bytes after the 600 are ignored; the 600th is used.
    Bytes longer = stream;
    longer.insert(longer.end(), 100, 0xFF);
    const auto same = unpack888(longer);
    ASSERT_TRUE(same);
    EXPECT_EQ(std::memcmp(same->source.get(), image->source.get(), kPlanesBytes), 0);
    Bytes changed = stream;
    // The last cell's leading 0 lies in the byte before, so its code now reads 011, a two-colour
    // palette, with both entries 111. The zero bytes after the stream supply the pixel codes, and
    // the cell turns from black to white.
    changed.back() = 0xFF;
    const auto other = unpack888(changed);
    ASSERT_TRUE(other);
    EXPECT_NE(std::memcmp(other->source.get(), image->source.get(), kPlanesBytes), 0);
}

// Cell 0 with the given code bits, every further cell a repeat with the same pixel codes.
Bytes repeatEverywhere(const std::string& firstCell, const std::string& pixels) {
    // The pixel codes are written again after each repeat code, since a repeat of a palette brings
    // its own. For a uniform first cell `pixels` must be empty, as its repeat is the three bits
    // 001 alone.
    BitWriter w;
    for (char c : firstCell) w.bit(c == '1');
    for (char c : pixels) w.bit(c == '1');
    for (int cell = 1; cell < 768; ++cell) {
        w.bits(1, 3);
        for (char c : pixels) w.bit(c == '1');
    }
    return w.out;
}

// One-bit codes for the 64 pixels of a cell, starting with 1. A line has eight pixels, an even
// number, so even columns get 1 on each line.
std::string alternating() {
    std::string bits;
    for (int i = 0; i < 64; ++i) bits += i % 2 ? '0' : '1';
    return bits;
}

TEST(Packed888, WholePictureStreams) {
    struct Case {
        const char* what;
        Bytes stream;
        uint32_t even, odd;  // colours of even and odd columns
    };
    // clang-format off
    const Case cases[] = {
        {"empty: raw cells of zero bytes", {}, kBlack, kBlack},
        {"41 04 10: uniform value 0", repeated({}, {0x41, 0x04, 0x10}, 192), kBlack, kBlack},
        {"44, then 92 49 24: uniform green repeated", repeated({0x44}, {0x92, 0x49, 0x24}, 96),
         kGreen, kGreen},
        {"64 55 55: value 1 is blue in a palette",
         repeatEverywhere("011" "001" "000", alternating()), kBlue, kBlack},
    };
    // clang-format on
    for (const Case& c : cases) {
        const auto image = unpack888(c.stream);
        ASSERT_TRUE(image) << c.what;
        expectPicture(
            *image, [&](int x, int) { return x % 2 ? c.odd : c.even; }, c.what);
    }
    // Ties the label to the bits: 011 001 000 followed by 1010... splits into 01100100, 01010101,
    // 01010101.
    EXPECT_EQ(cases[3].stream[0], 0x64);
    EXPECT_EQ(cases[3].stream[1], 0x55);
    EXPECT_EQ(cases[3].stream[2], 0x55);
}

// The same three bits mean different colours in the two places. From the highest bit down, a
// uniform value is blue, red, green, while a palette entry is green, red, blue: value 1 is green
// as a uniform cell but blue as a palette entry.
TEST(Packed888, ColourOrdersOfUniformCellsAndPalettePixels) {
    const uint32_t uniform[8] = {kBlack, kGreen, kRed, kYellow, kBlue, kCyan, kMagenta, kWhite};
    const uint32_t palette[8] = {kBlack, kBlue, kRed, kMagenta, kGreen, kCyan, kYellow, kWhite};
    for (unsigned value = 0; value < 8; ++value) {
        const std::string bits = {char('0' + (value >> 2 & 1)), char('0' + (value >> 1 & 1)),
                                  char('0' + (value & 1))};
        // No pixel codes here: a uniform cell ends after its value.
        const auto u = unpack888(repeatEverywhere("010" + bits, ""));
        ASSERT_TRUE(u);
        expectPicture(
            *u, [&](int, int) { return uniform[value]; }, "uniform " + bits);
        // Entry 1 = value, entry 0 = 0; every pixel code 1.
        const auto p = unpack888(repeatEverywhere("011" + bits + "000", std::string(64, '1')));
        ASSERT_TRUE(p);
        expectPicture(
            *p, [&](int, int) { return palette[value]; }, "palette " + bits);
    }
}

// Codes have different lengths in palettes of 3, 5 and 6 colours. Each case fills the picture with
// a single code, so a code read with the wrong length also shifts the cell codes after it.
TEST(Packed888, PixelCodesSelectPaletteEntries) {
    struct Case {
        int colours;
        const char* code;
        int entry;
    };
    // clang-format off
    const Case cases[] = {
        {2, "0", 0},   {2, "1", 1},
        {3, "0", 0},   {3, "10", 1},  {3, "11", 2},
        {4, "00", 0},  {4, "01", 1},  {4, "10", 2},  {4, "11", 3},
        {5, "00", 0},  {5, "01", 1},  {5, "10", 2},  {5, "110", 3},  {5, "111", 4},
        {6, "00", 0},  {6, "01", 1},  {6, "100", 2}, {6, "101", 3},  {6, "110", 4}, {6, "111", 5},
    };
    // clang-format on
    // Entry e holds colour value e + 1 (blue, red, magenta, green, cyan, yellow).
    const uint32_t entryColour[6] = {kBlue, kRed, kMagenta, kGreen, kCyan, kYellow};
    for (const Case& c : cases) {
        // The cell code is the number of colours plus one, in three bits: 2 colours give 011, 5
        // give 110 and 6 give 111. Dividing by 4 yields the top bit because the sum never exceeds
        // 7.
        std::string cell = std::string(1, char('0' + (c.colours + 1) / 4)) +
                           char('0' + ((c.colours + 1) >> 1 & 1)) +
                           char('0' + ((c.colours + 1) & 1));
        for (int e = c.colours - 1; e >= 0; --e) {  // the highest entry is read first
            const int v = e + 1;
            cell += {char('0' + (v >> 2 & 1)), char('0' + (v >> 1 & 1)), char('0' + (v & 1))};
        }
        std::string pixels;
        for (int i = 0; i < 64; ++i) pixels += c.code;
        const auto image = unpack888(repeatEverywhere(cell, pixels));
        ASSERT_TRUE(image);
        expectPicture(
            *image, [&](int, int) { return entryColour[c.entry]; },
            std::to_string(c.colours) + " colours, code " + c.code);
    }
}

// Follows what a repeat refers to: the last uniform cell or palette, which a raw cell in between
// leaves as it was. Black stands in when there has been neither.
TEST(Packed888, RepeatsAndRawCells) {
    BitWriter w;
    w.bits(1, 3);          // (0, 0) repeat before any palette: uniform black
    w.bits(0b010'010, 6);  // (0, 1) uniform red
    w.bits(0, 3);          // (0, 2) raw: its lines land at 32 l + 2 of each plane
    for (int line = 0; line < 8; ++line) {
        w.byte(uint8_t(0x80 >> line));  // red: a diagonal
        w.byte(0x00);
        w.byte(0x01);  // blue: the right-hand column
    }
    w.bits(1, 3);              // (0, 3) repeat after a raw cell: red again
    w.bits(0b011'110'001, 9);  // (0, 4) 2 colours: entry 1 yellow, entry 0 blue
    for (int i = 0; i < 64; ++i) w.bit(i < 8 ? 1 : 0);  // top line yellow, the rest blue
    w.bits(0, 3);                                       // (0, 5) raw, all zero
    for (int i = 0; i < 24; ++i) w.byte(0);
    w.bits(1, 3);  // (0, 6) repeat: the palette again, with its own pixel codes
    for (int i = 0; i < 64; ++i) w.bit(i % 8 == 0 ? 1 : 0);       // left column yellow
    for (int cell = 7; cell < 768; ++cell) w.bits(0b010'111, 6);  // uniform white
    const auto image = unpack888(w.out);
    ASSERT_TRUE(image);
    const auto expected = [](int x, int y) {
        if (y >= 8 || x >= 56) return kWhite;
        const int cell = x / 8, px = x % 8, line = y;
        switch (cell) {
            case 0:
                return kBlack;
            case 1:
                return kRed;
            case 2:
                return (px == line ? kRed : kBlack) | (px == 7 ? kBlue : kBlack);
            case 3:
                return kRed;
            case 4:
                return line == 0 ? kYellow : kBlue;
            case 5:
                return kBlack;
            default:
                return px == 0 ? kYellow : kBlue;
        }
    };
    expectPicture(*image, expected, "repeats and raw cells");
    // The planes are linear: line l of cell (0, 2) is byte 32 l + 2.
    for (int line = 0; line < 8; ++line)
        EXPECT_EQ(image->source[size_t(32 * line + 2)], 0x80 >> line);
}

// Three planes, cell by cell: cells of 1 to 8 colours, some the same as an earlier one.
std::array<uint8_t, kPlanesBytes> busyPlanes(uint32_t seed) {
    // The same seed gives the same planes, so a failure can be reproduced. Adding, removing or
    // reordering calls to `next` changes the picture from that point on.
    std::array<uint8_t, kPlanesBytes> planes{};
    uint32_t state = seed;
    const auto next = [&] {
        // Unsigned arithmetic wraps modulo 2^32 by design; the top byte is returned, a value from
        // 0 to 255.
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    for (int cell = 0; cell < 768; ++cell) {
        // Offset of the cell's top line within a plane: a row of cells takes 8 lines of 32 bytes,
        // 256 in all. Cell 33 starts at 256 + 1 = 257, and its lower lines follow 32 bytes apart.
        const size_t at = size_t(cell / 32) * 256 + size_t(cell % 32);
        if (cell > 0 && next() % 5 == 0) {  // the same pixels as the cell before
            for (int line = 0; line < 8; ++line) {
                for (int plane = 0; plane < 3; ++plane) {
                    planes[plane * kPlaneBytes + at + 32 * line] =
                        planes[plane * kPlaneBytes + at - 1 + 32 * line];
                }
            }
            continue;
        }
        // An upper limit from 1 to 8, not an exact count: `choice` may hold the same colour twice,
        // and some picks may never come up.
        const unsigned colours = 1 + (unsigned(cell) * 7 + next()) % 8;
        uint8_t choice[8];
        for (unsigned i = 0; i < 8; ++i) choice[i] = uint8_t((i + next()) % 8);
        for (int line = 0; line < 8; ++line) {
            uint8_t bytes[3] = {};
            for (int x = 0; x < 8; ++x) {
                // Colours beyond the first few are rare, so short codes matter.
                const unsigned pick =
                    next() % 3 == 0 ? next() % colours : next() % std::min(colours, 2u);
                // Bit 0 goes to the red plane, bit 1 to green and bit 2 to blue, with the leftmost
                // pixel in bit 7 of the byte. The value 5 is thus red and blue, magenta.
                const uint8_t rgb = choice[pick];
                for (int plane = 0; plane < 3; ++plane)
                    bytes[plane] |= uint8_t((rgb >> plane & 1) << (7 - x));
            }
            for (int plane = 0; plane < 3; ++plane)
                planes[plane * kPlaneBytes + at + 32 * line] = bytes[plane];
        }
    }
    return planes;
}

// Packing and then unpacking must give back the planes byte for byte. The pixels are compared with
// a drawing made from the original planes, so that check does not lean on the unpacked ones.
TEST(Packed888, RoundTrip) {
    const auto busy = busyPlanes(3);
    const auto other = busyPlanes(11);
    std::array<uint8_t, kPlanesBytes> black{}, white{};
    white.fill(0xFF);
    test::Pack888Stats seen;
    using Planes = std::array<uint8_t, kPlanesBytes>;
    for (const Planes* planes :
         std::initializer_list<const Planes*>{&busy, &other, &black, &white}) {
        test::Pack888Stats stats;
        const Bytes stream = test::pack888(planes->data(), &stats);
        const auto image = unpack888(stream);
        ASSERT_TRUE(image);
        EXPECT_EQ(std::memcmp(image->source.get(), planes->data(), kPlanesBytes), 0);
        seen.raw += stats.raw;
        seen.uniform += stats.uniform;
        seen.repeats += stats.repeats;
        for (int n = 2; n <= 6; ++n) seen.palettes[n] += stats.palettes[n];
        // Drawn as three linear planes.
        std::vector<uint32_t> expected(kPixelBufferPixels, 0);
        renderPlanes(expected.data(), kScreenPicture, {}, planes->data(), Layout::linear);
        EXPECT_EQ(std::memcmp(image->pixels.get(), expected.data(), kImageBytes), 0);
    }
    // Guards the test itself: if the pictures stopped producing some kind of cell, the round trip
    // would pass without trying it. The counts are summed over the four pictures, so no single one
    // needs to contain each kind.
    EXPECT_GT(seen.raw, 0);
    EXPECT_GT(seen.uniform, 0);
    EXPECT_GT(seen.repeats, 0);
    for (int n = 2; n <= 6; ++n) EXPECT_GT(seen.palettes[n], 0) << n << " colours";
}

TEST(Packed888, InvertFlashAndModes) {
    const auto planes = busyPlanes(5);
    const auto image = unpack888(test::pack888(planes.data()));
    ASSERT_TRUE(image);
    // A copy, because the pixels are overwritten below and still have to be compared with this
    // first drawing.
    const std::vector<uint32_t> before(image->pixels.get(), image->pixels.get() + kImagePixels);
    // This kind has no flash and a single mode, so both calls must leave the phase, the mode and
    // the pixels unchanged.
    image->toggleFlash();
    image->nextMode();
    EXPECT_EQ(image->flashPhase, 0);
    EXPECT_EQ(image->mode, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), image->pixels.get()));

    // A redraw depends on the planes alone, not on what the pixels held.
    std::fill(image->pixels.get(), image->pixels.get() + kImagePixels, 0x123456u);
    image->render();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), image->pixels.get()));

    // After the redraw the 24 colour bits are complemented: red 0xFF0000 becomes cyan 0x00FFFF,
    // and the top byte stays as it was.
    image->invert();
    image->render();
    for (size_t i = 0; i < kImagePixels; ++i)
        ASSERT_EQ(image->pixels[i], before[i] ^ 0xFFFFFFu) << i;
}

}  // namespace
}  // namespace zx
