// SPDX-License-Identifier: GPL-2.0-or-later
// Tapes loaded as the machine does: the tapes of tests/fixtures/loading (a BASIC loader, a turbo
// loader, a loader that unpacks its screen, one that loads bitmap and attributes apart) each
// give the bare screen they were made from; a standard tape gives the same screen by its blocks
// and by its load, with the ROM's LD-BYTES in one step or edge by edge; --load decides when a
// tape runs; loads that never end are refused in bounded time.
#include <gtest/gtest.h>

#include "helpers.h"
#include "machine/tape_load.h"
#include "zxconv/zxconv.h"
#if ZXCONV_HAVE_Z80EX
#include "machine/rom48.h"
#endif

namespace zx {
namespace {

using test::Bytes;
using test::readBytes;

const std::string kLoading = std::string(ZXCONV_SAMPLES) + "/../tests/fixtures/loading/";
const std::string kScreens = std::string(ZXCONV_SAMPLES) + "/../tests/fixtures/containers/";

Bytes fixture(const std::string& path) {
    Bytes b = readBytes(path);
    EXPECT_FALSE(b.empty()) << "missing fixture " << path;
    return b;
}

Settings loading(Load load) {
    Settings settings;
    settings.load = load;
    return settings;
}

std::vector<uint32_t> pixels(const Picture& picture) {
    Image image;
    EXPECT_EQ(picture.draw({}, image), Outcome::ok);
    return image.empty() ? std::vector<uint32_t>()
                         : std::vector<uint32_t>(image.pixels(), image.pixels() + 256 * 192);
}

std::vector<uint32_t> bareScreen(const std::string& name) {
    std::vector<Picture> pictures;
    EXPECT_EQ(openFile(name, fixture(kScreens + name), pictures), Outcome::ok);
    return pictures.empty() ? std::vector<uint32_t>() : pixels(pictures[0]);
}

// A TZX file of `blocks` (each an ID and its body).
Bytes tzx(std::initializer_list<Bytes> blocks) {
    Bytes out = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    for (const Bytes& b : blocks) out.insert(out.end(), b.begin(), b.end());
    return out;
}
const Bytes kPureTone = {0x12, 0x78, 0x08, 0xFF, 0xFF};  // 65535 pulses of 2168 T-states
const Bytes kJumpToItself = {0x23, 0x00, 0x00};
const Bytes kLoopForEver = {0x24, 0xFF, 0xFF};  // 65535 times
const Bytes kLoopEnd = {0x25};
const Bytes kDataBlock = {0x10, 0xE8, 0x03, 0x03, 0x00, 0xFF, 0x2A, 0xD5};  // flag, 0x2A, checksum
const Bytes kJumpBack = {0x23, 0xFF, 0xFF};

TEST(Loading, EachLoaderGivesTheScreenItWasMadeFrom) {
    if (!loadsTapes()) GTEST_SKIP() << "this build has no Z80";
    struct Row {
        const char* tape;
        const char* screen;
    };
    const Row rows[] = {{"screen.tap", "title.scr"},
                        {"turbo.tzx", "title.scr"},
                        {"unpack.tap", "title.scr"},
                        {"apart.tap", "maze.scr"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tape);
        std::vector<Picture> pictures;
        ASSERT_EQ(openFile(row.tape, fixture(kLoading + row.tape), loading(Load::always), pictures),
                  Outcome::ok);
        ASSERT_FALSE(pictures.empty());
        const Picture& loaded = pictures.back();
        EXPECT_EQ(loaded.where(), "loaded");
        EXPECT_EQ(loaded.kind(), "StandardScreen");
        EXPECT_FALSE(loaded.damaged());
        EXPECT_EQ(pixels(loaded), bareScreen(row.screen));
    }
}

// LD-BYTES in one step stores what the ROM's own routine stores from the tape's edges, on the
// built-in ROM and on the same ROM given as the user's; and the blocks' picture is the same.
TEST(Loading, BlocksAndBothWaysOfLoadingGiveOneScreen) {
    if (!loadsTapes()) GTEST_SKIP() << "this build has no Z80";
    const Bytes title = fixture(kScreens + "title.scr");
    const Bytes maze = fixture(kScreens + "maze.scr");
    const std::pair<const char*, const Bytes&> rows[] = {
        {"screen.tap", title}, {"turbo.tzx", title}, {"unpack.tap", title}, {"apart.tap", maze}};
    for (const auto& [name, bare] : rows) {
        for (const bool fast : {true, false}) {
            SCOPED_TRACE(std::string(name) + (fast ? " in one step" : " edge by edge"));
            std::vector<uint8_t> screen;
            EXPECT_EQ(loadTape(fixture(kLoading + name), name, {}, screen, fast),
                      TapeLoaded::screen);
            EXPECT_EQ(screen, bare);
        }
    }
    const Bytes tape = fixture(kLoading + "screen.tap");
#if ZXCONV_HAVE_Z80EX
    Settings own = loading(Load::always);
    const std::span<const uint8_t> rom = builtInRom();
    own.rom = rom;
    std::vector<Picture> pictures;
    ASSERT_EQ(openFile("screen.tap", tape, own, pictures), Outcome::ok);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].where(), "block 4");
    EXPECT_EQ(pixels(pictures[0]), pixels(pictures[1]));
#endif
}

