// SPDX-License-Identifier: GPL-2.0-or-later
// ZX-Paintbrush pictures (.zxp): text made here from a picture held as characters, attribute
// bytes and palette entries, drawn and compared pixel for pixel with a plain reading of that
// picture, one pixel at a time: its size from its lines (as wide as the longest, as high as they
// are many), its pixel lines from the top, an attribute line per 8 pixel lines or (extended) per
// 1, 2 or 4 by their count, the blank page (paper, attribute 38) wherever the text has nothing,
// and a ULAplus palette line where there is one.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "drawn_file.h"
#include "helpers.h"
#include "zxconv/zxconv.h"

namespace zx {
namespace {

using Bytes = std::vector<uint8_t>;

uint32_t spectrumColour(unsigned n, bool bright) {
    const uint32_t v = bright ? 0xFF : 0xC0;
    return (n & 2 ? v << 16 : 0) | (n & 4 ? v << 8 : 0) | (n & 1 ? v : 0);
}

// A ULAplus entry, 3 bits green, 3 red, 2 blue: a 3-bit level L is L * 73 / 2, a 2-bit one L * 85.
uint32_t ulaPlusEntry(uint8_t gggrrrbb) {
    const uint32_t green = gggrrrbb >> 5, red = gggrrrbb >> 2 & 7, blue = gggrrrbb & 3;
    return (red * 73 / 2) << 16 | (green * 73 / 2) << 8 | blue * 85;
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
    std::string line;
    char hex[3];
    for (size_t c = 0; c < bytes.size(); ++c) {
        std::snprintf(hex, sizeof hex, "%02X", bytes[c]);
        if (c) line += ' ';
        line += hex;
    }
    return line;
}

// A ZX-Paintbrush picture as the editor holds it, and the text it is saved as.
struct Zxp {
    bool extended = false;
    std::vector<std::string> pixelLines;          // '1' ink, anything else paper
    std::vector<std::vector<uint8_t>> attributes;  // as many lines as the text has
    std::vector<uint8_t> palette;                  // 64 entries, or none
    std::string eol = "\r\n";

    std::string text() const {
        std::string t = extended ? "ZX-Paintbrush extended image" : "ZX-Paintbrush image";
        t += eol;
        t += eol;
        for (const std::string& line : pixelLines) t += line + eol;
        t += eol;
        for (const std::vector<uint8_t>& line : attributes) t += hexOf(line) + eol;
        if (!palette.empty()) t += eol + hexOf(palette) + eol;
        return t;
    }
    Bytes bytes() const {
        const std::string t = text();
        return {t.begin(), t.end()};
    }

