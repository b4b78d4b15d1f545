// SPDX-License-Identifier: GPL-2.0-or-later
// Containers: what each yields from fixtures made by Fuse's utilities (snapconv, tapeconv,
// scl2trd, rzxtool), zip and the writers in support/container_seeds.h, compared with the bare
// screens they hold; the snapshot screen against libspectrum's own view and snapconv's SNA; SLT
// and RZX screens against libspectrum's readers; +3 disk sectors against libdsk's; plain files
// that look like containers; and the executable's output, --picture and --list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <tuple>

#include <dlfcn.h>

#if __has_include(<libdsk.h>)
#include <cstddef>
// clang-format off: libdsk.h needs size_t declared first
#include <libdsk.h>
// clang-format on
#define ZXCONV_TEST_LIBDSK 1
#endif

#include "containers/container.h"
#if ZXCONV_HAVE_LIBSPECTRUM
#include "containers/libspectrum/libspectrum.h"
#endif
#include "helpers.h"
#include "kinds/registry.h"
#include "support/container_seeds.h"
#include "zxconv/zxconv.h"

namespace zx {
namespace {

using test::Bytes;
using test::readBytes;
using namespace containerseeds;

const std::string kFixtures = std::string(ZXCONV_SAMPLES) + "/../tests/fixtures/containers/";

Bytes fixture(const std::string& name) {
    Bytes b = readBytes(kFixtures + name);
    EXPECT_FALSE(b.empty()) << "missing fixture " << name;
    return b;
}

std::optional<std::string> lowerExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string e = name.substr(dot);
    for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

struct OpenedWith {
    std::string container;  // empty: no container took it
    Opened opened = Opened::notThis;
    std::vector<ContainedFile> files;
};

// The table as the pipeline applies it: the first container that claims the file and passes its
// check.
OpenedWith openContainer(const std::string& name, const Bytes& bytes) {
    OpenedWith result;
    const ByteSpan whole(bytes);
    const auto extension = lowerExtension(name);
    for (const Container& c : containers()) {
        if (!c.claims(extension, whole.first(std::min<size_t>(whole.size(), 49152)),
                      whole.size())) {
            continue;
        }
        std::vector<ContainedFile> files;
        const Opened opened = c.open(whole, name, extension, files);
        if (opened == Opened::notThis) continue;
        result = {c.name, opened, std::move(files)};
        break;
    }
    return result;
}

bool haveLibspectrum() {
#if ZXCONV_HAVE_LIBSPECTRUM
    return libspectrum() != nullptr;
#else
    return false;
#endif
}

Bytes slice(const Bytes& b, size_t at, size_t size) {
    return Bytes(b.begin() + long(at), b.begin() + long(at + size));
}

// The screens the fixtures hold.
std::map<std::string, Bytes> bareFiles() {
    const Bytes title = fixture("title.scr");
    const Bytes maze = fixture("maze.scr");
    Bytes giga = title;
    giga.insert(giga.end(), maze.begin(), maze.end());
    Bytes strips(12288);
    for (size_t i = 0; i < strips.size(); ++i) strips[i] = uint8_t(i * 7 + (i >> 8));
    return {{"title", title},
            {"maze", maze},
            {"bitmap", fixture("bitmap.scr")},
            {"giga", giga},
            {"strips", strips}};
}

struct Yield {
    std::string where;
    std::string bare;  // a key of bareFiles(); empty: not a picture, only its length is checked
    uint64_t length;
};

struct FixtureCase {
    std::string name;
    std::string container;
    bool needsLibspectrum;
    std::vector<Yield> yields;
};

const std::vector<Yield> kTapeYields = {
    {"block 4", "title", 6912}, {"block 5", "maze", 6912}, {"block 7", "bitmap", 6144}};
// A 128K snapshot: both screens, the shown one first.
const std::vector<Yield> kNormalYields = {{"bank 5", "title", 6912}, {"bank 7", "maze", 6912}};
const std::vector<Yield> kShadowYields = {{"bank 7", "maze", 6912}, {"bank 5", "title", 6912}};
const std::vector<Yield> kDiskYields = {{"file boot.B", "", 100},
                                        {"file title.C", "title", 6912},
                                        {"file giga.C", "giga", 13824},
                                        {"file strips.C", "strips", 12288},
                                        {"file maze.C", "maze", 6912}};

const FixtureCase kFixtureCases[] = {
    {"two.tap", "TAP", true, kTapeYields},
    {"two.tzx", "TZX", true, kTapeYields},
    {"two.tzx.gz", "compressed", true, kTapeYields},
    {"two.pzx", "TZX", true, kTapeYields},
    {"pure.tzx",
     "TZX",
     true,
     {{"block 11", "title", 6912}, {"block 14", "maze", 6912}, {"block 20", "bitmap", 6144}}},
    {"s48.z80", "snapshot", true, {{"48K screen", "title", 6912}}},
    {"s48.szx", "snapshot", true, {{"48K screen", "title", 6912}}},
    {"normal.z80", "snapshot", true, kNormalYields},
    {"normal.szx", "snapshot", true, kNormalYields},
    {"shadow.z80", "snapshot", true, kShadowYields},
    {"shadow.szx", "snapshot", true, kShadowYields},
    {"shadow.z80.bz2", "compressed", true, kShadowYields},
    {"disk.trd", "TRD", false, kDiskYields},
    {"disk.scl", "SCL", false, kDiskYields},
    {"plus3.scr", "+3DOS", false, {{"+3DOS data", "title", 6912}}},
    {"plus3.dsk",
     "DSK",
     false,
     {{"file BOOT", "", 100},
      {"file TITLE.SCR", "title", 6912},
      {"file MAZE", "maze", 6912},
      {"file BIG.BIN", "", 20000},
      {"file STRIPS.MC", "strips", 12288}}},
    {"cart.mdr",
     "MDR",
     false,
     {{"file title.scr", "title", 6912}, {"file maze", "maze", 6912}, {"file code", "", 300}}},
    {"game.nex",
     "NEX",
     false,
     {{"ULA screen", "title", 6912}, {"LoRes screen", "", 12288}, {"Timex hi-colour", "", 12288}}},
    {"game.slt", "SLT", true, {{"SLT loading screen", "title", 6912}, {"48K screen", "maze", 6912}}},
    {"game.rzx", "RZX", true, {{"snapshot 1: bank 5", "title", 6912}}},
    {"tapes.zip",
     "compressed",
     true,
     {{"two.tap: block 4", "title", 6912},
      {"two.tap: block 5", "maze", 6912},
      {"two.tap: block 7", "bitmap", 6144},
      {"maze.tap: block 2", "maze", 6912},
      {"title.scr", "title", 6912}}},
};

void expectYields(const OpenedWith& opened, const std::vector<Yield>& yields) {
    static const std::map<std::string, Bytes> bare = bareFiles();
    ASSERT_EQ(opened.opened, Opened::files);
    ASSERT_EQ(opened.files.size(), yields.size());
    for (size_t i = 0; i < yields.size(); ++i) {
        const ContainedFile& f = opened.files[i];
        EXPECT_EQ(f.where, yields[i].where);
        EXPECT_EQ(f.length, yields[i].length) << f.where;
        EXPECT_FALSE(f.damaged) << f.where;
        if (!yields[i].bare.empty()) {
            ASSERT_GE(f.bytes.size(), yields[i].length) << f.where;
            EXPECT_EQ(slice(f.bytes, 0, size_t(yields[i].length)), bare.at(yields[i].bare))
                << f.where;
        }
    }
}

TEST(Containers, FixturesYieldTheBareScreensTheyHold) {
    for (const FixtureCase& c : kFixtureCases) {
        SCOPED_TRACE(c.name);
        if (c.needsLibspectrum && !haveLibspectrum()) continue;
        const OpenedWith opened = openContainer(c.name, fixture(c.name));
        EXPECT_EQ(opened.container, c.container);
        expectYields(opened, c.yields);
    }
}

TEST(Containers, SeedsOpenToTheirPicturesThroughTheLibrary) {
    for (const ContainerSeed& seed : containerSeeds()) {
        SCOPED_TRACE(seed.name);
        const bool needsLibrary = seed.name.find(".tap") != std::string::npos ||
                                  seed.name.find(".tzx") != std::string::npos ||
                                  seed.name.find(".pzx") != std::string::npos ||
                                  seed.name.find(".sna") != std::string::npos ||
                                  seed.name.find(".z80") != std::string::npos ||
                                  seed.name.find(".szx") != std::string::npos ||
                                  seed.name.find(".slt") != std::string::npos ||
                                  seed.name.find(".rzx") != std::string::npos ||
                                  seed.name.find(".zip") != std::string::npos;
        if (needsLibrary && !haveLibspectrum()) continue;
        std::vector<Picture> pictures;
        ASSERT_EQ(openFile(seed.name, seed.content, pictures),
                  seed.where.empty() ? Outcome::noPicture : Outcome::ok);
        std::vector<std::string> where;
        for (const Picture& p : pictures) where.emplace_back(p.where());
        EXPECT_EQ(where, seed.where);
    }
}

// Every contained picture draws exactly as the bare file it holds.
TEST(Containers, ContainedPicturesDrawAsTheBareFiles) {
    const std::map<std::string, Bytes> bare = bareFiles();
    const auto drawn = [](const std::string& name, const Bytes& bytes, size_t index) {
        std::vector<Picture> pictures;
        EXPECT_EQ(openFile(name, bytes, pictures), Outcome::ok) << name;
        Image image;
        if (index < pictures.size()) {
            EXPECT_EQ(pictures[index].draw({}, image), Outcome::ok);
        }
        return image.empty() ? std::vector<uint32_t>()
                             : std::vector<uint32_t>(image.pixels(), image.pixels() + 256 * 192);
    };
    struct Row {
        std::string file;
        size_t index;
        std::string bareName;
        std::string bareKey;
    };
    std::vector<Row> rows = {{"disk.scl", 1, "giga.img", "giga"},
                             {"disk.trd", 2, "strips", "strips"},
                             {"plus3.scr", 0, "title.scr", "title"}};
    if (haveLibspectrum()) {
        rows.push_back({"two.tzx", 2, "bitmap.scr", "bitmap"});
        rows.push_back({"shadow.szx", 0, "maze.scr", "maze"});
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        const auto fromContainer = drawn(r.file, fixture(r.file), r.index);
        ASSERT_FALSE(fromContainer.empty());
        EXPECT_EQ(fromContainer, drawn(r.bareName, bare.at(r.bareKey), 0));
    }
}

std::string toolPath(const char* tool) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
        if (std::filesystem::exists(std::string(dir) + tool)) return std::string(dir) + tool;
    }
    return "";
}