TEST(Loading, TheLoadSettingDecidesWhenATapeRuns) {
    if (!loadsTapes()) GTEST_SKIP() << "this build has no Z80";
    struct Row {
        const char* tape;
        Load load;
        Outcome outcome;
        std::vector<std::string> where;
    };
    const Row rows[] = {
        {"screen.tap", Load::automatic, Outcome::ok, {"block 4"}},
        {"screen.tap", Load::always, Outcome::ok, {"block 4", "loaded"}},
        {"screen.tap", Load::never, Outcome::ok, {"block 4"}},
        {"unpack.tap", Load::automatic, Outcome::ok, {"loaded"}},
        {"unpack.tap", Load::never, Outcome::noPicture, {}},
        {"never.tap", Load::automatic, Outcome::noPicture, {}},  // tried, and it never ends
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.tape) + " " + std::to_string(int(row.load)));
        std::vector<Picture> pictures;
        EXPECT_EQ(openFile(row.tape, fixture(kLoading + row.tape), loading(row.load), pictures),
                  row.outcome);
        std::vector<std::string> where;
        for (const Picture& p : pictures) where.emplace_back(p.where());
        EXPECT_EQ(where, row.where);
    }
}

// A load that does not end: refused, within the emulated-time limit, as the machine would hang.
TEST(Loading, LoadsThatNeverEndAreRefused) {
    if (!loadsTapes()) GTEST_SKIP() << "this build has no Z80";
    const Bytes never = fixture(kLoading + "never.tap");
    const std::pair<const char*, Bytes> rows[] = {
        {"never.tap", never},                                    // LOAD ""CODE, no block
        {"loop.tzx", tzx({kLoopForEver, kPureTone, kLoopEnd})},  // a pilot tone for ever
        {"jump.tzx", tzx({kJumpToItself, kPureTone})},           // edges that take no time
        {"again.tzx", tzx({kDataBlock, kJumpBack})},             // one block for ever
        {"silent.tzx", tzx({{0x20, 0xE8, 0x03}})},               // a pause, nothing else
    };
    for (const auto& [name, tape] : rows) {
        SCOPED_TRACE(name);
        std::vector<Picture> pictures;
        EXPECT_EQ(openFile(name, tape, loading(Load::always), pictures), Outcome::loadUnfinished);
        EXPECT_TRUE(pictures.empty());
    }
}

// A ROM that is no 48K ROM is refused where the settings enter; one that never sets itself up
// (every byte 0xFF: RST 38 for ever) cannot load.
TEST(Loading, RomsOfTheWrongSizeOrNoneAtAll) {
    const Bytes tape = fixture(kLoading + "screen.tap");
    for (const size_t size : {size_t(1), size_t(16383), size_t(16385), size_t(32768)}) {
        const Bytes rom(size, 0);
        Settings settings = loading(Load::always);
        settings.rom = rom;
        std::vector<Picture> pictures;
        EXPECT_EQ(openFile("screen.tap", tape, settings, pictures), Outcome::invalidArgument)
            << size;
    }
    if (!loadsTapes()) GTEST_SKIP() << "this build has no Z80";
    const Bytes blank(16384, 0xFF);
    std::vector<uint8_t> screen;
    EXPECT_EQ(loadTape(tape, "screen.tap", blank, screen), TapeLoaded::unfinished);
}

// The executable: --load and --rom, their refusals, and "loaded" in --list.
TEST(Loading, CommandLine) {
    test::TempDir dir;
    test::writeBytes(dir / "unpack.tap", fixture(kLoading + "unpack.tap"));
    test::writeBytes(dir / "screen.tap", fixture(kLoading + "screen.tap"));
    test::writeBytes(dir / "small.rom", Bytes(16383, 0));
    struct Row {
        std::vector<std::string> args;
        std::string output;
        int status;
    };
    std::vector<Row> rows = {
        {{"--rom=small.rom", "screen.tap"},
         "Cannot open small.rom: not a 48K ROM (16384 bytes)\n",
         1},
        {{"--rom=none.rom", "screen.tap"},
         "Cannot open none.rom\nzxconv: none.rom: No such file or directory\n",
         1},
        {{"--load=sometimes", "screen.tap"},
         "Wrong value in --load=sometimes\nTry 'zxconv --help'\n",
         2},
        {{"--load=never", "unpack.tap"}, "No picture in unpack.tap\n", 1},
    };
    if (loadsTapes()) {
        rows.push_back({{"--list", "unpack.tap"}, "1\tStandardScreen\tloaded\n", 0});
        rows.push_back({{"--list", "--load=always", "screen.tap"},
                        "1\tStandardScreen\tblock 4\n2\tStandardScreen\tloaded\n",
                        0});
        rows.push_back({{"--load=auto", "unpack.tap", "out.bmp"}, "", 0});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0] + " " + row.args[1]);
        const auto result = test::runConverter(row.args, dir.path().string());
        EXPECT_EQ(result.output, row.output);
        EXPECT_EQ(result.status, row.status);
    }
    if (loadsTapes()) {
        EXPECT_EQ(readBytes(dir / "out.bmp").size(), 196666u);
    }
}

}  // namespace
}  // namespace zx
