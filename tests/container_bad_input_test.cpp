// SPDX-License-Identifier: GPL-2.0-or-later
// Containers given bad input: every seed and fixture cut short at many lengths, lengths that
// point past the end, TZX blocks that loop and jump, catalogues pointing outside the disk, disk
// geometries no disk has, and
// bytes changed at random. Each must end in a picture or a clear outcome (never a crash, a hang
// or a read outside the file; the sanitizer build checks the last), and every picture it gives
// must draw. A few go through the executable: exit 0 or 1, nothing written on failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "containers/container.h"
#include "helpers.h"
#include "support/container_seeds.h"
#include "zxconv/zxconv.h"

namespace zx {
namespace {

using test::Bytes;
using namespace containerseeds;

const std::string kFixtures = std::string(ZXCONV_SAMPLES) + "/../tests/fixtures/containers/";

struct Input {
    std::string name;
    Bytes bytes;
};

// Opens the bytes through the library and draws every picture; false (with a failure) on an
// outcome other than those a bad file may have.
void expectSafe(const std::string& name, const Bytes& bytes, const std::string& what) {
    std::vector<Picture> pictures;
    const Outcome outcome = openFile(name, bytes, pictures);
    // Built without libspectrum, a tape or snapshot that passes its row's checks cannot be read.
    const bool unreadable = !ZXCONV_HAVE_LIBSPECTRUM && outcome == Outcome::notBuiltIn;
    EXPECT_TRUE(outcome == Outcome::ok || outcome == Outcome::notRecognised ||
                outcome == Outcome::noPicture || unreadable)
        << what << ": " << outcomeText(outcome);
    EXPECT_EQ(outcome == Outcome::ok, !pictures.empty()) << what;
    for (const Picture& p : pictures) {
        Image image;
        EXPECT_EQ(p.draw({}, image), Outcome::ok) << what << " " << p.where();
    }
}

std::vector<Input> sources() {
    std::vector<Input> inputs;
    for (const ContainerSeed& seed : containerSeeds()) inputs.push_back({seed.name, seed.content});
    for (const char* name : {"two.tap", "two.tzx", "two.tzx.gz", "s48.z80", "s48.szx", "normal.z80",
                             "shadow.szx", "shadow.z80.bz2", "disk.trd", "disk.scl", "plus3.scr",
                             "hicolour.z80", "two.pzx", "pure.tzx", "plus3.dsk", "cart.mdr",
                             "game.nex", "game.slt", "game.rzx", "tapes.zip"}) {
        inputs.push_back({name, test::readBytes(kFixtures + name)});
    }
    return inputs;
}

// Lengths to cut a file of `size` bytes at: every one up to 64, 64 spread over the rest, and the
// last 8.
std::vector<size_t> cutLengths(size_t size) {
    std::vector<size_t> lengths;
    for (size_t n = 0; n < std::min<size_t>(size, 64); ++n) lengths.push_back(n);
    for (size_t k = 1; k < 64; ++k) lengths.push_back(size * k / 64);
    for (size_t back = 1; back <= 8 && back < size; ++back) lengths.push_back(size - back);
    return lengths;
}

TEST(ContainerBadInput, CutShortAtManyLengths) {
    for (const Input& input : sources()) {
        ASSERT_FALSE(input.bytes.empty()) << input.name;
        for (size_t n : cutLengths(input.bytes.size())) {
            const Bytes cut(input.bytes.begin(), input.bytes.begin() + long(n));
            expectSafe(input.name, cut, input.name + " cut at " + std::to_string(n));
        }
    }
}

TEST(ContainerBadInput, BytesChangedAtRandom) {
    art::Random random(2026);
    for (const Input& input : sources()) {
        for (int k = 0; k < 40; ++k) {
            Bytes changed = input.bytes;
            // Mostly in the first bytes, where the headers, catalogues and block lengths are.
            const size_t span = k % 2 ? changed.size() : std::min<size_t>(changed.size(), 2400);
            for (int flips = 1 + int(random.below(4)); flips > 0; --flips) {
                changed[random.below(uint32_t(span))] = uint8_t(random.next());
            }
            expectSafe(input.name, changed, input.name + " changed, round " + std::to_string(k));
        }
    }
}

void put16At(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

std::vector<Input> pastTheEnd() {
    const Bytes screen = firstScreen();
    std::vector<Input> inputs;
    // TAP: a block length of 0xFFFF, and a last block longer than what is left.
    Bytes tap = tapCode("s", 16384, screen);
    put16At(tap, 21, 0xFFFF);
    inputs.push_back({"long.tap", tap});
    tap = tapCode("s", 16384, screen);
    put16At(tap, 21, 6915);
    inputs.push_back({"over.tap", tap});
    // TZX: a standard block whose length runs past the end, a turbo block (0x11) with a 24-bit
    // length of 0xFFFFFF, a generalised data block (0x19) and a custom block (0x35) with huge
    // lengths, a text block longer than the file.
    Bytes tzx = tzxOf(tapCode("s", 16384, screen));
    put16At(tzx, 10 + 3, 0xFFFF);
    inputs.push_back({"long.tzx", tzx});
    for (const Bytes& block :
         {Bytes{0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 1},
          Bytes{0x19, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0},
          Bytes{0x35} + Bytes(16, 'x') + Bytes{0xFF, 0xFF, 0xFF, 0xFF}, Bytes{0x30, 200, 'a'},
          Bytes{0x5A, 'X', 'T'}, Bytes{0x32, 0xFF, 0xFF, 5}, Bytes{0x28, 0xFF, 0xFF, 9},
          Bytes{0x13, 255, 1, 0}}) {
        inputs.push_back({"block.tzx", tzxOf(tapCode("s", 16384, screen), {}, block)});
        inputs.push_back({"first.tzx", tzxOf({}, block, {}) + tapCode("s", 16384, screen)});
    }
    // PZX: a block whose size points past the end.
    Bytes pzx = {'P', 'Z', 'X', 'T',  2,    0,    0,    0, 1, 0, 'D',
                 'A', 'T', 'A', 0xF0, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80};
    inputs.push_back({"long.pzx", pzx});
    // Z80: a page whose length points past the end; a version 1 file whose packed run does.
    Bytes z = z80(banksWith(screen, screen), false, 0);
    put16At(z, 32 + 54, 0xFFFE);
    inputs.push_back({"page.z80", z});
    Bytes v1(30, 0);
    v1[6] = 1;
    v1[12] = 0x20;
    for (int i = 0; i < 200; ++i) v1.insert(v1.end(), {0xED, 0xED, 0xFF, 0x11});
    v1.insert(v1.end(), {0xED, 0xED});
    inputs.push_back({"run.z80", v1});
    // SZX: a chunk size of nearly 4 GiB; a RAMP chunk that says it is packed and is not.
    Bytes s = szx(banksWith(screen, screen), true, 0x18);
    s[12] = s[13] = s[14] = 0xFF;
    s[15] = 0x0F;
    inputs.push_back({"chunk.szx", s});
    s = szx(banksWith(screen, screen), true, 0x18);
    s[8 + 8 + 37 + 8 + 8 + 8] = 1;  // the first RAMP chunk's flags: compressed
    inputs.push_back({"ramp.szx", s});
    // A RAM page given twice (libspectrum would lose the first copy): an SZX RAMP chunk and a
    // Z80 page renumbered to repeat the one before.
    s = szx(banksWith(screen, screen), true, 0x18);
    s[8 + 8 + 37 + 8 + 8 + 8 + 2] = 1;  // the first RAMP chunk, page 0, made page 1
    inputs.push_back({"twice.szx", s});
    z = z80(banksWith(screen, screen), true, 0x18);
    z[32 + 54 + 2] = 4;  // the first page, bank 0 (page 3), made bank 1
    inputs.push_back({"twice.z80", z});
    // SCL: 255 entries in a short file; an entry with 255 sectors.
    Bytes scl1 = scl({{"a", "C", screen}});
    scl1[8] = 255;
    inputs.push_back({"count.scl", scl1});
    Bytes scl2 = scl({{"a", "C", screen}});
    scl2[9 + 13] = 255;
    inputs.push_back({"sectors.scl", scl2});
    // TRD: files starting past the end of the image, with 255 sectors, sector 255 of track 255.
    for (const auto& [at, value] : std::vector<std::pair<size_t, uint8_t>>{
             {13, 255}, {14, 255}, {15, 255}, {15, 159}, {11, 0xFF}}) {
        Bytes image = trd({{"a", "C", screen}, {"b", "C", screen}});
        image[16 + at] = value;
        inputs.push_back({"outside.trd", image});
    }
    Bytes full = trd({{"a", "C", screen}});
    full[8 * 256 + 0xE4] = 128;
    for (size_t i = 1; i < 128; ++i) std::copy_n(full.begin(), 16, full.begin() + long(i * 16));
    inputs.push_back({"full.trd", full});
    // +3DOS: a data length and a file length past the end.
    Bytes p3 = plus3dos(screen);
    put16At(p3, 16, 0xFFFF);
    p3[11] = p3[12] = p3[13] = p3[14] = 0xFF;
    inputs.push_back({"long.scr", p3});
    // gzip: a stored block longer than the file; a bzip2 and a zip signature with nothing after.
    Bytes gz = gzip(tapCode("s", 16384, screen), "s.tap");
    gz[16] = 0xFF;
    gz[17] = 0xFF;
    inputs.push_back({"long.tap.gz", gz});
    inputs.push_back({"empty.z80.bz2", Bytes{'B', 'Z', 'h', '9'}});
    inputs.push_back({"empty.zip", Bytes{'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0}});
    // DSK: 255 tracks of 255 sides; a plain track size of 0xFFFF; extended track sizes past the
    // end; sector lengths of 0xFFFF and 29 sectors listed; a format record whose reserved
    // tracks fill the disk, and one of 16K sectors and blocks.
    const Bytes disk = plus3Dsk(plus3Files(), true);
    Bytes d = disk;
    d[0x30] = d[0x31] = 255;
    inputs.push_back({"tracks.dsk", d});
    d = plus3Dsk(plus3Files(), false);
    put16At(d, 0x32, 0xFFFF);
    inputs.push_back({"size.dsk", d});
    d = disk;
    std::fill(d.begin() + 0x34, d.begin() + 0x34 + 12, 0xFF);
    inputs.push_back({"sizes.dsk", d});
    d = disk;
    d[256 + 0x15] = 29;
    for (size_t k = 0; k < 29; ++k) put16At(d, 256 + 0x18 + 8 * k + 6, 0xFFFF);
    inputs.push_back({"sectors.dsk", d});
    for (const auto& [at, value] : std::vector<std::pair<size_t, uint8_t>>{
             {5, 40}, {5, 255}, {4, 3}, {6, 7}, {7, 255}, {2, 255}, {1, 2}}) {
        d = disk;
        d[256 + 256 + at] = value;  // the format record, in track 0's first sector
        inputs.push_back({"format-record.dsk", d});
    }
    // MDR: a record of length 0xFFFF (its descriptor checksum made to agree) and one sector only.
    Bytes m = mdr(microdriveFiles(), 32);
    put16At(m, 15 + 2, 0xFFFF);
    m[15 + 14] = microdriveSum(m.data() + 15, 14);
    inputs.push_back({"length.mdr", m});
    inputs.push_back({"one.mdr", Bytes(m.begin(), m.begin() + 543)});
    // NEX: every screen flagged, the file its header alone; an SLT table of entries past the end
    // and one of 4 GiB; an RZX block of 4 GiB and a snapshot said to be 0 bytes.
    Bytes n = nex(0x1F, screen, screen);
    inputs.push_back({"header.nex", Bytes(n.begin(), n.begin() + 512)});
    Bytes t = slt(banksWith(screen, {}), screen, true, Bytes(100, 1));
    const size_t table = t.size() - z80Packed(screen).size() - z80Packed(Bytes(100, 1)).size() - 24;
    t[table + 4] = t[table + 5] = t[table + 6] = t[table + 7] = 0xFF;
    inputs.push_back({"huge.slt", t});
    t[table] = 1;
    inputs.push_back({"level.slt", t});
    Bytes r = rzx({{"z80", z80WithPackedPages(banksWith(screen, {}), false, 0)}});
    r[10 + 29 + 1] = r[10 + 29 + 2] = r[10 + 29 + 3] = r[10 + 29 + 4] = 0xFF;
    inputs.push_back({"block.rzx", r});
    r = rzx({{"z80", z80WithPackedPages(banksWith(screen, {}), false, 0)}});
    r[10 + 29 + 5 + 8] = r[10 + 29 + 5 + 9] = r[10 + 29 + 5 + 10] = r[10 + 29 + 5 + 11] = 0;
    inputs.push_back({"empty.rzx", r});
    return inputs;
}

TEST(ContainerBadInput, LengthsPastTheEndAndCataloguesOutsideTheDisk) {
    for (const Input& input : pastTheEnd()) expectSafe(input.name, input.bytes, input.name);
}

// Loops and jumps of TZX blocks: libspectrum reads the blocks in order and never plays them, so
// none may loop the reading.
TEST(ContainerBadInput, TzxBlockLoopsAndJumps) {
    if (!ZXCONV_HAVE_LIBSPECTRUM) GTEST_SKIP() << "built without libspectrum: no tape is followed";
    const Bytes data = tapCode("s", 16384, firstScreen());
    const std::vector<Bytes> around = {
        tzxLoopStart(0xFFFF),      // a loop that never ends
        tzxLoopEnd(),              // an end without a start
        tzxJump(0),                // a jump to itself
        tzxJump(-1) + tzxJump(1),  // two jumps to each other
        tzxLoopStart(2) + tzxLoopStart(2) + tzxJump(-2),
        Bytes{0x26, 2, 0, 0, 0, 0xFF, 0xFF},  // call sequence: itself, then back
        Bytes{0x27},                          // a return with no call
    };
    for (const Bytes& before : around) {
        for (const Bytes& after : around) {
            const Bytes tzx = tzxOf(data, before, after + tzxLoopEnd());
            std::vector<Picture> pictures;
            const Outcome outcome = openFile("loop.tzx", tzx, pictures);
            EXPECT_TRUE(outcome == Outcome::ok || outcome == Outcome::notRecognised ||
                        outcome == Outcome::noPicture);
        }
    }
}

// The bounds hold exactly: a compressed file that unpacks to 64 MiB is read on (a tape and zeros,
// named as a screen: no tape, then), one byte more is too large; a tape of 65536 blocks (a PZX file of 8 Mi pulse runs) is read, one more is not.
TEST(ContainerBadInput, BoundsHoldToTheByteAndTheBlock) {
    const Bytes tap = twoScreenTap();
    [[maybe_unused]] const uint64_t room = kMaxContainerBytes - tap.size();
    const auto pzxPulses = [](size_t runs) {
        Bytes b = {'P', 'Z', 'X', 'T', 2, 0, 0, 0, 1, 0, 'P', 'U', 'L', 'S'};
        put32(b, uint32_t(2 * runs));
        for (size_t i = 0; i < runs; ++i) put16(b, 1000);
        return b;
    };
    struct Bound {
        std::string name;
        Bytes within, past;
    };
    std::vector<Bound> bounds = {
        {"blocks.tap", tinyBlockTap(kMaxTapeBlocks), tinyBlockTap(kMaxTapeBlocks + 1)},
        {"blocks.tzx", tinyBlockTzx(kMaxTapeBlocks), tinyBlockTzx(kMaxTapeBlocks + 1)},
        {"pulses.pzx", pzxPulses(kMaxTapePulses), pzxPulses(kMaxTapePulses + 1)},
    };
#if ZXCONV_HAVE_LIBSPECTRUM
    bounds.push_back(
        {"zeros.scr.gz", deflated(tap, room, 15 + 16), deflated(tap, room + 1, 15 + 16)});
    bounds.push_back({"zeros.scr.bz2", bzip2Of(tap, room), bzip2Of(tap, room + 1)});
    bounds.push_back(
        {"zeros.zip", zipOf("zeros.scr", tap, room), zipOf("zeros.scr", tap, room + 1)});
#endif
    for (const Bound& bound : bounds) {
        SCOPED_TRACE(bound.name);
        std::vector<Picture> pictures;
        EXPECT_NE(openFile(bound.name, bound.within, pictures), Outcome::tooLargeUnpacked);
        EXPECT_EQ(openFile(bound.name, bound.past, pictures), Outcome::tooLargeUnpacked);
    }
}

// Through the executable: bad containers end with exit 0 or 1, and nothing written on failure; a
// picture of a block cut short is written, and said to be damaged.
TEST(ContainerBadInput, TheExecutableWritesNothingOnFailure) {
    test::TempDir dir;
    std::vector<Input> inputs = pastTheEnd();
    const Bytes tap = test::readBytes(kFixtures + "two.tap");
    inputs.push_back({"cut.tap", Bytes(tap.begin(), tap.begin() + 7000)});
    const Bytes scl = test::readBytes(kFixtures + "disk.scl");
    inputs.push_back({"cut.scl", Bytes(scl.begin(), scl.begin() + 100)});
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        test::writeBytes(dir / input.name, input.bytes);
        std::filesystem::remove(dir / "out.bmp");
        const test::RunResult run =
            test::runConverter({input.name, "out.bmp"}, dir.path().string());
        ASSERT_TRUE(run.status == 0 || run.status == 1) << run.output;
        EXPECT_EQ(std::filesystem::exists(dir / "out.bmp"), run.status == 0) << run.output;
        // A success says nothing, or what is wrong where its picture was found.
        const bool quiet = run.output.empty() || run.output.starts_with("Damaged picture in " + input.name + ": ");
        EXPECT_EQ(quiet, run.status == 0) << run.output;
        EXPECT_EQ(test::readBytes(dir / input.name), input.bytes);
    }
}

}  // namespace
}  // namespace zx
