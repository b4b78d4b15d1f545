// SPDX-License-Identifier: GPL-2.0-or-later
// Containers: what each yields from fixtures made by Fuse's utilities (snapconv, tapeconv,
// scl2trd) and by the writers in support/container_seeds.h, compared with the bare screens they
// hold; the snapshot screen against libspectrum's own view and snapconv's SNA; plain files that
// look like containers; and the executable's output, --picture and --list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "containers/container.h"
#if ZXCONV_HAVE_LIBSPECTRUM
#include "containers/libspectrum/libspectrum.h"
#endif
#include "helpers.h"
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
    {"normal.z80", "snapshot", true, {{"bank 5", "title", 6912}}},
    {"normal.szx", "snapshot", true, {{"bank 5", "title", 6912}}},
    {"shadow.z80", "snapshot", true, {{"bank 7", "maze", 6912}}},
    {"shadow.szx", "snapshot", true, {{"bank 7", "maze", 6912}}},
    {"shadow.z80.bz2", "compressed", true, {{"bank 7", "maze", 6912}}},
    {"disk.trd", "TRD", false, kDiskYields},
    {"disk.scl", "SCL", false, kDiskYields},
    {"plus3.scr", "+3DOS", false, {{"+3DOS data", "title", 6912}}},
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
                                  seed.name.find(".szx") != std::string::npos;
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
        ASSERT_EQ(opened.files.size(), 1u);
        EXPECT_EQ(opened.files[0].bytes, shadow ? view.bank7 : view.bank5);
        EXPECT_EQ(opened.files[0].where, !view.is128 ? "48K screen" : shadow ? "bank 7" : "bank 5");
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
        ASSERT_EQ(opened.files.size(), 1u);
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
    for (const char* plain : {"title.scr", "disk.trd", "plain.tap"}) {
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
    const ScopedEnvironment missing("ZXCONV_LIBSPECTRUM", "/nonexistent/libspectrum.so.8");
    for (const char* needs : {"two.tap", "s48.z80"}) {
        const Converted run = convert(dir, needs, {});
        EXPECT_EQ(run.result.status, 1) << needs;
        EXPECT_EQ(run.result.output, "Cannot open " + std::string(needs) +
                                         ": tapes and snapshots need libspectrum, which cannot "
                                         "be loaded\n")
            << needs;
        EXPECT_TRUE(run.output.empty()) << needs;
    }
    for (const char* fine : {"disk.scl", "plain.tap"}) {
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
