// SPDX-License-Identifier: GPL-2.0-or-later
// The converter run on files of every plain kind, written into a fresh directory: recognition by
// length, extension and Hobeta header, and the BMP bytes at a few telling pixels. How rules 6 and
// 7 interplay with the extension and signature rules 1 to 3 is checked through `recognise`.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/load.h"
#include "support/input.h"
#include "containers/hobeta.h"
#include "kinds/registry.h"
#include "helpers.h"

namespace zx {
namespace {

using test::Bytes;

struct Pixel {
    int x, y;
    uint32_t colour;  // 0x00RRGGBB
};

// The pixel's four bytes in the file: blue, green, red, 0, at 58 + ((191 - y) * 256 + x) * 4.
void expectPixel(const Bytes& bmp, const Pixel& p) {
    const size_t at = 58 + (size_t(191 - p.y) * 256 + size_t(p.x)) * 4;
    ASSERT_LE(at + 4, bmp.size());
    const std::array<uint8_t, 4> got = {bmp[at], bmp[at + 1], bmp[at + 2], bmp[at + 3]};
    const std::array<uint8_t, 4> want = {uint8_t(p.colour), uint8_t(p.colour >> 8),
                                         uint8_t(p.colour >> 16), 0};
    EXPECT_EQ(got, want) << "pixel " << p.x << "," << p.y;
}

Bytes fontSet() {
    Bytes set(2048, 0);
    set[8 * 65] = 0x81;  // line 0 of 'A': sheet row 144, pixels 8-15; raw row 2, pixels 64-71
    return set;
}

Bytes shortFontSet() {
    Bytes set(768, 0);
    set[0] = 0xFF;  // line 0 of character 32 once widened: sheet row 136; raw row 1
    return set;
}

// First screen red ink everywhere; second blue ink everywhere but for an empty byte at row 64
// and a flashing top-left cell.
Bytes gigaScreen() {
    Bytes bytes(13824, 0xFF);
    std::fill(bytes.begin() + 6144, bytes.begin() + 6912, 0x02);
    std::fill(bytes.begin() + 6912 + 6144, bytes.end(), 0x01);
    bytes[6912 + 2048] = 0x00;
    bytes[6912 + 6144] = 0x81;
    return bytes;
}

Bytes tricolor() {
    Bytes bytes(18432, 0);
    bytes[6144] = 0x80;   // green (0, 0)
    bytes[12544] = 0x80;  // blue (0, 1)
    bytes[32] = 0x01;     // red (7, 8)
    bytes[2048] = 0xFF;   // red (0-7, 64)
    return bytes;
}

Bytes multicolor(size_t length = 12288) {
    Bytes bytes(length, 0);
    bytes[0] = 0x80;
    bytes[6144] = 0x47;  // (0, 0) bright white
    bytes[32] = 0xFF;
    bytes[6144 + 32] = 0x02;  // row 1 red
    bytes[64] = 0xF0;
    bytes[6144 + 64] = 0x87;  // row 2 flashing white
    bytes[6143] = 0x01;
    bytes[12287] = 0x0A;  // (255, 191) red on blue paper
    return bytes;
}

// The multicolor picture above, then a second one: blue in row 0 pixels 8-15, black elsewhere.
Bytes multicolorPair() {
    Bytes bytes = multicolor(24576);
    bytes[12288 + 1] = 0xFF;
    bytes[12288 + 6144 + 1] = 0x01;
    bytes[1] = 0xFF;
    bytes[6144 + 1] = 0x07;  // white under it in the first
    return bytes;
}

Bytes hobeta(const char extension[3], const Bytes& data) {
    Bytes bytes(17 + data.size(), 0);
    std::copy(extension, extension + 3, bytes.begin() + 8);
    bytes[11] = uint8_t(data.size());
    bytes[12] = uint8_t(data.size() >> 8);
    std::copy(data.begin(), data.end(), bytes.begin() + 17);
    return bytes;
}

Bytes chunky() {
    Bytes bytes(1536, 0);
    bytes[0] = 0xF0;    // left chunk of (0-7, 0-3) solid
    bytes[512] = 0x88;  // checkerboard at row 64
    return bytes;
}

Bytes chunkyLevels() {
    Bytes bytes(3072, 0);
    bytes[0] = 0x3F;  // only the low nibbles count: packs to F0
    bytes[1] = 0xF0;
    return bytes;
}

constexpr uint32_t W = 0xC0C0C0, BW = 0xFFFFFF, R = 0xC00000, B = 0x0000C0;

struct ConversionCase {
    const char* name;
    Bytes (*content)();
    std::vector<std::string> options;
    std::vector<Pixel> pixels;
};

const ConversionCase kConversions[] = {
    {"font.fnt", fontSet, {},
     {{8, 144, W}, {9, 144, 0}, {15, 144, W}, {64, 2, W}, {65, 2, 0}, {0, 100, 0}}},
    {"font.fnt", fontSet, {"-m3f"}, {{8, 144, W}, {9, 144, 0}, {0, 100, 0}}},
    {"font.fnt", fontSet, {"-i"}, {{8, 144, 0}, {9, 144, W}, {0, 100, W}}},
    {"font.768", shortFontSet, {}, {{0, 136, W}, {7, 136, W}, {0, 128, 0}, {0, 1, W}, {0, 0, 0}}},
    {"two.scr", gigaScreen, {},
     {{0, 0, 0x600060}, {0, 63, 0x600060}, {0, 64, 0x600000}, {8, 64, 0x600060},
      {255, 191, 0x600060}}},
    {"two.scr", gigaScreen, {"-f"}, {{0, 0, 0x600000}, {8, 0, 0x600060}, {0, 64, 0x600000}}},
    {"two.scr", gigaScreen, {"-i"}, {{0, 0, 0}, {0, 64, 0x000060}, {8, 64, 0}}},
    {"planes", tricolor, {},
     {{0, 0, 0x00FF00}, {0, 1, 0x0000FF}, {7, 8, 0xFF0000}, {6, 8, 0}, {3, 64, 0xFF0000},
      {100, 100, 0}}},
    {"planes", tricolor, {"-m1f"}, {{0, 0, 0x00FF00}, {0, 1, 0x0000FF}, {7, 8, 0xFF0000}}},
    {"planes", tricolor, {"-i"}, {{0, 0, 0xFF00FF}, {0, 1, 0xFFFF00}, {100, 100, 0xFFFFFF}}},
    {"pic.mc", []() { return multicolor(); }, {},
     {{0, 0, BW}, {1, 0, 0}, {0, 1, R}, {0, 2, W}, {4, 2, 0}, {0, 3, 0}, {255, 191, R},
      {248, 191, B}}},
    {"pic.xyz", []() { return multicolor(); }, {}, {{0, 0, BW}, {0, 1, R}, {255, 191, R}}},
    {"pic.mc", []() { return multicolor(); }, {"-f"}, {{0, 0, BW}, {0, 2, 0}, {4, 2, W}}},
    {"pic.mc", []() { return multicolor(); }, {"-i"}, {{0, 0, 0}, {1, 0, BW}, {248, 191, R}}},
    {"short.MC", []() { return Bytes(100, 0xFF); }, {}, {{0, 0, 0}, {255, 191, 0}}},
    {"pic.$c", []() { return hobeta("mc\0", multicolor()); }, {}, {{0, 0, BW}, {0, 1, R}}},
    {"pair.mcx", multicolorPair, {},
     {{0, 0, 0x7F7F7F}, {8, 0, 0x6060C0}, {0, 1, 0x600000}, {0, 2, 0x606060}}},
    {"pair.bin", multicolorPair, {}, {{0, 0, 0x7F7F7F}, {0, 1, 0x600000}}},
    {"pair.mc", multicolorPair, {}, {{0, 0, BW}, {8, 0, W}, {0, 1, R}}},  // first picture only
    {"half.mcx", []() { return multicolor(); }, {}, {{0, 0, 0x7F7F7F}, {0, 1, 0x600000}}},
    {"blocks", chunky, {},
     {{0, 0, BW}, {3, 3, BW}, {4, 0, 0}, {0, 4, 0}, {0, 64, BW}, {1, 64, 0}, {1, 65, BW}}},
    {"blocks", chunky, {"-m1"}, {{0, 0, 0}, {4, 0, BW}, {7, 3, BW}, {0, 64, BW}, {1, 64, 0}}},
    {"blocks", chunky, {"-m2f"}, {{0, 0, 0}, {4, 0, BW}}},
    {"blocks", chunky, {"-i"}, {{0, 0, 0}, {4, 0, BW}, {200, 100, BW}}},
    {"levels", chunkyLevels, {}, {{0, 0, BW}, {3, 3, BW}, {4, 0, 0}}},
    {"levels", chunkyLevels, {"-m1"}, {{0, 0, 0}, {4, 0, BW}}},
};

TEST(KindsEndToEnd, EachKindConvertsToTheRightPixels) {
    test::TempDir dir;
    int n = 0;
    for (const ConversionCase& c : kConversions) {
        std::string options;
        for (const std::string& o : c.options) options += o + " ";
        SCOPED_TRACE(std::string(c.name) + " " + options);
        const std::string input = dir / c.name;
        const std::string output = dir / ("out" + std::to_string(n++) + ".bmp");
        test::writeBytes(input, c.content());
        std::vector<std::string> args = c.options;
        args.push_back(input);
        args.push_back(output);
        const test::RunResult result = test::runConverter(args, dir.path().string());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, "");
        const Bytes bmp = test::readBytes(output);
        ASSERT_EQ(bmp.size(), 196666u);
        for (const Pixel& p : c.pixels) expectPixel(bmp, p);
    }
}

struct InterplayCase {
    const char* extension;  // null: none
    std::string firstBytes;
    uint64_t length;
    const char* kind;
};

TEST(KindsEndToEnd, LengthRulesGiveWayToEarlierExtensionsAndSignatures) {
    const InterplayCase cases[] = {
        {nullptr, "", 1536, "ChunkyScreen"},
        {nullptr, "", 3072, "ChunkyByteScreen"},
        {nullptr, "", 12288, "MulticolorScreen"},
        {nullptr, "", 24576, "MulticolorGigaScreen"},
        {nullptr, "", 13824, "GigaScreen"},
        {nullptr, "", 18432, "TricolorScreen"},
        {nullptr, "", 768, "FontSheet"},
        {nullptr, "", 2048, "FontSheet"},
        {".mc", "BIT", 500, "MulticolorScreen"},         // rule 6 matches after rule 3
        {".mc", "LCMP", 12288, "MulticolorScreen"},      // and after rule 2
        {".mcx", "BIT", 0, "MulticolorGigaScreen"},
        {".mc", "", 24576, "MulticolorScreen"},          // the length no longer counts
        {".MC", "", 18432, "MulticolorScreen"},
        {".mc", "", 13824, "MulticolorScreen"},
        {".mcx", "", 12288, "MulticolorGigaScreen"},     // rule 7 matches last
        {".bit", "", 12288, "BitSpriteFile"},
        {".bit", "", 24576, "BitSpriteFile"},
        {nullptr, "BIT", 12288, "BitSpriteFile"},
        {nullptr, "LCMP", 24576, "LcmpScreen"},
        {nullptr, std::string("\0\0\0\xD9\x11\x8E", 6), 1536, "LcmpScreen"},
        {".plc", "", 3072, "LcmpScreen"},
        {".888", "", 13824, "Packed888Screen"},
        {".888", "", 768, "Packed888Screen"},
        {".888", "BIT", 12288, "BitSpriteFile"},         // the signature rule comes later
        {".mcxx", "", 24576, "MulticolorGigaScreen"},    // no whole-extension match: by length
        {".mcx", "", 13824, "MulticolorGigaScreen"},
    };
    for (const InterplayCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.extension ? c.extension : "(none)") << " "
                                        << c.firstBytes << " " << c.length);
        std::vector<uint8_t> buffer(kInputBufferSize, 0);
        std::copy(c.firstBytes.begin(), c.firstBytes.end(), buffer.begin());
        std::optional<std::string> extension;
        if (c.extension) extension = c.extension;
        const RecognitionRule* rule = recognise(extension, test::inputOf(buffer), c.length);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->name, c.kind);
        EXPECT_NE(rule->build, nullptr);
    }
}

}  // namespace
}  // namespace zx
