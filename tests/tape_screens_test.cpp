// SPDX-License-Identifier: GPL-2.0-or-later
// The screens a tape's blocks leave in screen memory, from small tapes written here byte by byte
// (support/container_seeds.h): each picture drawn as the bare screen it was made from; tapes cut
// at many lengths, which still give every whole block's picture; and what a damaged block says.
#include <gtest/gtest.h>

#include "containers/container.h"
#include "helpers.h"
#include "support/container_seeds.h"
#include "zxconv/zxconv.h"

namespace zx {
namespace {

using test::Bytes;
using namespace containerseeds;

#if ZXCONV_HAVE_LIBSPECTRUM

Bytes part(const Bytes& b, size_t at, size_t size) {
    return Bytes(b.begin() + long(at), b.begin() + long(at + size));
}

std::vector<uint32_t> drawn(const Picture& picture) {
    Image image;
    EXPECT_EQ(picture.draw({}, image), Outcome::ok);
    return std::vector<uint32_t>(image.pixels(), image.pixels() + image.width() * image.height());
}

std::vector<uint32_t> bareDrawn(const Bytes& screen) {
    std::vector<Picture> pictures;
    EXPECT_EQ(openFile("bare.scr", screen, pictures), Outcome::ok);
    return pictures.empty() ? std::vector<uint32_t>() : drawn(pictures[0]);
}

// A picture a tape must give: where, the bare screen it draws as, whether damaged, and what it
// says then.
struct Expected {
    std::string where;
    Bytes screen;
    std::string damage = {};
};

void expectPictures(const std::string& name, const Bytes& tape,
                    const std::vector<Expected>& expected) {
    std::vector<Picture> pictures;
    const Outcome opened = openFile(name, tape, pictures);
    ASSERT_EQ(opened, expected.empty() ? Outcome::noPicture : Outcome::ok);
    ASSERT_EQ(pictures.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].where);
        EXPECT_EQ(pictures[i].where(), expected[i].where);
        EXPECT_EQ(pictures[i].kind(), "StandardScreen");
        EXPECT_EQ(pictures[i].damaged(), !expected[i].damage.empty());
        EXPECT_EQ(pictures[i].damage(), expected[i].damage);
        EXPECT_EQ(drawn(pictures[i]), bareDrawn(expected[i].screen));
    }
}