#if ZXCONV_HAVE_LIBSPECTRUM

// libspectrum's own view of a snapshot: the machine, port 0x7FFD and the banks.
struct SnapView {
    bool is128 = false;
    uint8_t port = 0;
    Bytes bank5, bank7;
};

SnapView viewOf(const Bytes& file, const std::string& name) {
    const Libspectrum* l = libspectrum();
    SnapView view;
    Libspectrum::Snap snap = l->newSnap();
    EXPECT_EQ(
        l->snap_read(snap.get(), file.data(), file.size(), LIBSPECTRUM_ID_UNKNOWN, name.c_str()),
        LIBSPECTRUM_ERROR_NONE);
    view.is128 = l->machine_capabilities(l->snap_machine(snap.get())) & l->capability128Memory;
    view.port = l->snap_out_128_memoryport(snap.get());
    if (const uint8_t* page = l->snap_pages(snap.get(), 5)) view.bank5.assign(page, page + 6912);
    if (const uint8_t* page = l->snap_pages(snap.get(), 7)) view.bank7.assign(page, page + 6912);
    return view;
}

TEST(Containers, SnapshotScreenIsTheOneLibspectrumSaysIsShown) {
    if (!haveLibspectrum()) GTEST_SKIP() << "libspectrum cannot be loaded";
    std::vector<std::pair<std::string, Bytes>> files;
    for (const char* name : {"s48.z80", "s48.szx", "normal.z80", "normal.szx", "shadow.z80",
                             "shadow.szx", "shadow.z80.bz2"}) {
        files.emplace_back(name, fixture(name));
    }
    for (const ContainerSeed& seed : containerSeeds()) {
        const bool timex = !seed.where.empty() && seed.where[0].find("Timex") == 0;
        if (!timex && seed.name != "hires.szx" &&
            (seed.name.find(".sna") != std::string::npos ||
             seed.name.find(".z80") != std::string::npos ||
             seed.name.find(".szx") != std::string::npos)) {
            files.emplace_back(seed.name, seed.content);
        }
    }
    int shadowShown = 0, normalShown = 0, shown48 = 0;
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const SnapView view = viewOf(bytes, name);
        const bool shadow = view.is128 && (view.port & 0x08);
        const OpenedWith opened = openContainer(name, bytes);
        // A 128K snapshot yields the other screen after the shown one.
        ASSERT_EQ(opened.files.size(), view.is128 ? 2u : 1u);
        EXPECT_EQ(opened.files[0].bytes, shadow ? view.bank7 : view.bank5);
        EXPECT_EQ(opened.files[0].where, !view.is128 ? "48K screen" : shadow ? "bank 7" : "bank 5");
        if (view.is128) {
            EXPECT_EQ(opened.files[1].bytes, shadow ? view.bank5 : view.bank7);
            EXPECT_EQ(opened.files[1].where, shadow ? "bank 5" : "bank 7");
        }
        (!view.is128 ? shown48 : shadow ? shadowShown : normalShown)++;
    }
    // Each case was met, and the two screens differ, so the wrong bank would have been seen.
    EXPECT_GT(shown48, 0);
    EXPECT_GT(normalShown, 0);
    EXPECT_GT(shadowShown, 0);
    EXPECT_NE(fixture("title.scr"), fixture("maze.scr"));
}

// Timex video modes (the last write to port 0xFF, as libspectrum reports it): the second screen
// at 0x6000, or hi-colour (the bitmap at 0x4000, one attribute per 8 x 1 strip at 0x6000, both in
// screen address order) as a multicolor picture, rows in order. hicolour.z80 is snapconv's.
TEST(Containers, TimexScreensAndHiColour) {
    if (!haveLibspectrum()) GTEST_SKIP() << "libspectrum cannot be loaded";
    const Bytes title = fixture("title.scr");
    const Bytes maze = fixture("maze.scr");
    Bytes multicolor(12288);
    for (int y = 0; y < 192; ++y) {
        const size_t address = size_t((y & 0xC0) << 5 | (y & 7) << 8 | (y & 0x38) << 2);
        for (size_t x = 0; x < 32; ++x) {
            multicolor[size_t(y) * 32 + x] = title[address + x];
            multicolor[6144 + size_t(y) * 32 + x] = maze[address + x];
        }
    }
    const Bytes page = timexPage(title, maze);
    struct Case {
        std::string name;
        Bytes file;
        std::string where;
        std::optional<std::string> extension;
        Bytes expected;
    };
    const Case cases[] = {
        {"hicolour.z80", fixture("hicolour.z80"), "Timex hi-colour", ".mc", multicolor},
        {"hicolour.szx", szx(banksWith(page, {}), false, 0, 2), "Timex hi-colour", ".mc",
         multicolor},
        {"timex1.szx", szx(banksWith(page, {}), false, 0, 1), "Timex screen 1", std::nullopt, maze},
        {"timex0.szx", szx(banksWith(page, {}), false, 0, 0), "48K screen", std::nullopt, title},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenedWith opened = openContainer(c.name, c.file);
        ASSERT_EQ(opened.files.size(), 1u);
        EXPECT_EQ(opened.files[0].where, c.where);
        EXPECT_EQ(opened.files[0].extension, c.extension);
        EXPECT_EQ(opened.files[0].bytes, c.expected);
    }
    std::vector<Picture> pictures;
    ASSERT_EQ(openFile("hicolour.z80", fixture("hicolour.z80"), pictures), Outcome::ok);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].kind(), "MulticolorScreen");
    // Hi-res (512 x 192) is no kind's: the snapshot holds no picture.
    EXPECT_TRUE(openContainer("hires.szx", szx(banksWith(page, {}), false, 0, 6)).files.empty());
}


