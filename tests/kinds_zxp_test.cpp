// SPDX-License-Identifier: GPL-2.0-or-later
// ZX-Paintbrush pictures (.zxp): text made here from a picture held as characters and attribute
// bytes, drawn and compared pixel for pixel with a plain reading of that picture, one pixel at a
// time: its pixel lines from the top, an attribute line per 8 pixel lines or (extended) per line,
// and the blank page (paper, attribute 38) wherever the text has nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/run.h"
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

// A ZX-Paintbrush picture as the editor holds it, and the text it is saved as.
struct Zxp {
    bool extended = false;
    std::vector<std::string> pixelLines;          // '0' and '1'
    std::vector<std::vector<uint8_t>> attributes;  // a line of bytes per 8 lines, or per line
    std::string eol = "\r\n";

    std::string text() const {
        std::string t = extended ? "ZX-Paintbrush extended image" : "ZX-Paintbrush image";
        t += eol;
        t += eol;
        for (const std::string& line : pixelLines) {
            t += line;
            t += eol;
        }
        t += eol;
        char hex[3];
        for (const std::vector<uint8_t>& line : attributes) {
            for (size_t c = 0; c < line.size(); ++c) {
                std::snprintf(hex, sizeof hex, "%02X", line[c]);
                if (c) t += ' ';
                t += hex;
            }
            t += eol;
        }
        return t;
    }
    Bytes bytes() const {
        const std::string t = text();
        return {t.begin(), t.end()};
    }

    // The reading: the pixel at (x, y) of a 256 x 192 screen, in flash phase `phase`.
    uint32_t pixel(int x, int y, int phase, bool inverse = false) const {
        bool ink = size_t(y) < pixelLines.size() && size_t(x) < pixelLines[size_t(y)].size() &&
                   pixelLines[size_t(y)][size_t(x)] == '1';
        ink = ink != inverse;
        const size_t row = size_t(extended ? y : y / 8);
        uint8_t a = 0x38;
        if (row < attributes.size() && size_t(x / 8) < attributes[row].size()) {
            a = attributes[row][size_t(x / 8)];
        }
        if ((a & 0x80) && phase) ink = !ink;
        return spectrumColour(ink ? a & 7 : (a >> 3) & 7, a & 0x40);
    }
};

// A random picture of `width` x `height` pixels.
Zxp randomZxp(bool extended, int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    Zxp z;
    z.extended = extended;
    for (int y = 0; y < height; ++y) {
        std::string line;
        for (int x = 0; x < width; ++x) line += random() & 1 ? '1' : '0';
        z.pixelLines.push_back(line);
    }
    const int rows = extended ? height : (height + 7) / 8;
    for (int r = 0; r < rows; ++r) {
        std::vector<uint8_t> line;
        for (int c = 0; c < width / 8; ++c) line.push_back(uint8_t(random()));
        z.attributes.push_back(line);
    }
    return z;
}

using test::Drawn;
using test::drawFile;

// The file drawn as a 256 x 192 ZxpScreen, every pixel against the reading, without and with
// flash, and inverted.
void expectDrawn(const std::string& name, const Bytes& file, const Zxp& reading) {
    SCOPED_TRACE(name);
    for (const Operations operations :
         {Operations{}, Operations{.flash = true}, Operations{.inverse = true}}) {
        const Drawn drawn = drawFile(name, file, {}, operations);
        ASSERT_EQ(drawn.outcome, Outcome::ok);
        EXPECT_EQ(drawn.kind, "ZxpScreen");
        ASSERT_EQ(drawn.width, 256u);
        ASSERT_EQ(drawn.height, 192u);
        int differing = 0;
        for (int y = 0; y < 192; ++y) {
            for (int x = 0; x < 256; ++x) {
                const uint32_t want = reading.pixel(x, y, operations.flash, operations.inverse);
                const uint32_t got = drawn.pixels[size_t(y) * 256 + size_t(x)];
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

// Whole pictures in both forms: pixel lines from the top (no thirds), each attribute line over its
// 8 lines or its one line, text past the 49152-byte input buffer read from the file itself.
TEST(ZxpKind, WholePicturesInBothFormsAreDrawnLineByLine) {
    const Zxp classic = randomZxp(false, 256, 192, 1);
    ASSERT_GT(classic.bytes().size(), 49152u);
    expectDrawn("classic.zxp", classic.bytes(), classic);

    Zxp extended = randomZxp(true, 256, 192, 2);
    extended.eol = "\n";
    ASSERT_GT(extended.bytes().size(), 49152u);
    expectDrawn("extended.ZXP", extended.bytes(), extended);

    // Lower-case hex, and a ULAplus palette line after a blank line, which is not drawn.
    std::string text = classic.text();
    std::string lower = text.substr(0, text.find("\r\n\r\n", 30) + 4);
    std::string attributes = text.substr(lower.size());
    for (char& c : attributes) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string palette = "00";
    for (int i = 1; i < 64; ++i) palette += " 1F";
    lower += attributes + "\r\n" + palette + "\r\n";
    expectDrawn("lower.zxp", Bytes(lower.begin(), lower.end()), classic);
}

// The header's first word decides under any name; the extension decides for any text.
TEST(ZxpKind, ItIsKnownByItsHeaderOrItsExtension) {
    const Zxp z = randomZxp(false, 64, 16, 3);
    expectDrawn("picture.txt", z.bytes(), z);
    Zxp extended = randomZxp(true, 8, 8, 4);
    expectDrawn("picture", extended.bytes(), extended);
    // Another first line is read as the 8 x 8 header.
    std::string text = z.text();
    text.replace(0, text.find('\r'), "saved by hand");
    expectDrawn("hand.zxp", Bytes(text.begin(), text.end()), z);
}

// What a short, long or damaged file lacks is the blank page; what lies past 256 x 192 is not
// drawn; nothing is refused.
TEST(ZxpKind, ShortLongAndDamagedFilesAreDrawnWithTheBlankPage) {
    // A 16 x 8 picture drawn at the top-left, the rest paper under 38.
    Zxp small = randomZxp(false, 16, 8, 5);
    expectDrawn("small.zxp", small.bytes(), small);

    // Lines of 264 characters, 200 pixel lines and 25 attribute lines of 33 bytes: the first 256,
    // 192, 24 and 32 are drawn.
    const Zxp big = randomZxp(false, 264, 200, 6);
    Zxp drawnPart = big;
    drawnPart.pixelLines.resize(192);
    for (std::string& line : drawnPart.pixelLines) line.resize(256);
    drawnPart.attributes.resize(24);
    for (std::vector<uint8_t>& line : drawnPart.attributes) line.resize(32);
    expectDrawn("big.zxp", big.bytes(), drawnPart);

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
    damaged.pixelLines[0].replace(10, 3, "000");
    expectDrawn("damaged.zxp", Bytes(bad.begin(), bad.end()), damaged);

    // The header alone: a blank page.
    const std::string header = "ZX-Paintbrush image\r\n";
    expectDrawn("header.zxp", Bytes(header.begin(), header.end()), Zxp{});
    // Bytes that are no text at all under the name: drawn as a screen, without a fault.
    for (const size_t length : {size_t(0) + 1, size_t(3000), size_t(90000)}) {
        const Drawn drawn = drawFile("binary.zxp", test::noise(length, uint32_t(length)));
        EXPECT_EQ(drawn.outcome, Outcome::ok) << length;
        EXPECT_EQ(drawn.kind, "ZxpScreen") << length;
        EXPECT_EQ(drawn.width * drawn.height, 256u * 192u) << length;
    }
}

}  // namespace
}  // namespace zx