TEST(TapeScreens, BlocksThatLandOnTheScreenGiveIt) {
    const Bytes title = firstScreen();
    const Bytes maze = secondScreen();
    const Bytes bitmap = part(title, 0, 6144);
    const Bytes attributes = part(title, 6144, 768);
    const Bytes code = Bytes(100, 0xC9);
    // A screen a code block of 8000 bytes at 16000 leaves: 384 bytes before it, 704 after.
    Bytes around(384, 0x11);
    append(around, maze);
    append(around, Bytes(704, 0x22));
    // Maze's screen with title's attributes over it.
    Bytes mazeInTitle = part(maze, 0, 6144);
    append(mazeInTitle, attributes);
    struct Case {
        const char* what;
        std::string name;
        Bytes tape;
        std::vector<Expected> pictures;
    };
    const Case cases[] = {
        {"a headerless screen", "t.tap", tapBlock(0xFF, title), {{"block 1", title}}},
        {"bitmap and attributes apart", "t.tap",
         tapCode("b", 16384, bitmap) + tapCode("a", 22528, attributes), {{"blocks 2-4", title}}},
        {"attributes, then the bitmap", "t.tap",
         tapCode("a", 22528, attributes) + tapCode("b", 16384, bitmap), {{"blocks 2-4", title}}},
        {"headerless bitmap, then headerless attributes", "t.tap",
         tapBlock(0xFF, bitmap) + tapBlock(0xFF, attributes), {{"blocks 1-2", title}}},
        {"a 7012-byte code block at 16384", "t.tap", tapCode("c", 16384, title + code),
         {{"block 2", title}}},
        {"a code block over the whole screen area", "t.tap", tapCode("c", 16000, around),
         {{"block 2", maze}}},
        {"a run of three blocks", "t.tap",
         tapCode("1", 16384, part(title, 0, 2048)) + tapCode("2", 18432, part(title, 2048, 2048)) +
             tapCode("3", 20480, part(title, 4096, 2816)),
         {{"blocks 2-6", title}}},
        {"a screen, then another bitmap and its attributes", "t.tap",
         tapCode("s", 16384, maze) + tapCode("b", 16384, bitmap) +
             tapCode("a", 22528, attributes),
         {{"block 2", maze}, {"blocks 4-6", title}}},
        {"a screen, then new attributes alone: not yet a screen", "t.tap",
         tapCode("s", 16384, maze) + tapCode("a", 22528, attributes), {{"block 2", maze}}},
        {"a bitmap, then a screen over it, then attributes", "t.tap",
         tapBlock(0xFF, part(maze, 0, 6144)) + tapCode("s", 16384, maze) +
             tapCode("a", 22528, attributes),
         {{"block 3", maze}}},
        {"attributes over a screen's bitmap, then the rest", "t.tap",
         tapCode("a", 22528, attributes) + tapCode("b", 16384, part(maze, 0, 6144)),
         {{"blocks 2-4", mazeInTitle}}},
        {"code elsewhere and a program", "t.tap",
         tapCode("c", 32768, title) + tapHeader("p", 6912, 10, 0) + tapBlock(0xFF, code),
         {{"block 2", title}}},
        {"headerless attributes alone", "t.tap", tapBlock(0xFF, attributes), {}},
        {"a TZX pure-data screen, no flag or checksum", "t.tzx", tzxFile(tzxPureData(title)),
         {{"block 1", title}}},
        {"a TZX pure-data screen with flag and checksum", "t.tzx",
         tzxFile(tzxPureData(flagged(0xFF, title))), {{"block 1", title}}},
        {"a TZX turbo screen", "t.tzx", tzxFile(tzxTurbo(flagged(0xFF, maze))), {{"block 1", maze}}},
        {"a TZX bare turbo bitmap, then pure-data attributes", "t.tzx",
         tzxFile(tzxTurbo(bitmap) + tzxPureData(attributes)), {{"blocks 1-2", title}}},
        {"TZX blocks libspectrum cannot read (generalised data, CSW, call, snapshot), then a "
         "screen", "t.tzx",
         tzxFile(Bytes{0x19, 20, 0, 0, 0} + Bytes(20, 0) + Bytes{0x18, 10, 0, 0, 0} + Bytes(10, 0) +
                 Bytes{0x26, 1, 0, 100, 0} + Bytes{0x40, 0, 0, 0, 0} + tzxPureData(title)),
         {{"block 5", title}}},
        {"a TZX turbo block of 7012 bytes after a header", "t.tzx",
         tzxOf(tapHeader("c", 7012, 16384)) + tzxTurbo(flagged(0xFF, title + code)),
         {{"block 2", title}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectPictures(c.name, c.tape, c.pictures);
    }
}

// The number of the last block a picture's place names ("block 4", "blocks 5-7").
std::string lastBlockOf(std::string_view where) {
    return std::string(where.substr(where.find_last_not_of("0123456789") + 1));
}

// A tape of a header and screen, a headerless screen, a bitmap and its attributes apart and
// some code, cut at lengths around each block's end and at steps between, as TAP and as TZX:
// every block whole before the cut gives its picture as it would whole; a cut inside a screen's
// bytes gives one more picture, the screen as far as it was loaded, damaged.
TEST(TapeScreens, TapesCutShortKeepEveryWholeBlocksPicture) {
    const Bytes title = firstScreen();
    const Bytes maze = secondScreen();
    const Bytes bitmap = part(title, 0, 6144);
    // Blocks: 1 header, 2 title, 3 maze (headerless), 4 header, 5 bitmap, 6 header,
    // 7 attributes, 8 header, 9 code.
    const Bytes tap = tapCode("title", 16384, title) + tapBlock(0xFF, maze) +
                      tapCode("b", 16384, bitmap) + tapCode("a", 22528, part(title, 6144, 768)) +
                      tapCode("c", 32768, Bytes(300, 0xC9));
    std::vector<size_t> ends;  // where each TAP block ends
    for (size_t at = 0; at < tap.size();) {
        at += 2 + size_t(tap[at] | tap[at + 1] << 8);
        ends.push_back(at);
    }
    ASSERT_EQ(ends.size(), 9u);
    // The pictures of the first `whole` blocks.
    const auto wholePictures = [&](size_t whole) {
        std::vector<Expected> expected;
        if (whole >= 2) expected.push_back({"block 2", title});
        if (whole >= 3) expected.push_back({"block 3", maze});
        if (whole >= 7) {
            expected.push_back({"blocks 5-7", title});
        } else if (whole >= 5) {
            expected.push_back({"block 5", bitmap});
        }
        return expected;
    };
    std::vector<size_t> lengths;
    for (size_t end : ends) {
        for (size_t near : {end - 1, end, end + 1, end + 3, end + 4, end + 100}) lengths.push_back(near);
    }
    for (size_t length = 23; length < tap.size(); length += 997) lengths.push_back(length);
    int damagedSeen = 0;
    for (const bool asTzx : {false, true}) {
        for (const size_t length : lengths) {
            if (length >= tap.size() || (!asTzx && length < ends[0])) continue;
            SCOPED_TRACE((asTzx ? "TZX cut at TAP byte " : "TAP cut at ") + std::to_string(length));
            size_t whole = 0;
            while (whole < ends.size() && ends[whole] <= length) ++whole;
            // A TZX block is its TAP block after an ID and a pause (3 bytes), behind 10 bytes.
            const bool boundary = whole > 0 && ends[whole - 1] == length;
            const size_t cutAt = asTzx ? 10 + 3 * whole + length + (boundary ? 0 : 3) : length;
            const Bytes cut = part(asTzx ? tzxOf(tap) : tap, 0, cutAt);
            // Bytes of the block cut in that lie past its length and flag.
            const size_t start = whole > 0 ? ends[whole - 1] : 0;
            const bool inScreen = !boundary && length >= start + 4 &&
                                  (whole + 1 == 2 || whole + 1 == 3 || whole + 1 == 7);
            std::vector<Expected> expected = wholePictures(whole);
            std::vector<Picture> pictures;
            const Outcome opened = openFile(asTzx ? "t.tzx" : "t.tap", cut, pictures);
            EXPECT_EQ(opened, expected.empty() && !inScreen ? Outcome::noPicture : Outcome::ok);
            if (inScreen) {
                ASSERT_FALSE(pictures.empty());
                const Picture& last = pictures.back();
                EXPECT_TRUE(last.damaged());
                EXPECT_EQ(last.where(), whole + 1 == 7 ? "blocks 5-7" : "block " + std::to_string(whole + 1));
                EXPECT_EQ(last.damage(), "block " + lastBlockOf(last.where()) +
                                             ": tape cut short at byte " + std::to_string(cut.size()));
                ++damagedSeen;
                pictures.pop_back();
                if (whole + 1 == 7) expected.pop_back();  // the bitmap became that screen
            }
            ASSERT_EQ(pictures.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(pictures[i].where(), expected[i].where);
                EXPECT_FALSE(pictures[i].damaged());
                EXPECT_EQ(drawn(pictures[i]), bareDrawn(expected[i].screen));
            }
        }
    }
    EXPECT_GT(damagedSeen, 10);
}

TEST(TapeScreens, WhatADamagedBlockSays) {
    const Bytes title = firstScreen();
    Bytes noChecksum = tapBlock(0xFF, title);
    noChecksum.pop_back();
    noChecksum[0] = uint8_t(6913 & 0xFF);
    noChecksum[1] = uint8_t(6913 >> 8);
    const Bytes good = tapCode("good", 16384, title);
    // Cut 3000 bytes into a second screen: those over the first one, the rest as it was.
    Bytes partial = part(secondScreen(), 0, 3000);
    append(partial, part(title, 3000, 6912 - 3000));
    const Bytes cutInScreen =
        part(good + tapCode("s", 16384, secondScreen()), 0, good.size() + 21 + 2 + 1 + 3000);
    struct Case {
        const char* what;
        Bytes tape;
        std::vector<Expected> pictures;
    };
    const Case cases[] = {
        {"checksum wrong", good + tapHeader("bad", 6912, 16384) + tapBlock(0xFF, title, false),
         {{"block 2", title}, {"block 4", title, "block 4: checksum wrong"}}},
        {"checksum byte missing", noChecksum, {{"block 1", title, "block 1: checksum byte missing"}}},
        {"a length other than its header's", tapHeader("s", 6000, 16384) + tapBlock(0xFF, title),
         {{"block 2", title, "block 2: 6912 bytes where its header announced 6000"}}},
        {"a block longer than its header's: the header's length is loaded",
         tapHeader("s", 6912, 16384) + tapBlock(0xFF, title + Bytes(88, 0xC9)),
         {{"block 2", title, "block 2: 7000 bytes where its header announced 6912"}}},
        {"a run with a bad block in it",
         tapCode("b", 16384, part(title, 0, 6144)) + tapHeader("a", 768, 22528) +
             tapBlock(0xFF, part(title, 6144, 768), false),
         {{"blocks 2-4", title, "block 4: checksum wrong"}}},
        {"cut inside the screen", cutInScreen,
         {{"block 2", title}, {"block 4", partial,
                               "block 4: tape cut short at byte " +
                                   std::to_string(cutInScreen.size())}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectPictures("t.tap", c.tape, c.pictures);
    }
}

// The tapes of tests/fixtures/containers/make_tapes.sh (zmakebas, pasmo, cut and damaged copies of
// two.tap and two.tzx), against the bare screens they were made from.
TEST(TapeScreens, FixtureTapesGiveTheScreensTheyWereMadeFrom) {
    const std::string fixtures = std::string(ZXCONV_SAMPLES) + "/../tests/fixtures/containers/";
    const auto fixture = [&](const std::string& name) { return test::readBytes(fixtures + name); };
    const Bytes title = fixture("title.scr");
    const Bytes maze = fixture("maze.scr");
    Bytes mazeOverTitle = part(maze, 0, 3000);
    append(mazeOverTitle, part(title, 3000, 6912 - 3000));
    struct Case {
        std::string name;
        std::vector<Expected> pictures;
    };
    const Case cases[] = {
        {"code7012.tap", {{"block 4", title}}},
        {"apart.tap", {{"blocks 4-6", maze}}},
        {"damaged.tap",
         {{"block 4", title, "block 4: checksum wrong"},
          {"block 5", maze},
          {"block 7", fixture("bitmap.scr")}}},
        {"cut.tap", {{"block 4", title}, {"block 5", mazeOverTitle, "block 5: tape cut short at byte 9985"}}},
        {"cut.tzx", {{"block 4", title}, {"block 5", mazeOverTitle, "block 5: tape cut short at byte 10010"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectPictures(c.name, fixture(c.name), c.pictures);
    }
}

// What is not a cut tape: a file named .tap whose first block is not one stays a plain file.
TEST(TapeScreens, OnlyATapeWhoseFirstBlockIsWholeIsTakenForACutOne) {
    const Bytes title = firstScreen();
    const Bytes tape = tapCode("t", 16384, title);
    std::vector<Picture> pictures;
    // Cut inside its header: no block whole, so not taken for a tape (nor any picture).
    EXPECT_EQ(openFile("t.tap", part(tape, 0, 15), pictures), Outcome::notRecognised);
    // A header whose checksum is wrong, then a cut block: not a tape.
    Bytes badHeader = part(tape, 0, 1000);
    badHeader[20] ^= 1;
    EXPECT_EQ(openFile("t.tap", badHeader, pictures), Outcome::notRecognised);
    // The header whole: a tape, cut in its second block.
    EXPECT_EQ(openFile("t.tap", part(tape, 0, 1000), pictures), Outcome::ok);
}

// A snapshot keeps its border colour (port 0xFE's last write) for --border=auto.
TEST(TapeScreens, SnapshotsKeepTheirBorderColour) {
    const Banks banks = banksWith(firstScreen(), secondScreen());
    Bytes blue = sna48(banks);
    blue[26] = 1;
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t border;
    };
    const Case cases[] = {
        {"s.sna", blue, 1},
        {"s.sna", sna48(banks), 7},
        {"s.z80", z80(banks, true, 0x18), 7},
        {"s.szx", szx(banks, true, 0x10), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ContainedFile> files;
        for (const Container& container : containers()) {
            const std::optional<std::string> extension = std::string(c.name).substr(1);
            if (!container.claims(extension, c.bytes, c.bytes.size())) continue;
            if (container.open(c.bytes, c.name, extension, files) == Opened::files) break;
        }
        ASSERT_FALSE(files.empty());
        for (const ContainedFile& f : files) EXPECT_EQ(f.border, c.border) << f.where;
    }
    // Drawn with the snapshot's own border, it is the border of that colour.
    const auto framed = [](const Bytes& bytes, int32_t border) {
        Settings settings;
        settings.border = border;
        std::vector<Picture> pictures;
        EXPECT_EQ(openFile("s.sna", bytes, settings, pictures), Outcome::ok);
        return pictures.empty() ? std::vector<uint32_t>() : drawn(pictures[0]);
    };
    const std::vector<uint32_t> own = framed(blue, borderAuto);
    EXPECT_EQ(own.size(), size_t(256 + 2 * ZXCONV_BORDER_PIXELS) * (192 + 2 * ZXCONV_BORDER_PIXELS));
    EXPECT_EQ(own, framed(blue, 1));
    EXPECT_NE(own, framed(blue, 7));
}

#endif

}  // namespace
}  // namespace zx