// Files are converted on several threads at once: tapes and snapshots opened together yield what
// each yields alone.
TEST(Containers, TapesAndSnapshotsOpenTogetherOnManyThreads) {
    if (!haveLibspectrum()) GTEST_SKIP() << "libspectrum cannot be loaded";
    std::vector<std::pair<std::string, Bytes>> files;
    for (const char* name :
         {"two.tzx", "two.tzx.gz", "shadow.z80.bz2", "normal.szx", "s48.z80", "two.pzx"}) {
        files.emplace_back(name, fixture(name));
    }
    std::vector<std::vector<Bytes>> alone;
    for (const auto& [name, bytes] : files) {
        std::vector<Bytes> yields;
        for (const ContainedFile& f : openContainer(name, bytes).files) yields.push_back(f.bytes);
        alone.push_back(yields);
    }
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < mismatches.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (size_t i = 0; i < files.size(); ++i) {
                    const size_t k = (i + t) % files.size();
                    const OpenedWith opened = openContainer(files[k].first, files[k].second);
                    std::vector<Bytes> yields;
                    for (const ContainedFile& f : opened.files) yields.push_back(f.bytes);
                    mismatches[t] += yields != alone[k];
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

// snapconv turns the Z80 and SZX fixtures back into SNA files, whose layout the test reads itself:
// 48K: the 48K from 0x4000 at offset 27; 128K: banks 5, 2 and the paged one, PC, the port, the
// TR-DOS byte, then the other banks in ascending order.
TEST(Containers, SnapshotScreenAgreesWithSnapconvsSna) {
    const std::string snapconv = toolPath("snapconv");
    if (snapconv.empty() || !haveLibspectrum()) GTEST_SKIP() << "no snapconv or libspectrum";
    test::TempDir dir;
    for (const char* name : {"s48.z80", "s48.szx", "normal.z80", "shadow.z80", "shadow.szx"}) {
        SCOPED_TRACE(name);
        const std::string sna = dir / "out.sna";
        std::filesystem::remove(sna);
        const std::string command = test::shellQuote(snapconv) + " " +
                                    test::shellQuote(kFixtures + name) + " " +
                                    test::shellQuote(sna) + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const Bytes b = readBytes(sna);
        Bytes screen;
        if (b.size() == 49179) {
            screen = slice(b, 27, 6912);
        } else {
            ASSERT_GE(b.size(), 131103u);
            const uint8_t port = b[49179 + 2];
            const int paged = port & 7;
            const int shown = (port & 0x08) ? 7 : 5;
            size_t at = 27;  // bank 5
            if (shown == 7 && paged == 7) {
                at = 27 + 2 * 16384;
            } else if (shown == 7) {
                at = 49179 + 4;
                for (int bank = 0; bank < 7; ++bank) {
                    if (bank != 5 && bank != 2 && bank != paged) at += 16384;
                }
            }
            screen = slice(b, at, 6912);
        }
        const OpenedWith opened = openContainer(name, fixture(name));
        ASSERT_EQ(opened.files.size(), b.size() == 49179 ? 1u : 2u);
        EXPECT_EQ(opened.files[0].bytes, screen);
    }
}

#endif

// tzxlist (Fuse's utilities) numbers the same blocks from 0: the blocks it lists as 6914 bytes
// long (flag, 6912, checksum) are those yielded as screens, one number apart.
TEST(Containers, TapeBlockNumbersAgreeWithTzxlist) {
    const std::string tzxlist = toolPath("tzxlist");
    if (tzxlist.empty() || !haveLibspectrum()) GTEST_SKIP() << "no tzxlist or libspectrum";
    for (const char* name : {"two.tzx", "pure.tzx", "two.pzx", "two.tap"}) {
        SCOPED_TRACE(name);
        const std::string command =
            test::shellQuote(tzxlist) + " " + test::shellQuote(kFixtures + name) + " 2>&1";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::vector<std::string> listed;
        int block = -1;
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            const std::string text = line;
            if (text.rfind("--= Block #", 0) == 0) block = std::atoi(text.c_str() + 11);
            if (text.find("ength: 6914 bytes") != std::string::npos) {
                listed.push_back("block " + std::to_string(block + 1));
            }
        }
        EXPECT_EQ(pclose(pipe), 0);
        std::vector<std::string> yielded;
        for (const ContainedFile& f : openContainer(name, fixture(name)).files) {
            if (f.length == 6912) yielded.push_back(f.where);
        }
        EXPECT_EQ(yielded, listed);
        EXPECT_EQ(yielded.size(), 2u);
    }
}

// scl2trd (Fuse's utilities) writes a whole 640K TRD image of the SCL fixture: it must yield what
// the SCL and the TRD written here yield.
TEST(Containers, TrdWrittenByScl2trdYieldsTheSameFiles) {
    const std::string tool = "/usr/bin/scl2trd";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "no scl2trd";
    test::TempDir dir;
    const std::string trd = dir / "disk.trd";
    const std::string command = tool + " " + test::shellQuote(kFixtures + "disk.scl") + " " +
                                test::shellQuote(trd) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const OpenedWith opened = openContainer("disk.trd", readBytes(trd));
    EXPECT_EQ(opened.container, "TRD");
    expectYields(opened, kDiskYields);
}

// What a tape marks damaged, and what it does not yield at all.
TEST(Containers, TapeBlocksDamagedOrNotPictures) {
    if (!haveLibspectrum()) GTEST_SKIP() << "libspectrum cannot be loaded";
    const Bytes screen = firstScreen();
    const Bytes bitmap = slice(screen, 0, 6144);
    Bytes noChecksum = tapBlock(0xFF, screen);
    noChecksum.pop_back();
    noChecksum[0] = uint8_t(6913 & 0xFF);
    noChecksum[1] = uint8_t(6913 >> 8);
    struct Case {
        const char* what;
        Bytes tap;
        std::vector<std::pair<std::string, bool>> yields;  // where, damaged
    };
    const Case cases[] = {
        {"bad checksum", tapBlock(0xFF, screen, false), {{"block 1", true}}},
        {"checksum byte missing", noChecksum, {{"block 1", true}}},
        {"header announces another length",
         tapHeader("s", 6000, 16384) + tapBlock(0xFF, screen),
         {{"block 2", true}}},
        {"bitmap with its header at 16384", tapCode("b", 16384, bitmap), {{"block 2", false}}},
        {"bitmap loaded elsewhere", tapCode("b", 32768, bitmap), {}},
        {"bitmap without a header", tapBlock(0xFF, bitmap), {}},
        {"screen loaded anywhere", tapCode("s", 32768, screen), {{"block 2", false}}},
        {"a block two bytes short", tapBlock(0xFF, slice(screen, 0, 6910)), {}},
        {"a block a byte long", tapBlock(0xFF, screen + Bytes{0}), {}},
        {"code only", tapCode("c", 32768, Bytes(500, 1)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OpenedWith opened = openContainer("x.tap", c.tap);
        ASSERT_EQ(opened.opened, Opened::files);
        ASSERT_EQ(opened.files.size(), c.yields.size());
        for (size_t i = 0; i < c.yields.size(); ++i) {
            EXPECT_EQ(opened.files[i].where, c.yields[i].first);
            EXPECT_EQ(opened.files[i].damaged, c.yields[i].second);
            EXPECT_EQ(slice(opened.files[i].bytes, 0, 6144), bitmap);
        }
    }
}

TEST(Containers, DiskFilesPastTheImageAndDeletedOnes) {
    const Bytes screen = firstScreen();
    const std::vector<TrdosFile> files = {{"a", "C", screen}, {"b", "888", Bytes(300, 9)}};
    Bytes image = trd(files);
    // Cut inside the second file: it is yielded as far as it goes, marked damaged.
    Bytes cut = slice(image, 0, image.size() - 100);
    OpenedWith opened = openContainer("x.trd", cut);
    ASSERT_EQ(opened.files.size(), 2u);
    EXPECT_FALSE(opened.files[0].damaged);
    EXPECT_EQ(opened.files[1].where, "file b.888");
    EXPECT_EQ(opened.files[1].extension, ".888");
    EXPECT_TRUE(opened.files[1].damaged);
    EXPECT_EQ(opened.files[1].bytes.size(), 412u);
    // The first file moved past the end of the image: not yielded at all.
    image[15] = 200;
    opened = openContainer("x.trd", image);
    ASSERT_EQ(opened.files.size(), 1u);
    EXPECT_EQ(opened.files[0].where, "file b.888");
    // Deleted entries are skipped; the end marker ends the catalogue (and the count must agree).
    Bytes deleted = trd(files);
    deleted[0] = 0x01;
    opened = openContainer("x.trd", deleted);
    ASSERT_EQ(opened.files.size(), 1u);
    EXPECT_EQ(opened.files[0].where, "file b.888");
    Bytes ended = trd(files);
    ended[16] = 0x00;
    EXPECT_EQ(openContainer("x.trd", ended).container, "");
    ended[8 * 256 + 0xE4] = 1;
    EXPECT_EQ(openContainer("x.trd", ended).files.size(), 1u);
    // An SCL file with a wrong checksum marks its files damaged; one without a checksum is whole.
    Bytes sum = scl(files);
    sum.back() ^= 1;
    opened = openContainer("x.scl", sum);
    ASSERT_EQ(opened.files.size(), 2u);
    EXPECT_TRUE(opened.files[0].damaged);
    opened = openContainer("x.scl", scl(files, false));
    ASSERT_EQ(opened.files.size(), 2u);
    EXPECT_FALSE(opened.files[1].damaged);
    EXPECT_EQ(slice(opened.files[0].bytes, 0, 6912), screen);
}

TEST(Containers, Plus3dosHeaderIsTakenOffWhenChecksumOrLengthAgrees) {
    const Bytes screen = firstScreen();
    const auto resum = [](Bytes& b) {
        unsigned sum = 0;
        for (size_t i = 0; i < 127; ++i) sum += b[i];
        b[127] = uint8_t(sum);
    };
    Bytes badSum = plus3dos(screen);
    badSum[127] ^= 1;
    Bytes badLength = plus3dos(screen);
    badLength[11] ^= 1;
    resum(badLength);
    Bytes both = badSum;
    both[11] ^= 1;
    Bytes longer = plus3dos(screen);  // the BASIC header says 7000 bytes: only 6912 are there
    longer[16] = uint8_t(7000 & 0xFF);
    longer[17] = uint8_t(7000 >> 8);
    resum(longer);
    struct Case {
        const char* what;
        Bytes file;
        bool unwrapped;
        bool damaged;
        uint64_t length;
    };
    const Case cases[] = {
        {"both agree", plus3dos(screen), true, false, 6912},
        {"checksum wrong", badSum, true, true, 6912},
        {"length wrong", badLength, true, false, 6912},
        {"both wrong", both, false, false, 0},
        {"data length past the end", longer, true, true, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OpenedWith opened = openContainer("p.scr", c.file);
        EXPECT_EQ(opened.container, c.unwrapped ? "+3DOS" : "");
        if (!c.unwrapped) continue;
        ASSERT_EQ(opened.files.size(), 1u);
        EXPECT_EQ(opened.files[0].damaged, c.damaged);
        EXPECT_EQ(opened.files[0].length, c.length);
        EXPECT_EQ(opened.files[0].extension, ".scr");
        EXPECT_EQ(opened.files[0].bytes, screen);
    }
}

// The screen in `page` with its bitmap at 0 and its 8 x 1 attributes at 0x2000, as the
// multicolor picture (rows in order) Timex hi-colour is yielded as.
Bytes multicolorOf(const Bytes& bitmapScreen, const Bytes& attributeScreen) {
    Bytes multicolor(12288);
    for (int y = 0; y < 192; ++y) {
        const size_t address = size_t((y & 0xC0) << 5 | (y & 7) << 8 | (y & 0x38) << 2);
        for (size_t x = 0; x < 32; ++x) {
            multicolor[size_t(y) * 32 + x] = bitmapScreen[address + x];
            multicolor[6144 + size_t(y) * 32 + x] = attributeScreen[address + x];
        }
    }
    return multicolor;
}

std::vector<std::string> wheres(const OpenedWith& opened) {
    std::vector<std::string> w;
    for (const ContainedFile& f : opened.files) w.push_back(f.where + (f.damaged ? " (damaged)" : ""));
    return w;
}

// A +3 disk reads the same plain or extended, with its disk's format record or without (the +3's
// own layout then), and its +3DOS headers are taken off.
TEST(Containers, Plus3DisksPlainExtendedAndWithoutFormatRecord) {
    const OpenedWith fixtureDisk = openContainer("plus3.dsk", fixture("plus3.dsk"));
    ASSERT_EQ(fixtureDisk.files.size(), 5u);
    for (const auto& [extended, formatRecord] :
         {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
        SCOPED_TRACE(std::string(extended ? "extended" : "plain") +
                     (formatRecord ? "" : ", no format record"));
        const OpenedWith opened =
            openContainer("x.dsk", plus3Dsk(plus3Files(), extended, formatRecord));
        EXPECT_EQ(opened.container, "DSK");
        ASSERT_EQ(wheres(opened), wheres(fixtureDisk));
        for (size_t i = 0; i < opened.files.size(); ++i) {
            EXPECT_EQ(opened.files[i].bytes, fixtureDisk.files[i].bytes);
            EXPECT_EQ(opened.files[i].extension, fixtureDisk.files[i].extension);
        }
    }
    // A double-sided disk of 2K blocks, whose entries hold two extents each (BIG.BIN's one entry
    // ends in extent 1).
    for (const bool extended : {false, true}) {
        const Bytes area = plus3DataArea(plus3Files(), 2048, 2);
        ASSERT_EQ(area[4 * 32 + 12], 1);
        const OpenedWith both =
            openContainer("x.dsk", plus3DskOf(area, extended, true, 1, 2, 2048));
        EXPECT_EQ(wheres(both), wheres(fixtureDisk));
        ASSERT_EQ(both.files.size(), 5u);
        for (size_t i = 0; i < both.files.size(); ++i) {
            EXPECT_EQ(both.files[i].bytes, fixtureDisk.files[i].bytes) << i;
        }
    }
    // A CPC data disk (sectors from 0xC1, no reserved track) and system disk (0x41, two).
    for (const uint8_t first : {uint8_t(0xC1), uint8_t(0x41)}) {
        SCOPED_TRACE(int(first));
        const OpenedWith cpc =
            openContainer("x.dsk", plus3DskOf(plus3DataArea(plus3Files()), true, false, first));
        EXPECT_EQ(wheres(cpc), wheres(fixtureDisk));
        ASSERT_EQ(cpc.files.size(), 5u);
        EXPECT_EQ(cpc.files[2].bytes, fixtureDisk.files[2].bytes);
    }
    // The extensions: the type, none for a file without one.
    EXPECT_EQ(fixtureDisk.files[1].extension, ".SCR");
    EXPECT_EQ(fixtureDisk.files[2].extension, std::nullopt);
    // Named by extension or the signature alone.
    EXPECT_EQ(openContainer("disk.img", fixture("plus3.dsk")).container, "DSK");
}

// libdsk (Debian: libdsk4), loaded if it is there, reads the seed's plain and extended images:
// the +3 geometry from the disk's format record and, sector by sector, the data area the seed laid
// out; the files read here are those of that data area.
TEST(Containers, Plus3DiskSectorsAgreeWithLibdsk) {
#if ZXCONV_TEST_LIBDSK
    void* handle = dlopen("libdsk.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) GTEST_SKIP() << "libdsk.so.4 cannot be loaded";
    const auto find = [&](const char* name, auto& function) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        ASSERT_NE(function, nullptr) << name;
    };
    decltype(&dsk_open) open = nullptr;
    decltype(&dsk_getgeom) getgeom = nullptr;
    decltype(&dsk_pread) pread = nullptr;
    decltype(&dsk_close) close = nullptr;
    find("dsk_open", open);
    find("dsk_getgeom", getgeom);
    find("dsk_pread", pread);
    find("dsk_close", close);
    test::TempDir dir;
    for (const auto& [extended, sides] : {std::pair{false, 1}, std::pair{true, 1}, std::pair{true, 2}}) {
        SCOPED_TRACE(std::string(extended ? "extended" : "plain") + ", sides " +
                     std::to_string(sides));
        const size_t blockBytes = sides == 2 ? 2048 : 1024;
        const Bytes area = plus3DataArea(plus3Files(), blockBytes, sides);
        const Bytes image = plus3DskOf(area, extended, true, 1, sides, blockBytes);
        const std::string path = dir / ("disk" + std::to_string(extended * 2 + sides) + ".dsk");
        test::writeBytes(path, image);
        DSK_PDRIVER drive = nullptr;
        ASSERT_EQ(open(&drive, path.c_str(), nullptr, nullptr), DSK_ERR_OK);
        DSK_GEOMETRY geometry{};
        EXPECT_EQ(getgeom(drive, &geometry), DSK_ERR_OK);
        EXPECT_EQ(geometry.dg_cylinders, 40u);
        EXPECT_EQ(geometry.dg_heads, unsigned(sides));
        EXPECT_EQ(geometry.dg_sectors, 9u);
        EXPECT_EQ(geometry.dg_secsize, 512u);
        EXPECT_EQ(geometry.dg_secbase, 1u);
        Bytes read;
        for (size_t track = 1; track < size_t(image[0x30]) * size_t(sides); ++track) {
            for (dsk_psect_t sector = 1; sector <= 9; ++sector) {
                uint8_t data[512];
                EXPECT_EQ(pread(drive, &geometry, data, dsk_pcyl_t(track / size_t(sides)),
                                dsk_phead_t(track % size_t(sides)), sector),
                          DSK_ERR_OK);
                read.insert(read.end(), data, data + 512);
            }
        }
        close(&drive);
        ASSERT_LE(read.size(), area.size());
        EXPECT_EQ(read, slice(area, 0, read.size()));
        EXPECT_EQ(std::count(area.begin() + long(read.size()), area.end(), 0xE5),
                  long(area.size() - read.size()));
    }
    dlclose(handle);
#else
    GTEST_SKIP() << "no libdsk.h (Debian: libdsk4-dev)";
#endif
}

// A catalogue that lies: each file ends, marked damaged, where it stops being the disk's.
TEST(Containers, DiskCatalogueThatLies) {
    // Directory entries of plus3Files(): 0 BOOT, 1 TITLE.SCR (blocks 3-9), 2 GONE (erased),
    // 3 MAZE (blocks 11-17), 4 and 5 BIG.BIN's extents 0 and 1, 6 STRIPS.MC.
    const Bytes area = plus3DataArea(plus3Files());
    const auto entry = [](Bytes& a, size_t i) { return a.begin() + long(i * 32); };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> lie;
        std::vector<std::string> yields;
    };
    const std::vector<std::string> all = {"file BOOT", "file TITLE.SCR", "file MAZE",
                                          "file BIG.BIN", "file STRIPS.MC"};
    const std::vector<Case> cases = {
        {"a block past the disk",
         [&](Bytes& a) { entry(a, 1)[16 + 2] = 200; },
         {"file BOOT", "file TITLE.SCR (damaged)", "file MAZE", "file BIG.BIN", "file STRIPS.MC"}},
        {"a block of the directory",
         [&](Bytes& a) { entry(a, 3)[16] = 1; },
         {"file BOOT", "file TITLE.SCR", "file BIG.BIN", "file STRIPS.MC"}},
        {"two files on the same blocks",
         [&](Bytes& a) { std::copy_n(entry(a, 1) + 16, 16, entry(a, 3) + 16); },
         {"file BOOT", "file TITLE.SCR", "file BIG.BIN", "file STRIPS.MC"}},
        {"a block twice in one file",
         [&](Bytes& a) { entry(a, 5)[16] = entry(a, 4)[16]; },
         {"file BOOT", "file TITLE.SCR", "file MAZE", "file BIG.BIN (damaged)", "file STRIPS.MC"}},
        {"an extent given twice",
         [&](Bytes& a) { std::copy_n(entry(a, 5), 32, entry(a, 6)); },
         {"file BOOT", "file TITLE.SCR", "file MAZE", "file BIG.BIN (damaged)"}},
        {"the last extent missing (the +3DOS header says more)",
         [&](Bytes& a) { entry(a, 5)[0] = 0xE5; },
         {"file BOOT", "file TITLE.SCR", "file MAZE", "file BIG.BIN (damaged)", "file STRIPS.MC"}},
        {"the first extent missing",
         [&](Bytes& a) { entry(a, 4)[0] = 0xE5; },
         {"file BOOT", "file TITLE.SCR", "file MAZE", "file STRIPS.MC"}},
        {"an extent number of 32 MiB",
         [&](Bytes& a) { entry(a, 1)[12] = 31, entry(a, 1)[14] = 63; },
         {"file BOOT", "file MAZE", "file BIG.BIN", "file STRIPS.MC"}},
        {"every entry one file on the same blocks",
         [&](Bytes& a) {
             for (size_t i = 0; i < 64; ++i) {
                 std::copy_n(entry(a, 1), 32, entry(a, i));
                 entry(a, i)[12] = uint8_t(i);
             }
         },
         {"file TITLE.SCR (damaged)"}},
        {"user numbers past 15 are no files", [&](Bytes& a) { entry(a, 0)[0] = 0x20; },
         {"file TITLE.SCR", "file MAZE", "file BIG.BIN", "file STRIPS.MC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes lying = area;
        c.lie(lying);
        const OpenedWith opened = openContainer("x.dsk", plus3DskOf(lying, true));
        ASSERT_EQ(opened.opened, Opened::files);
        EXPECT_EQ(wheres(opened), c.yields);
        for (const ContainedFile& f : opened.files) EXPECT_LE(f.bytes.size(), f.length + 128);
    }
    EXPECT_EQ(all.size(), openContainer("x.dsk", plus3DskOf(area, true)).files.size());
    // A disk's format record no disk could have: a disk, holding no +3 files.
    Bytes image = plus3DskOf(area, false);
    image[256 + 256 + 3] = 0;  // sectors a track
    const OpenedWith none = openContainer("x.dsk", image);
    EXPECT_EQ(none.container, "DSK");
    EXPECT_TRUE(none.files.empty());
}

// Microdrive records joined by number; a wrong data checksum, a missing or repeated record mark
// the file damaged; sectors whose header or descriptor checksum is wrong are no file's.
TEST(Containers, MicrodriveRecords) {
    const Bytes cart = fixture("cart.mdr");
    ASSERT_EQ(cart.size(), 32u * 543 + 1);
    const auto sector = [](Bytes& b, size_t i) { return b.begin() + long(i * 543); };
    // Sectors 0-13 hold title.scr's records 0-13, 14-27 maze's, 28 code, 29-31 are unused.
    Bytes dataSum = cart;
    sector(dataSum, 5)[30 + 100] ^= 1;
    Bytes missing = cart;
    sector(missing, 3)[15 + 14] ^= 1;  // record 3's descriptor checksum
    Bytes twice = cart;
    std::copy_n(sector(twice, 20), 543, sector(twice, 30));  // maze's record 6 again
    Bytes noLast = cart;
    sector(noLast, 28)[15] = 0;  // code's only record no longer its last
    noLast[28 * 543 + 29] = uint8_t(noLast[28 * 543 + 29] - 2);
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> yields;
    };
    const Case cases[] = {
        {"whole", cart, {"file title.scr", "file maze", "file code"}},
        {"a data checksum wrong", dataSum, {"file title.scr (damaged)", "file maze", "file code"}},
        {"a record missing", missing, {"file title.scr (damaged)", "file maze", "file code"}},
        {"a record twice", twice, {"file title.scr", "file maze (damaged)", "file code"}},
        {"no last record", noLast, {"file title.scr", "file maze", "file code (damaged)"}},
        {"without the write-protect byte", slice(cart, 0, cart.size() - 1),
         {"file title.scr", "file maze", "file code"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OpenedWith opened = openContainer("x.mdr", c.bytes);
        EXPECT_EQ(opened.container, "MDR");
        EXPECT_EQ(wheres(opened), c.yields);
    }
    // The records' bytes joined, the 9-byte header off: title.scr is the screen; cut at the
    // missing record 3 it holds records 0-2 less the header.
    const OpenedWith whole = openContainer("x.mdr", cart);
    EXPECT_EQ(whole.files[0].bytes, firstScreen());
    EXPECT_EQ(whole.files[0].extension, ".scr");
    EXPECT_EQ(whole.files[1].extension, std::nullopt);
    EXPECT_EQ(openContainer("x.mdr", missing).files[0].bytes.size(), 3u * 512 - 9);
    // Not a cartridge: a size of no whole sectors, or no header checksum that agrees.
    Bytes headers = cart;
    for (size_t i = 0; i < 32; ++i) sector(headers, i)[14] ^= 1;
    EXPECT_EQ(openContainer("x.mdr", slice(cart, 0, cart.size() - 2)).container, "");
    EXPECT_EQ(openContainer("x.mdr", headers).container, "");
}

// A NEX file's screens in order; those of modes no kind reads are left out.
TEST(Containers, NexLoadingScreens) {
    const Bytes title = firstScreen();
    const Bytes maze = secondScreen();
    const auto read = [](std::string_view extension) {
        const auto rules = recognitionRules();
        return std::any_of(rules.begin(), rules.end(),
                           [&](const RecognitionRule& r) { return r.extension == extension; });
    };
    std::vector<std::string> all;
    if (read(".nxi")) all.push_back("Layer 2 screen");
    all.push_back("ULA screen");
    if (read(".slr")) all.push_back("LoRes screen");
    if (read(".shr")) all.push_back("Timex hi-res screen");
    all.push_back("Timex hi-colour");
    const uint8_t every = kNexLayer2 | kNexUla | kNexLoRes | kNexHiRes | kNexHiColour;
    for (const uint8_t palette : {uint8_t(0), uint8_t(kNexNoPalette)}) {
        SCOPED_TRACE(palette ? "no palette" : "palette");
        const OpenedWith opened = openContainer("x.nex", nex(every | palette, title, maze));
        EXPECT_EQ(wheres(opened), all);
        for (const ContainedFile& f : opened.files) {
            if (f.where == "ULA screen") {
                EXPECT_EQ(f.bytes, title);
            } else if (f.where == "Timex hi-colour") {
                EXPECT_EQ(f.bytes, multicolorOf(title, maze));
            }
        }
    }
    EXPECT_EQ(openContainer("game.nex", fixture("game.nex")).files[2].bytes,
              multicolorOf(title, maze));
    // Cut inside the ULA screen: what there is, damaged; a version other than V1: no NEX file.
    const Bytes whole = nex(kNexUla, title, maze);
    const OpenedWith cut = openContainer("x.nex", slice(whole, 0, whole.size() - 100));
    EXPECT_EQ(wheres(cut), std::vector<std::string>{"ULA screen (damaged)"});
    Bytes v2 = whole;
    v2[5] = '2';
    EXPECT_EQ(openContainer("x.nex", v2).container, "");
}

#if ZXCONV_HAVE_LIBSPECTRUM

// libspectrum's own readers, looked up in the shared library: the SLT loading screen its
// Z80 reader keeps, and the snapshots its RZX reader finds, against what is yielded here.
// Where libspectrum is linked in, the system's shared library is loaded beside it for these
// readers (the same version, built apart: a reading of its own).
template <class Function>
Function fromLibspectrum(const char* name) {
#if ZXCONV_LIBSPECTRUM_LINKED
    void* handle = dlopen("libspectrum.so.8", RTLD_NOW | RTLD_LOCAL);
#else
    void* handle = dlopen("libspectrum.so.8", RTLD_NOW | RTLD_NOLOAD);
#endif
    return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

// The screens libspectrum's readers give: the SLT loading screen, or each RZX snapshot's shown
// bank.
std::vector<Bytes> libspectrumScreens(const std::string& name, const Bytes& bytes) {
    const Libspectrum* l = libspectrum();
    const auto sltScreen = fromLibspectrum<decltype(&libspectrum_snap_slt_screen)>(
        "libspectrum_snap_slt_screen");
    const auto rzxAlloc = fromLibspectrum<decltype(&libspectrum_rzx_alloc)>("libspectrum_rzx_alloc");
    const auto rzxFree = fromLibspectrum<decltype(&libspectrum_rzx_free)>("libspectrum_rzx_free");
    const auto rzxRead = fromLibspectrum<decltype(&libspectrum_rzx_read)>("libspectrum_rzx_read");
    const auto begin = fromLibspectrum<decltype(&libspectrum_rzx_iterator_begin)>(
        "libspectrum_rzx_iterator_begin");
    const auto next = fromLibspectrum<decltype(&libspectrum_rzx_iterator_next)>(
        "libspectrum_rzx_iterator_next");
    const auto type = fromLibspectrum<decltype(&libspectrum_rzx_iterator_get_type)>(
        "libspectrum_rzx_iterator_get_type");
    const auto snapOf = fromLibspectrum<decltype(&libspectrum_rzx_iterator_get_snap)>(
        "libspectrum_rzx_iterator_get_snap");
    EXPECT_TRUE(sltScreen && rzxAlloc && rzxFree && rzxRead && begin && next && type && snapOf);
    if (!(sltScreen && rzxAlloc && rzxFree && rzxRead && begin && next && type && snapOf)) return {};
    const auto shown = [&](libspectrum_snap* snap) {
        const bool is128 = l->machine_capabilities(l->snap_machine(snap)) & l->capability128Memory;
        const int bank = is128 && (l->snap_out_128_memoryport(snap) & 0x08) ? 7 : 5;
        const uint8_t* page = l->snap_pages(snap, bank);
        return page ? Bytes(page, page + 6912) : Bytes();
    };
    const auto lock = l->serialise();
    std::vector<Bytes> screens;
    if (name.ends_with(".slt")) {
        Libspectrum::Snap snap = l->newSnap();
        EXPECT_EQ(l->snap_read(snap.get(), bytes.data(), bytes.size(),
                               LIBSPECTRUM_ID_SNAPSHOT_Z80, name.c_str()),
                  LIBSPECTRUM_ERROR_NONE);
        if (const uint8_t* screen = sltScreen(snap.get())) screens.emplace_back(screen, screen + 6912);
        screens.push_back(shown(snap.get()));
        return screens;
    }
    libspectrum_rzx* rzx = rzxAlloc();
    EXPECT_EQ(rzxRead(rzx, bytes.data(), bytes.size()), LIBSPECTRUM_ERROR_NONE);
    for (libspectrum_rzx_iterator it = begin(rzx); it; it = next(it)) {
        if (type(it) == LIBSPECTRUM_RZX_SNAPSHOT_BLOCK) screens.push_back(shown(snapOf(it)));
    }
    rzxFree(rzx);
    return screens;
}

TEST(Containers, SltAndRzxScreensAgreeWithLibspectrumsReaders) {
    if (!haveLibspectrum()) GTEST_SKIP() << "libspectrum cannot be loaded";
    const Banks banks = banksWith(firstScreen(), secondScreen());
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"game.slt", fixture("game.slt")},
        {"stored.slt", slt(banksWith(firstScreen(), {}), secondScreen(), false, {})},
        {"game.rzx", fixture("game.rzx")},
        {"two.rzx", rzx({{"szx", szx(banks, true, 0x18)}, {"z80", z80(banks, true, 0x10), false}})},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::vector<Bytes> theirs = libspectrumScreens(name, bytes);
        std::vector<Bytes> ours;
        for (const ContainedFile& f : openContainer(name, bytes).files) ours.push_back(f.bytes);
        EXPECT_EQ(ours.size(), name == "two.rzx" || name.ends_with(".slt") ? 2u : 1u);
        EXPECT_EQ(ours, theirs);
    }
}

// An SLT file: its loading screen, packed or not, then the snapshot's screen; one without the
// trailer is a plain Z80 snapshot.
TEST(Containers, SltLoadingScreenAndSnapshot) {
    if (!haveLibspectrum()) GTEST_SKIP() << "libspectrum cannot be loaded";
    const Bytes title = firstScreen();
    const Bytes maze = secondScreen();
    const Banks banks = banksWith(maze, {});
    for (const bool packed : {true, false}) {
        SCOPED_TRACE(packed ? "packed" : "stored");
        const OpenedWith opened = openContainer("x.slt", slt(banks, title, packed, Bytes(900, 7)));
        EXPECT_EQ(opened.container, "SLT");
        EXPECT_EQ(wheres(opened), (std::vector<std::string>{"SLT loading screen", "48K screen"}));
        ASSERT_EQ(opened.files.size(), 2u);
        EXPECT_EQ(opened.files[0].bytes, title);
        EXPECT_EQ(opened.files[1].bytes, maze);
    }
    const OpenedWith plain = openContainer("x.slt", z80WithPackedPages(banks, false, 0));
    EXPECT_EQ(wheres(plain), std::vector<std::string>{"48K screen"});
    // The screen's data passing the end of the file.
    const Bytes whole = slt(banks, title, false, {});
    const OpenedWith cut = openContainer("x.slt", slice(whole, 0, whole.size() - 5000));
    EXPECT_EQ(wheres(cut), (std::vector<std::string>{"SLT loading screen (damaged)", "48K screen"}));
}

// The snapshots of an RZX recording, packed or not, each named by its place.
TEST(Containers, RzxSnapshots) {
    if (!haveLibspectrum()) GTEST_SKIP() << "libspectrum cannot be loaded";
    const Bytes title = firstScreen();
    const Bytes maze = secondScreen();
    const Banks banks = banksWith(title, maze);
    const Bytes shadow = szx(banks, true, 0x18);
    const Bytes plain48 = z80WithPackedPages(banks, false, 0);
    const OpenedWith two =
        openContainer("x.rzx", rzx({{"szx", shadow, true}, {"Z80", plain48, false}}));
    EXPECT_EQ(two.container, "RZX");
    EXPECT_EQ(wheres(two), (std::vector<std::string>{"snapshot 1: bank 7", "snapshot 2: 48K screen"}));
    ASSERT_EQ(two.files.size(), 2u);
    EXPECT_EQ(two.files[0].bytes, maze);
    EXPECT_EQ(two.files[1].bytes, title);
    // The block's flags and lengths: another file's snapshot, an unpacked length that is not the
    // stream's, a block past the end of the file: nothing from that block.
    // The header (10 bytes) and the creator block (29), then the first snapshot block: id and
    // length (5), flags (4), extension (4), unpacked length (4).
    constexpr size_t kFlags = 10 + 29 + 5;
    Bytes external = rzx({{"z80", plain48, false}});
    external[kFlags] |= 1;
    Bytes wrongLength = rzx({{"szx", shadow, true}});
    wrongLength[kFlags + 8] ^= 1;
    Bytes past = rzx({{"szx", shadow, true}, {"z80", plain48, true}});
    const size_t second = kFlags + 12 + zlibStored(shadow).size() + 5 + 13 + 50 * 5;
    ASSERT_EQ(past[second], 0x30);
    past[second + 4] = 0x7F;
    for (const auto& [what, file, yields] :
         std::vector<std::tuple<std::string, Bytes, std::vector<std::string>>>{
             {"another file", external, {}},
             {"a wrong length", wrongLength, {}},
             {"a block past the end", past, {"snapshot 1: bank 7"}}}) {
        SCOPED_TRACE(what);
        const OpenedWith opened = openContainer("x.rzx", file);
        EXPECT_EQ(opened.opened, Opened::files);
        EXPECT_EQ(wheres(opened), yields);
    }
    // A snapshot said to unpack past the bound.
    Bytes huge = rzx({{"szx", shadow, true}});
    huge[kFlags + 8 + 3] = 0x10;
    EXPECT_EQ(openContainer("x.rzx", huge).opened, Opened::tooLarge);
}

// Each member of a zip is opened as a file of its own (a disk, a tape, a picture), named by the
// member; a gzip or bzip2 file's one file keeps its own names.
TEST(Containers, ZipMembersEachOpenedAsAFile) {
    if (!haveLibspectrum()) GTEST_SKIP() << "libspectrum cannot be loaded";
    const Bytes title = firstScreen();
    const OpenedWith zip = openContainer(
        "x.zip", zipStored({{"disk.trd", fixture("disk.trd")},
                            {"games/plus3.dsk", fixture("plus3.dsk")},
                            {"inner.zip", tapesZip()},
                            {"title.scr", title},
                            {"notes.txt", Bytes(100, 'x')}}));
    EXPECT_EQ(zip.container, "compressed");
    EXPECT_EQ(wheres(zip),
              (std::vector<std::string>{
                  "disk.trd: file boot.B", "disk.trd: file title.C", "disk.trd: file giga.C",
                  "disk.trd: file strips.C", "disk.trd: file maze.C", "games/plus3.dsk: file BOOT",
                  "games/plus3.dsk: file TITLE.SCR", "games/plus3.dsk: file MAZE",
                  "games/plus3.dsk: file BIG.BIN", "games/plus3.dsk: file STRIPS.MC",
                  "inner.zip", "title.scr", "notes.txt"}));
    std::vector<Picture> pictures;
    ASSERT_EQ(openFile("x.zip", fixture("tapes.zip"), pictures), Outcome::ok);
    EXPECT_EQ(pictures.size(), 5u);
    const OpenedWith gz = openContainer("title.scr.gz", gzip(title));
    EXPECT_EQ(wheres(gz), std::vector<std::string>{""});
    EXPECT_EQ(gz.files[0].extension, ".scr");
    EXPECT_EQ(wheres(openContainer("disk.trd.gz", gzip(fixture("disk.trd"))))[1], "file title.C");
}

#endif

// Files that look like containers by their name or first bytes but are plain pictures: each is
// recognised exactly as the same bytes under a plain name.
TEST(Containers, PlainFilesThatLookLikeContainersStayPlain) {
    const Bytes screen = fixture("title.scr");
    Bytes zeroes(6912, 0);
    Bytes chainsShort = screen;  // a block of 6000 bytes, then bytes that do not chain
    chainsShort[0] = uint8_t(6000 & 0xFF);
    chainsShort[1] = uint8_t(6000 >> 8);
    Bytes plus3 = screen;
    std::copy_n("PLUS3DOS\x1A", 9, plus3.begin());
    Bytes sinclair = screen;
    std::copy_n("SINCLAIR\x03", 9, sinclair.begin());
    Bytes zxtape = screen;
    std::copy_n("ZXTape!", 7, zxtape.begin());  // no 0x1A
    Bytes trdMark = screen;                     // the TR-DOS mark, but no disk type
    trdMark[8 * 256 + 0xE7] = 0x10;
    Bytes z80Header = screen;  // PC 0: a version 3 header length, pages that do not chain
    z80Header[6] = z80Header[7] = 0;
    z80Header[30] = 54;
    z80Header[31] = 0;
    const Bytes giga = screen + fixture("maze.scr");
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"x.tap", screen},    {"x.tap", zeroes},  {"x.TAP", chainsShort},
        {"x.trd", screen},    {"x.trd", trdMark}, {"x.scr", plus3},
        {"x.scl", sinclair},  {"x.tzx", zxtape},  {"x.z80", screen},
        {"x.z80", z80Header}, {"x.sna", screen},  {"x.szx", screen},
        {"x.sp", screen},     {"x.snp", screen},  {"x.zxs", screen},
        {"x.tap", giga},      {"x.z80", giga},    {"x.trd", slice(screen, 0, 6144)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.bytes.size()));
        std::vector<Picture> asContainer, asPlain;
        const Outcome outcome = openFile(c.name, c.bytes, asContainer);
        EXPECT_EQ(outcome, openFile("plain.img", c.bytes, asPlain));
        ASSERT_EQ(asContainer.size(), 1u);
        ASSERT_EQ(asPlain.size(), 1u);
        EXPECT_EQ(asContainer[0].kind(), asPlain[0].kind());
        EXPECT_EQ(asContainer[0].where(), "");
    }
}

// The executable: a container converts to the same BMP as the bare screen it holds.

struct Converted {
    test::RunResult result;
    Bytes output;
};

Converted convert(const test::TempDir& dir, const std::string& input,
                  std::vector<std::string> options, const std::string& outputName = "out.bmp") {
    std::filesystem::remove(dir / outputName);
    options.push_back(input);
    options.push_back(outputName);
    Converted run{test::runConverter(options, dir.path().string()), {}};
    if (std::filesystem::exists(dir / outputName)) run.output = readBytes(dir / outputName);
    return run;
}

TEST(ContainersEndToEnd, ContainersConvertToTheBareScreensBmp) {
    test::TempDir dir;
    for (const char* bare : {"title.scr", "maze.scr", "bitmap.scr"}) {
        test::writeBytes(dir / bare, fixture(bare));
    }
    const Bytes title = convert(dir, "title.scr", {}).output;
    const Bytes maze = convert(dir, "maze.scr", {}).output;
    const Bytes bitmap = convert(dir, "bitmap.scr", {}).output;
    ASSERT_FALSE(title.empty());
    const Banks banks = banksWith(firstScreen(), secondScreen());
    struct Case {
        std::string file;
        Bytes content;
        std::vector<std::string> options;
        const Bytes* expected;
    };
    std::vector<Case> cases = {
        {"disk.trd", fixture("disk.trd"), {}, &title},
        {"disk.scl", fixture("disk.scl"), {"--picture=4"}, &maze},
        {"plus3.scr", fixture("plus3.scr"), {}, &title},
        {"plain.tap", fixture("title.scr"), {}, &title},
        {"plus3.dsk", fixture("plus3.dsk"), {}, &title},
        {"plus3.dsk", fixture("plus3.dsk"), {"--picture=2"}, &maze},
        {"cart.mdr", fixture("cart.mdr"), {"--picture=2"}, &maze},
        {"game.nex", fixture("game.nex"), {}, &title},
    };
    if (haveLibspectrum()) {
        const std::vector<Case> tapes = {
            {"two.tap", fixture("two.tap"), {}, &title},
            {"two.tap", fixture("two.tap"), {"--picture=2"}, &maze},
            {"two.tzx", fixture("two.tzx"), {"--picture=3"}, &bitmap},
            {"two.tzx.gz", fixture("two.tzx.gz"), {"--picture=1"}, &title},
            {"s48.z80", fixture("s48.z80"), {}, &title},
            {"s48.sna", sna48(banks), {}, &title},
            {"normal.szx", fixture("normal.szx"), {}, &title},
            {"shadow.z80", fixture("shadow.z80"), {}, &maze},
            {"shadow.sna", sna128(banks, 0x18), {}, &maze},
            {"shadow.z80.bz2", fixture("shadow.z80.bz2"), {}, &maze},
            {"game.slt", fixture("game.slt"), {}, &title},
            {"game.slt", fixture("game.slt"), {"--picture=2"}, &maze},
            {"game.rzx", fixture("game.rzx"), {}, &title},
            {"tapes.zip", fixture("tapes.zip"), {"--picture=4"}, &maze},
            {"tapes.zip", fixture("tapes.zip"), {"--picture=5"}, &title},
        };
        cases.insert(cases.end(), tapes.begin(), tapes.end());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.options.empty() ? "" : " " + c.options[0]));
        test::writeBytes(dir / c.file, c.content);
        const Converted run = convert(dir, c.file, c.options);
        EXPECT_EQ(run.result.status, 0) << run.result.output;
        EXPECT_EQ(run.result.output, "");
        EXPECT_TRUE(run.output == *c.expected);
    }
}

TEST(ContainersEndToEnd, ListAndMissingPictures) {
    test::TempDir dir;
    test::writeBytes(dir / "disk.scl", fixture("disk.scl"));
    test::RunResult list = test::runConverter({"--list", "disk.scl"}, dir.path().string());
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.output,
              "1\tStandardScreen\tfile title.C\n2\tGigaScreen\tfile giga.C\n"
              "3\tMulticolorScreen\tfile strips.C\n4\tStandardScreen\tfile maze.C\n");

    Converted past = convert(dir, "disk.scl", {"--picture=5"});
    EXPECT_EQ(past.result.status, 1);
    EXPECT_EQ(past.result.output, "No picture 5 in disk.scl\n");
    EXPECT_TRUE(past.output.empty());

    // A disk whose only file is not a picture, a +3DOS file of code.
    test::writeBytes(dir / "code.trd", trd({{"prog", "B", Bytes(100, 0x0D)}}));
    test::writeBytes(dir / "code.scr", plus3dos(Bytes(100, 0xC9)));
    for (const char* empty : {"code.trd", "code.scr"}) {
        const Converted none = convert(dir, empty, {});
        EXPECT_EQ(none.result.status, 1) << empty;
        EXPECT_EQ(none.result.output, std::string("No picture in ") + empty + "\n");
        EXPECT_TRUE(none.output.empty());
    }

    // A +3 disk whose catalogue sends TITLE.SCR's third block past the disk, and a cartridge:
    // their pictures listed, the damaged one marked (what is left of it, its first two blocks of
    // bitmap, draws in one colour: blank).
    Bytes area = plus3DataArea(plus3Files());
    area[32 + 16 + 2] = 200;
    test::writeBytes(dir / "lies.dsk", plus3DskOf(area, false));
    list = test::runConverter({"--list", "lies.dsk"}, dir.path().string());
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.output,
              "1\tStandardScreen\tfile TITLE.SCR (damaged) (blank)\n2\tStandardScreen\tfile MAZE\n"
              "3\tMulticolorScreen\tfile STRIPS.MC\n");
    test::writeBytes(dir / "cart.mdr", fixture("cart.mdr"));
    list = test::runConverter({"--list", "cart.mdr"}, dir.path().string());
    EXPECT_EQ(list.output, "1\tStandardScreen\tfile title.scr\n2\tStandardScreen\tfile maze\n");

    if (!haveLibspectrum()) return;
    test::writeBytes(dir / "two.tzx", fixture("two.tzx"));
    list = test::runConverter({"--list", "two.tzx"}, dir.path().string());
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.output,
              "1\tStandardScreen\tblock 4\n2\tStandardScreen\tblock 5\n"
              "3\tStandardScreen\tblock 7\n");
    test::writeBytes(dir / "code.tap", tapCode("code", 32768, Bytes(300, 0xC9)));
    const Converted none = convert(dir, "code.tap", {});
    EXPECT_EQ(none.result.status, 1);
    EXPECT_EQ(none.result.output, "No picture in code.tap\n");
}