    // The reading. As wide as the longest pixel line and as high as their count, at most 1024
    // each; no pixel lines: the blank page of 256 x 192.
    uint32_t width() const {
        size_t longest = 0;
        for (const std::string& line : pixelLines) longest = std::max(longest, line.size());
        return pixelLines.empty() ? 256 : uint32_t(std::min<size_t>(longest, 1024));
    }
    uint32_t height() const {
        return pixelLines.empty() ? 192 : uint32_t(std::min<size_t>(pixelLines.size(), 1024));
    }
    // Pixel lines an attribute line covers: 8, or for an extended picture 2, 4 or 8 where its
    // attribute lines are a half, a quarter or an eighth of its pixel lines (rounded up), else 1.
    size_t linesPerAttribute() const {
        if (!extended) return 8;
        const size_t h = height(), n = attributes.size();
        if (n >= h) return 1;
        for (const size_t per : {2, 4, 8}) {
            if (n == (h + per - 1) / per) return per;
        }
        return 1;
    }
    // The pixel at (x, y) from the top-left, in flash phase `phase`.
    uint32_t pixel(int x, int y, int phase, bool inverse = false) const {
        bool ink = size_t(y) < pixelLines.size() && size_t(x) < pixelLines[size_t(y)].size() &&
                   pixelLines[size_t(y)][size_t(x)] == '1';
        ink = ink != inverse;
        const size_t row = size_t(y) / linesPerAttribute();
        uint8_t a = 0x38;
        if (row < attributes.size() && size_t(x / 8) < attributes[row].size()) {
            a = attributes[row][size_t(x / 8)];
        }
        if (!palette.empty()) {
            // Group by bits 7-6, ink from its first eight entries, paper from its last eight.
            const size_t group = a >> 6;
            return ulaPlusEntry(palette[16 * group + (ink ? (a & 7) : 8 + (a >> 3 & 7))]);
        }
        if ((a & 0x80) && phase) ink = !ink;
        return spectrumColour(ink ? a & 7 : (a >> 3) & 7, a & 0x40);
    }
};

// A random picture of `width` x `height` pixels and `rows` attribute lines (-1: as its header
// has them), pixel lines of '0' and '1'.
Zxp randomZxp(bool extended, int width, int height, uint32_t seed, int rows = -1) {
    std::mt19937 random(seed);
    Zxp z;
    z.extended = extended;
    for (int y = 0; y < height; ++y) {
        std::string line;
        for (int x = 0; x < width; ++x) line += random() & 1 ? '1' : '0';
        z.pixelLines.push_back(line);
    }
    if (rows < 0) rows = extended ? height : (height + 7) / 8;
    for (int r = 0; r < rows; ++r) {
        std::vector<uint8_t> line;
        for (int c = 0; c < (width + 7) / 8; ++c) line.push_back(uint8_t(random()));
        z.attributes.push_back(line);
    }
    return z;
}

// 64 entries, every one its own colour.
std::vector<uint8_t> distinctPalette() {
    std::vector<uint8_t> entries;
    for (int i = 0; i < 64; ++i) entries.push_back(uint8_t(i * 37 + 11));
    return entries;
}

using test::Drawn;
using test::drawFile;

// The file drawn as a ZxpScreen of the reading's size, every pixel against the reading, without
// and with flash, and inverted.
void expectDrawn(const std::string& name, const Bytes& file, const Zxp& reading,
                 const Settings& settings = {}) {
    SCOPED_TRACE(name);
    for (const Operations operations :
         {Operations{}, Operations{.flash = true}, Operations{.inverse = true}}) {
        const Drawn drawn = drawFile(name, file, settings, operations);
        ASSERT_EQ(drawn.outcome, Outcome::ok);
        EXPECT_EQ(drawn.kind, "ZxpScreen");
        ASSERT_EQ(drawn.width, reading.width());
        ASSERT_EQ(drawn.height, reading.height());
        int differing = 0;
        for (int y = 0; y < int(drawn.height); ++y) {
            for (int x = 0; x < int(drawn.width); ++x) {
                const uint32_t want = reading.pixel(x, y, operations.flash, operations.inverse);
                const uint32_t got = drawn.at(x, y);
                if (got != want && differing++ < 4) {
                    ADD_FAILURE() << "flash " << operations.flash << " inverse "
                                  << operations.inverse << " pixel " << x << "," << y << ": "
                                  << std::hex << got << " want " << want;
                }
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

void expectDrawn(const std::string& name, const Zxp& z) { expectDrawn(name, z.bytes(), z); }

// Whole pictures in both forms: pixel lines from the top (no thirds), each attribute line over its
// 8 lines or its one line, text past the 49152-byte input buffer read from the file itself.
TEST(ZxpKind, WholePicturesInBothFormsAreDrawnLineByLine) {
    const Zxp classic = randomZxp(false, 256, 192, 1);
    ASSERT_GT(classic.bytes().size(), 49152u);
    expectDrawn("classic.zxp", classic);

    Zxp extended = randomZxp(true, 256, 192, 2);
    extended.eol = "\n";
    ASSERT_GT(extended.bytes().size(), 49152u);
    expectDrawn("extended.ZXP", extended);

    // Lower-case hex reads as upper-case.
    std::string text = classic.text();
    const size_t attributesAt = text.find("\r\n\r\n", 30) + 4;
    for (size_t i = attributesAt; i < text.size(); ++i) {
        text[i] = char(std::tolower(static_cast<unsigned char>(text[i])));
    }
    expectDrawn("lower.zxp", Bytes(text.begin(), text.end()), classic);
}

// The header's first word decides under any name; the extension decides for any text.
TEST(ZxpKind, ItIsKnownByItsHeaderOrItsExtension) {
    const Zxp z = randomZxp(false, 64, 16, 3);
    expectDrawn("picture.txt", z);
    const Zxp extended = randomZxp(true, 8, 8, 4);
    expectDrawn("picture", extended);
    // Another first line is read as the 8 x 8 header.
    std::string text = z.text();
    text.replace(0, text.find('\r'), "saved by hand");
    expectDrawn("hand.zxp", Bytes(text.begin(), text.end()), z);
}

// The size is the lines': widths that are no multiple of 8 (the last cell drawn in part), one
// line or one column, lines of other lengths than the longest (paper past their end), characters
// other than 0 and 1 (paper), pixel lines of every length the reader takes 32, 16, 8 and 1 at a
// time, and rows kept in order top to bottom at every height.
TEST(ZxpKind, ItIsDrawnAtItsOwnSize) {
    const struct {
        bool extended;
        int width, height;
    } sizes[] = {{false, 13, 5}, {true, 1, 1}, {false, 1, 40}, {true, 70, 3}, {false, 264, 200},
                 {true, 512, 9}, {false, 8, 1}, {true, 57, 19}};
    uint32_t seed = 10;
    for (const auto& size : sizes) {
        const Zxp z = randomZxp(size.extended, size.width, size.height, seed++);
        expectDrawn(std::to_string(size.width) + "x" + std::to_string(size.height) + ".zxp", z);
    }

    // Lines of lengths 1 to 71, in every character a text may hold: the longest sets the width.
    Zxp ragged = randomZxp(false, 71, 71, 20);
    std::mt19937 random(21);
    const std::string characters = "01*2 #\x80\xFF\t";
    for (size_t y = 0; y < ragged.pixelLines.size(); ++y) {
        std::string& line = ragged.pixelLines[y];
        line.resize((y * 29) % 71 + 1);
        for (char& c : line) c = random() % 3 ? "01"[random() & 1] : characters[random() % characters.size()];
    }
    expectDrawn("ragged.zxp", ragged);
}

// The attribute forms: per 8 lines under the first header whatever their count; under the
// extended one per 2, 4 or 8 lines where the count is a half, a quarter or an eighth of the
// pixel lines (rounded up), else per line, the lines past the count on the blank attribute.
TEST(ZxpKind, TheAttributeLinesCountTellsTheExtendedForm) {
    const struct {
        bool extended;
        int height, rows;
        size_t per;
    } forms[] = {{true, 192, 192, 1}, {true, 192, 96, 2}, {true, 192, 48, 4}, {true, 192, 24, 8},
                 {true, 192, 100, 1}, {true, 192, 30, 1}, {true, 10, 5, 2},   {true, 10, 3, 4},
                 {true, 10, 2, 8},    {true, 10, 12, 1},  {false, 192, 192, 8}, {false, 20, 2, 8}};
    uint32_t seed = 30;
    for (const auto& form : forms) {
        const Zxp z = randomZxp(form.extended, 48, form.height, seed++, form.rows);
        ASSERT_EQ(z.linesPerAttribute(), form.per);
        expectDrawn((form.extended ? "extended " : "") + std::to_string(form.height) + " lines, " +
                        std::to_string(form.rows) + " attribute lines",
                    z.bytes(), z, {});
    }
}

// A palette line: each attribute's top two bits pick a group of 16 entries, ink from its first
// eight and paper from its last eight, GGGRRRBB, and nothing flashes. A chosen palette is drawn in
// place of it; a line of too few tokens or a token that is no hex byte is no palette.
TEST(ZxpKind, APaletteLineIsDrawnAsUlaPlusDoes) {
    Zxp z = randomZxp(false, 256, 192, 40);
    z.palette = distinctPalette();
    expectDrawn("ulaplus.zxp", z);
    Zxp extended = randomZxp(true, 40, 24, 41);
    extended.palette = distinctPalette();
    extended.eol = "\n";
    expectDrawn("ulaplus-lf.zxp", extended);

    // Every attribute byte over one palette: each entry shows where it should, and only there.
    Zxp all = randomZxp(true, 64, 32, 42, 32);
    for (int y = 0; y < 32; ++y) {
        for (int c = 0; c < 8; ++c) all.attributes[size_t(y)][size_t(c)] = uint8_t(8 * y + c);
    }
    all.palette = distinctPalette();
    expectDrawn("every-attribute.zxp", all);

    // The preset chosen: the picture's own palette is not drawn.
    Settings classic;
    classic.palette = "classic";
    Zxp plain = z;
    plain.palette.clear();
    for (const Operations operations : {Operations{}, Operations{.inverse = true}}) {
        const Drawn drawn = drawFile("ulaplus.zxp", z.bytes(), classic, operations);
        ASSERT_EQ(drawn.outcome, Outcome::ok);
        int differing = 0;
        for (int y = 0; y < 192; ++y) {
            for (int x = 0; x < 256; ++x) differing += drawn.at(x, y) != plain.pixel(x, y, 0, operations.inverse);
        }
        EXPECT_EQ(differing, 0) << operations.inverse;
    }

    // 63 tokens, or one of them no hex byte: the classic colours.
    for (const std::string& bad : {hexOf(std::vector<uint8_t>(63, 0x1F)),
                                   hexOf(std::vector<uint8_t>(32, 0x1F)) + " xx " +
                                       hexOf(std::vector<uint8_t>(31, 0x1F))}) {
        std::string text = plain.text() + "\r\n" + bad + "\r\n";
        expectDrawn("no-palette.zxp", Bytes(text.begin(), text.end()), plain);
    }
}

// Attribute lines as hands and other programs write them: each against the bytes it holds, in a
// picture 96 pixels across (12 cells), the last line also at the very end of the text.
TEST(ZxpKind, AttributeTokensAreReadWhateverTheirSpacing) {
    const struct {
        const char* line;
        std::vector<uint8_t> cells;  // the rest blank
    } cases[] = {
        {"01 02 03 04 05 06 07 08 09 0A 0B 0C", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"01 02 03 04 05 06 07 08 09 0A 0B 0C ", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"01\t02  03 4 05 06 07 08 09 0A 0B 0C", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"01 02 03 04 05 zz 07 08 09 0A 0B 0C", {1, 2, 3, 4, 5, 0x38, 7, 8, 9, 10, 11, 12}},
        {"01 02 03 04 05 06 07 08 09 0A 0B 123", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x38}},
        {"01 02 03 04 05 06 07 08 09 0A 0B 0G", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x38}},
        {"01 02 03 04 05 06 07 08 09 0A 0B", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"01 02 03 04 05 06 07 08 09 0A 0B0C", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x38}},
        {" 01 02 03 04 05 06 07 08 09 0A 0B 0C", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"4", {4}},
        {"C7 87", {0xC7, 0x87}},
    };
    for (const auto& c : cases) {
        Zxp z = randomZxp(false, 96, 16, 50, 0);
        z.attributes = {c.cells, {}};
        std::string text = z.text();
        const size_t attributesAt = text.find("\r\n\r\n", 30) + 4;
        text.replace(attributesAt, std::string::npos, std::string(c.line) + "\r\n" + c.line);
        z.attributes[1] = c.cells;
        expectDrawn(c.line, Bytes(text.begin(), text.end()), z);
    }
}

// What a short, long or damaged file lacks is the blank page; nothing is refused; a picture past
// 1024 x 1024 is drawn to that size.
TEST(ZxpKind, ShortLongAndDamagedFilesAreDrawnWithTheBlankPage) {
    // Cut in the middle of a pixel line: the lines before it and that line's first characters.
    const Zxp whole = randomZxp(true, 256, 192, 7);
    std::string text = whole.text();
    const size_t cut = text.find("\r\n", 40 + 100 * 258) - 57;
    text.resize(cut);
    Zxp cutPart = whole;
    const size_t lines = (cut - 32) / 258;
    cutPart.pixelLines.resize(lines + 1);
    cutPart.pixelLines.back().resize((cut - 32) % 258);
    cutPart.attributes.clear();
    expectDrawn("cut.zxp", Bytes(text.begin(), text.end()), cutPart);

    // Tokens that are no hex byte are 38; a short attribute line leaves its other cells 38;
    // characters other than '1' are paper.
    Zxp damaged = randomZxp(false, 256, 192, 8);
    std::string bad = damaged.text();
    const size_t attributesAt = bad.find("\r\n\r\n", 30) + 4;
    bad.replace(attributesAt, 5, "zz 4G");
    damaged.attributes[0][0] = 0x38;
    damaged.attributes[0][1] = 0x38;
    const size_t secondLine = bad.find("\r\n", attributesAt) + 2;
    bad.replace(secondLine, 3 * 32 - 1, "47 0F5");
    damaged.attributes[1] = {0x47, 0x38};
    bad.replace(bad.find("\r\n\r\n") + 4 + 10, 3, "*2x");
    damaged.pixelLines[0].replace(10, 3, "*2x");
    expectDrawn("damaged.zxp", Bytes(bad.begin(), bad.end()), damaged);

    // The header alone: a blank page of a screen's size.
    const std::string header = "ZX-Paintbrush image\r\n";
    expectDrawn("header.zxp", Bytes(header.begin(), header.end()), Zxp{});

    // A line of 1100 characters and 1030 lines: 1024 x 1024, the rest not drawn.
    Zxp huge;
    huge.pixelLines.assign(1030, "1");
    huge.pixelLines[3] = std::string(1100, '1');
    huge.attributes.assign(129, std::vector<uint8_t>(138, 0x0E));
    Zxp drawnPart = huge;
    drawnPart.pixelLines.resize(1024);
    drawnPart.pixelLines[3].resize(1024);
    drawnPart.attributes.resize(128);
    for (std::vector<uint8_t>& line : drawnPart.attributes) line.resize(128);
    expectDrawn("huge.zxp", huge.bytes(), drawnPart);

    // Bytes that are no text at all under the name: drawn, without a fault, at most 1024 x 1024.
    for (const size_t length : {size_t(0) + 1, size_t(3000), size_t(90000)}) {
        const Drawn drawn = drawFile("binary.zxp", test::noise(length, uint32_t(length)));
        EXPECT_EQ(drawn.outcome, Outcome::ok) << length;
        EXPECT_EQ(drawn.kind, "ZxpScreen") << length;
        EXPECT_LE(drawn.width, 1024u) << length;
        EXPECT_LE(drawn.height, 1024u) << length;
        EXPECT_GE(drawn.width * drawn.height, 1u) << length;
    }
}

}  // namespace
}  // namespace zx
