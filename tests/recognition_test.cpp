// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cstring>

#include "app/load.h"
#include "helpers.h"
#include "support/input.h"
#include "containers/hobeta.h"
#include "kinds/registry.h"
#include "app/files.h"
#include "image/screen.h"
#include "kinds/standard_screen.h"

namespace zx {
namespace {

// Checks how a picture file's kind is chosen from its extension, length and first bytes, and what
// loading then gives. The table rows go straight to recognise, with name, length and leading bytes
// supplied separately, so no file of that length has to exist. The Hobeta tests build a header
// with a shared helper and either unwrap it in place or load it whole from memory. The load tests
// compare outcomes, source bytes and pixels.
struct RecognitionCase {
    const char* name;
    size_t length;
    std::string firstBytes;  // placed at offset 0
    const char* kind;        // null: nothing recognised
};

// A name or signature outranks length: 12288 bytes alone give MulticolorScreen, but the same
// length named .mcx gives MulticolorGigaScreen.
const RecognitionCase kCases[] = {
    {"pic.scr", 6912, "", "StandardScreen"},
    {"pic.xyz", 6912, "", "StandardScreen"},  // .scr is not tested at all
    {"pic", 6144, "", "StandardScreen"},
    {"pic", 768, "", "FontSheet"},
    {"pic", 2048, "", "FontSheet"},
    {"pic", 1536, "", "ChunkyScreen"},
    {"pic", 3072, "", "ChunkyByteScreen"},
    {"pic", 12288, "", "MulticolorScreen"},
    {"pic", 24576, "", "MulticolorGigaScreen"},
    {"pic", 13824, "", "GigaScreen"},
    {"pic", 18432, "", "TricolorScreen"},
    {"pic", 6913, "", nullptr},
    {"pic", 0, "", nullptr},
    {"pic.888", 0, "", "Packed888Screen"},  // an empty file is a kind when its extension names one
    {"pic.888", 6912, "", "Packed888Screen"},
    {"pic.PLC", 100, "", "LcmpScreen"},
    {"pic", 100, "LCMP", "LcmpScreen"},
    {"pic", 200, "\x01\x02\x40\xD9\x11\x8E", "LcmpScreen"},  // bytes 3-6 D9 11 8E 00
    {"pic.bit", 1536, "", "BitSpriteFile"},  // the length no longer counts after a match
    {"pic", 500, "BIT", "BitSpriteFile"},
    {"pic", 500, "bit", nullptr},  // the signature is capitals, exactly
    {"pic.mc", 500, "BIT", "MulticolorScreen"},  // the last match decides
    {"pic.mc", 24576, "", "MulticolorScreen"},
    {"pic.mcx", 12288, "", "MulticolorGigaScreen"},
    {"pic.MCX", 100, "", "MulticolorGigaScreen"},
    {"pic.plc", 12288, "", "LcmpScreen"},
    {"pic.mcxx", 12288, "", "MulticolorScreen"},  // extensions compare whole
    {"old.dir\\pic", 6912, "", "StandardScreen"},
    {"old.dir/pic.mc", 6912, "", "MulticolorScreen"},
    {"old.mc/pic", 6912, "", "StandardScreen"},  // ".mc/pic" names no rule
};

TEST(Recognition, NameLengthAndFirstBytes) {
    for (const RecognitionCase& c : kCases) {
        // Zero filling matters to the D9 11 8E row: its string holds six bytes, so the 00 expected
        // at offset 6 comes from the buffer.
        std::vector<uint8_t> buffer(kInputBufferSize, 0);
        std::memcpy(buffer.data(), c.firstBytes.data(), c.firstBytes.size());
        const RecognitionRule* rule = recognise(extensionOf(c.name), test::inputOf(buffer), c.length);
        if (!c.kind) {
            EXPECT_EQ(rule, nullptr) << c.name << " " << c.length;
        } else {
            // Stops the test before a null rule is dereferenced on the next line; the remaining
            // rows are then not run.
            ASSERT_NE(rule, nullptr) << c.name << " " << c.length;
            EXPECT_EQ(rule->name, c.kind) << c.name << " " << c.length;
        }
    }
}

TEST(Recognition, Extension) {
    EXPECT_EQ(extensionOf("a.b.scr"), ".scr");
    EXPECT_EQ(extensionOf("pic"), std::nullopt);
    EXPECT_EQ(extensionOf("old.dir\\pic"), std::nullopt);
    // A backslash ends the search for a dot but a slash does not, so a dot in the folder name is
    // taken here.
    EXPECT_EQ(extensionOf("old.dir/pic"), ".dir/pic");
    // A trailing dot gives an extension of one character, which differs from having none.
    EXPECT_EQ(extensionOf("pic."), ".");
}

// Writes the type at bytes 8 to 10 and the length at 11 and 12, low byte first: 300 is stored as
// 2C 01. The other header bytes stay zero. The length is independent of data.size(), so a header
// can claim more than follows it; type must point to three readable bytes.
std::vector<uint8_t> hobeta(const char type[3], uint16_t length, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> file(kHobetaHeaderBytes + data.size(), 0);
    std::memcpy(file.data() + 8, type, 3);
    file[11] = uint8_t(length);
    file[12] = uint8_t(length >> 8);
    std::copy(data.begin(), data.end(), file.begin() + kHobetaHeaderBytes);
    return file;
}

TEST(Hobeta, HeaderGivesExtensionAndLength) {
    InputBuffer buffer{};
    const auto file = hobeta("mc\0", 300, std::vector<uint8_t>(300, 0xAB));
    std::copy(file.begin(), file.end(), buffer.begin());
    std::optional<std::string> extension = ".$c";
    uint64_t length = file.size();
    // Changes all three arguments: the data moves to the buffer's start, and the header's type and
    // length replace the outer ones.
    unwrapHobeta(buffer, extension, length);
    EXPECT_EQ(extension, ".mc");  // the type text ends at its first zero byte
    EXPECT_EQ(length, 300u);
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(buffer[299], 0xAB);
}

TEST(Hobeta, LengthPastTheBufferMovesOnlyWhatIsInside) {
    InputBuffer buffer;
    buffer.fill(0x11);
    // Marks the last byte so that its new place shows how far the move reached.
    buffer[kInputBufferSize - 1] = 0x99;
    const auto header = hobeta("scr", 0xFFFF, {});
    std::copy(header.begin(), header.end(), buffer.begin());
    std::optional<std::string> extension = ".$s";
    uint64_t length = 0;
    unwrapHobeta(buffer, extension, length);
    EXPECT_EQ(length, 0xFFFFu);
    // The marker lands one header length lower, although the header claims 65535 bytes.
    EXPECT_EQ(buffer[kInputBufferSize - 1 - kHobetaHeaderBytes], 0x99);
}

TEST(Hobeta, ScreenInsideAContainerLoads) {
    std::vector<uint8_t> screen(kScreenBytes, 0);
    screen[0] = 0x80;
    screen[kAttributeOffset] = 0x47;
    MemoryFiles files;
    files.files["pic.$c"] = hobeta("scr", kScreenBytes, screen);
    const test::Loaded loaded = test::loadImage("pic.$c", files);
    ASSERT_EQ(loaded.outcome, Outcome::ok);
    ASSERT_NE(dynamic_cast<StandardScreen*>(ImageAccess::object(loaded.image)), nullptr);
    // Pixels are stored bottom row first, so the top row starts at 191 * 256 = 48896.
    EXPECT_EQ(loaded->pixels[191 * 256 + 0], 0xFFFFFFu);  // top-left pixel, bright white
    EXPECT_EQ(loaded->pixels[191 * 256 + 1], 0u);
}

TEST(Load, ShortFormsAreCompleted) {
    MemoryFiles files;
    files.files["bitmap"] = std::vector<uint8_t>(kBitmapBytes, 0xFF);
    const test::Loaded loaded = test::loadImage("bitmap", files);
    ASSERT_EQ(loaded.outcome, Outcome::ok);
    // A bare bitmap gets attribute 7 in every cell.
    for (size_t i = kAttributeOffset; i < kScreenBytes; ++i) ASSERT_EQ(loaded->source[i], 7);
    EXPECT_EQ(loaded->pixels[0], 0xC0C0C0u);  // white ink on black
}

TEST(Load, Outcomes) {
    MemoryFiles files;
    files.files["odd"] = std::vector<uint8_t>(6913, 0);
    EXPECT_EQ(test::loadImage("missing", files).outcome, Outcome::cannotOpen);
    EXPECT_EQ(test::loadImage("odd", files).outcome, Outcome::notRecognised);
    // Longer than the buffer: the real length counts, so no length rule matches.
    files.files["huge"] = std::vector<uint8_t>(kInputBufferSize + kScreenBytes, 0);
    // One byte past the buffer's size is already enough to match nothing.
    EXPECT_EQ(recognise(std::nullopt, test::inputOf(files.files["huge"]), kInputBufferSize + 1), nullptr);
    EXPECT_EQ(test::loadImage("huge", files).outcome, Outcome::notRecognised);
}

}  // namespace
}  // namespace zx