// Sets an environment variable for the converter runs of a scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        ::setenv(name, value, 1);
    }
    ~ScopedEnvironment() { ::unsetenv(name_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
};

// libspectrum is loaded for a tape, never for a plain screen: the dynamic loader lists every
// object it loads under LD_DEBUG=files, into files named by LD_DEBUG_OUTPUT (one per process).
TEST(ContainersEndToEnd, OnlyTapesAndSnapshotsLoadLibspectrum) {
#if ZXCONV_LIBSPECTRUM_LINKED
    GTEST_SKIP() << "libspectrum is linked in: the executable loads nothing";
#endif
    if (!haveLibspectrum()) GTEST_SKIP() << "libspectrum cannot be loaded";
    test::TempDir dir;
    test::writeBytes(dir / "title.scr", fixture("title.scr"));
    test::writeBytes(dir / "plain.tap", fixture("title.scr"));
    test::writeBytes(dir / "disk.trd", fixture("disk.trd"));
    test::writeBytes(dir / "two.tap", fixture("two.tap"));
    for (const char* name : {"plus3.dsk", "cart.mdr", "game.nex"}) {
        test::writeBytes(dir / name, fixture(name));
    }
    const auto loadsLibspectrum = [&](const char* input) {
        test::TempDir log;
        const ScopedEnvironment debug("LD_DEBUG", "files");
        const ScopedEnvironment output("LD_DEBUG_OUTPUT", (log / "ld").c_str());
        const test::RunResult run = test::runConverter({input, "out.bmp"}, dir.path().string());
        EXPECT_EQ(run.status, 0) << input << run.output;
        bool loaded = false;
        for (const auto& entry : std::filesystem::directory_iterator(log.path())) {
            const Bytes text = readBytes(entry.path().string());
            loaded = loaded || std::string(text.begin(), text.end()).find("libspectrum.so") !=
                                   std::string::npos;
        }
        return loaded;
    };
    // A screen named .tap is refused by the block chain before libspectrum is needed.
    for (const char* plain :
         {"title.scr", "disk.trd", "plain.tap", "plus3.dsk", "cart.mdr", "game.nex"}) {
        EXPECT_FALSE(loadsLibspectrum(plain)) << plain;
    }
    EXPECT_TRUE(loadsLibspectrum("two.tap"));
}

// Without libspectrum a tape or snapshot ends with a message and exit status 1 and nothing
// written; plain files, disks and +3DOS files convert as before.
TEST(ContainersEndToEnd, MissingLibspectrumIsAClearFailure) {
#if ZXCONV_HAVE_LIBSPECTRUM
    test::TempDir dir;
    test::writeBytes(dir / "two.tap", fixture("two.tap"));
    test::writeBytes(dir / "s48.z80", fixture("s48.z80"));
    test::writeBytes(dir / "disk.scl", fixture("disk.scl"));
    test::writeBytes(dir / "plain.tap", fixture("title.scr"));
    for (const char* name : {"game.rzx", "plus3.dsk", "cart.mdr", "game.nex", "game.slt"}) {
        test::writeBytes(dir / name, fixture(name));
    }
    const ScopedEnvironment missing("ZXCONV_LIBSPECTRUM", "/nonexistent/libspectrum.so.8");
    for (const char* needs : {"two.tap", "s48.z80", "game.rzx"}) {
        const Converted run = convert(dir, needs, {});
        EXPECT_EQ(run.result.status, 1) << needs;
        EXPECT_EQ(run.result.output, "Cannot open " + std::string(needs) +
                                         ": tapes and snapshots need libspectrum, which cannot "
                                         "be loaded\n")
            << needs;
        EXPECT_TRUE(run.output.empty()) << needs;
    }
    // Disks, cartridges and NEX files need nothing; an SLT file gives its loading screen.
    for (const char* fine : {"disk.scl", "plain.tap", "plus3.dsk", "cart.mdr", "game.nex", "game.slt"}) {
        const Converted run = convert(dir, fine, {});
        EXPECT_EQ(run.result.status, 0) << fine << run.result.output;
        EXPECT_FALSE(run.output.empty()) << fine;
    }
#else
    GTEST_SKIP() << "built without libspectrum";
#endif
}

}  // namespace
}  // namespace zx
