// SPDX-License-Identifier: GPL-2.0-or-later
// The SZX reader of containers/libspectrum/szx.cpp against libspectrum's: whatever file it
// answers for, it answers as libspectrum does (the same outcome, the same screens, names,
// borders), on the fixtures, the seeds, each of them cut short at every length and damaged byte
// by byte, every machine byte, and chunks made to be refused; and it leaves to libspectrum the
// files whose answer it cannot know.
#include <gtest/gtest.h>

#include <set>

#include "containers/container.h"
#include "helpers.h"
#include "support/container_seeds.h"

#if ZXCONV_HAVE_LIBSPECTRUM
#include "containers/libspectrum/libspectrum.h"
#include "containers/libspectrum/szx.h"
#endif

namespace zx {
namespace {

#if ZXCONV_HAVE_LIBSPECTRUM && ZXCONV_HAVE_PNG

using test::Bytes;
using namespace containerseeds;
using namespace std::string_view_literals;

const std::string kFixtures = std::string(ZXCONV_SAMPLES) + "/../tests/fixtures/containers/";

Bytes fixture(const std::string& name) {
    Bytes b = test::readBytes(kFixtures + name);
    EXPECT_FALSE(b.empty()) << "missing fixture " << name;
    return b;
}

// The SZX files with packed pages (Fuse's snapconv) and with pages stored whole (the seeds).
std::vector<std::pair<std::string, Bytes>> szxFiles() {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const char* name : {"s48.szx", "normal.szx", "shadow.szx"}) {
        files.emplace_back(name, fixture(name));
    }
    for (const ContainerSeed& seed : containerSeeds()) {
        if (seed.name.ends_with(".szx")) files.emplace_back(seed.name, seed.content);
    }
    return files;
}

// The size of the chunk whose header is at `at`.
size_t chunkSize(const Bytes& file, size_t at) {
    return file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | size_t(file[at + 7]) << 24;
}

// The offset of each chunk's header, in order.
std::vector<size_t> chunkStarts(const Bytes& file) {
    std::vector<size_t> starts;
    for (size_t at = 8; at + 8 <= file.size(); at += 8 + chunkSize(file, at)) {
        starts.push_back(at);
    }
    return starts;
}

// The chunk at `at` (its header and data), taken out of `file`.
Bytes chunkAt(const Bytes& file, size_t at) {
    return Bytes(file.begin() + long(at), file.begin() + long(at + 8 + chunkSize(file, at)));
}

// Whether a RAM page is given twice in the chunks that chain from the start: the snapshot row's
// check refuses such a file before either reader sees it (libspectrum keeps the last copy and
// loses the memory of the first).
bool pageGivenTwice(const Bytes& file) {
    std::set<uint8_t> pages;
    for (const size_t at : chunkStarts(file)) {
        const bool ramp = std::equal(file.begin() + long(at), file.begin() + long(at) + 4, "RAMP");
        if (ramp && at + 11 <= file.size() && !pages.insert(file[at + 10]).second) return true;
    }
    return false;
}

Bytes withByte(Bytes file, size_t at, uint8_t value) {
    file[at] = value;
    return file;
}

// Whether szxScreens answered; where it did, the answer is libspectrum's.
bool answersAsLibspectrum(const Bytes& file) {
    if (pageGivenTwice(file)) return false;
    std::vector<ContainedFile> mine;
    const std::optional<Opened> answer = szxScreens(file, mine);
    if (!answer) {
        EXPECT_TRUE(mine.empty());
        return false;
    }
    std::vector<ContainedFile> theirs;
    EXPECT_EQ(*answer, readSnapshotThroughLibspectrum(file, SnapshotFormat::szx, "x.szx", theirs));
    EXPECT_EQ(mine.size(), theirs.size());
    for (size_t i = 0; i < std::min(mine.size(), theirs.size()); ++i) {
        EXPECT_EQ(mine[i].where, theirs[i].where);
        EXPECT_EQ(mine[i].extension, theirs[i].extension);
        EXPECT_EQ(mine[i].bytes, theirs[i].bytes);
        EXPECT_EQ(mine[i].length, theirs[i].length);
        EXPECT_EQ(mine[i].border, theirs[i].border);
        EXPECT_EQ(mine[i].damaged, theirs[i].damaged);
    }
    return true;
}

Bytes withChunk(const Bytes& file, std::string_view id, const Bytes& data) {
    Bytes b = file;
    szxChunk(b, id, data);
    return b;
}

TEST(SzxReader, AnswersTheFilesAsLibspectrumDoes) {
    if (!libspectrum()) GTEST_SKIP() << "libspectrum cannot be loaded";
    for (const auto& [name, file] : szxFiles()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(answersAsLibspectrum(file));  // none of them is left to libspectrum
    }
    // A 128K file with packed pages, the shown bank each way and a border in each colour.
    const Bytes normal = fixture("normal.szx");
    for (const size_t at : chunkStarts(normal)) {
        if (!std::equal(normal.begin() + long(at), normal.begin() + long(at) + 4, "SPCR")) continue;
        for (int border = 0; border < 8; ++border) {
            for (const uint8_t port : {0x10, 0x18}) {
                Bytes b = normal;
                b[at + 8] = uint8_t(border | 0xF8);
                b[at + 9] = port;
                SCOPED_TRACE(testing::Message() << "border " << border << " port " << int(port));
                EXPECT_TRUE(answersAsLibspectrum(b));
            }
        }
    }
}

TEST(SzxReader, EveryMachineByte) {
    if (!libspectrum()) GTEST_SKIP() << "libspectrum cannot be loaded";
    // The 48K and 128K files, and the 48K one with hi-colour set (shown only where the machine
    // has the Timex video modes: TC2048, TC2068, TS2068, SE).
    const Bytes hiColour = withChunk(fixture("s48.szx"), "SCLD", Bytes{0, 2});
    int answered = 0;
    for (const Bytes& file : {fixture("s48.szx"), fixture("shadow.szx"), hiColour}) {
        for (int machine = 0; machine < 256; ++machine) {
            SCOPED_TRACE(machine);
            answered += answersAsLibspectrum(withByte(file, 6, uint8_t(machine)));
        }
    }
    EXPECT_EQ(answered, 3 * 17);  // the 17 machines libspectrum knows, each file
}

TEST(SzxReader, DamagedFilesAnsweredAsLibspectrumOrLeftToIt) {
    if (!libspectrum()) GTEST_SKIP() << "libspectrum cannot be loaded";
    int answered = 0, left = 0;
    for (const char* name : {"normal.szx", "shadow.szx", "s48.szx"}) {
        const Bytes file = fixture(name);
        for (size_t length = 0; length < file.size(); ++length) {
            SCOPED_TRACE(testing::Message() << name << " cut to " << length);
            (answersAsLibspectrum(Bytes(file.begin(), file.begin() + long(length))) ? answered
                                                                                    : left)++;
        }
        for (size_t at = 0; at < file.size(); ++at) {
            for (const uint8_t flip : {0x01, 0x80, 0xFF}) {
                Bytes b = file;
                b[at] ^= flip;
                SCOPED_TRACE(testing::Message() << name << " byte " << at << " ^ " << int(flip));
                (answersAsLibspectrum(b) ? answered : left)++;
            }
        }
    }
    // Both ways were taken: most damage to a packed page is left to libspectrum, most damage to
    // the registers is answered here.
    EXPECT_GT(answered, 1000);
    EXPECT_GT(left, 1000);
}

TEST(SzxReader, LeavesToLibspectrumWhatItDoesNotFollow) {
    if (!libspectrum()) GTEST_SKIP() << "libspectrum cannot be loaded";
    const Bytes normal = fixture("normal.szx");
    const Bytes s48 = fixture("s48.szx");
    const std::vector<size_t> starts = chunkStarts(normal);
    size_t packedBank5 = 0;
    for (const size_t at : starts) {
        if (std::equal(normal.begin() + long(at), normal.begin() + long(at) + 4, "RAMP") &&
            normal[at + 10] == 5) {
            packedBank5 = at;
        }
    }
    ASSERT_NE(packedBank5, 0u);
    const Bytes bank5Chunk = chunkAt(normal, packedBank5);
    // Bank 5's packed page under another page number, past the 64 libspectrum keeps.
    Bytes page64(bank5Chunk.begin() + 8, bank5Chunk.end());
    page64[2] = 64;
    // A page stored whole in a chunk longer than it (libspectrum reads the next chunk inside it).
    Bytes longPage{0, 0, 3};
    longPage.resize(3 + 16384 + 4, 0);
    // A packed page of fewer than 16384 bytes: a last stored deflate block of 4 zeroes.
    Bytes shortPage{1, 0, 3};                                      // packed, page 3
    append(shortPage, Bytes{0x78, 0x01});                          // zlib header
    append(shortPage, Bytes{0x01, 0x04, 0x00, 0xFB, 0xFF});        // stored, 4 bytes (and ~4)
    append(shortPage, Bytes{0, 0, 0, 0, 0x00, 0x04, 0x00, 0x01});  // the bytes, Adler-32
    // Bank 5's chunk made 4 bytes shorter, its stream's Adler-32 sum then read as the id of an
    // empty chunk after it: the stream ends past its chunk.
    Bytes pastItsChunk(normal.begin(), normal.begin() + long(packedBank5 + bank5Chunk.size()));
    pastItsChunk[packedBank5 + 4] = uint8_t(pastItsChunk[packedBank5 + 4] - 4);
    pastItsChunk.insert(pastItsChunk.end(), 4, 0);
    pastItsChunk.insert(pastItsChunk.end(), normal.begin() + long(packedBank5 + bank5Chunk.size()),
                        normal.end());
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"a ROM chunk", withChunk(normal, "ROM\0"sv, Bytes{0, 0, 0, 0, 0, 0})},
        {"a palette chunk", withChunk(normal, "PLTT", Bytes(66, 0))},
        {"a page numbered 64", withChunk(normal, "RAMP", page64)},
        {"a page in a longer chunk", withChunk(s48, "RAMP", longPage)},
        {"a packed page too short", withChunk(s48, "RAMP", shortPage)},
        {"a packed page whose stream ends past its chunk", pastItsChunk},
        {"registers of 9 bytes", withChunk(normal, "SPCR", Bytes(9, 0))},
        {"a creator chunk of 35 bytes", withChunk(normal, "CRTR", Bytes(35, 0))},
        {"a keyboard chunk of 4 bytes in a version 1.5 file",
         withChunk(normal, "KEYB", Bytes(4, 0))},
        {"an unknown machine", withByte(normal, 6, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ContainedFile> files;
        EXPECT_FALSE(szxScreens(c.file, files).has_value());
        EXPECT_TRUE(files.empty());
    }
    // What libspectrum passes over is passed over here too, and answered.
    for (const std::string_view id : {"ZZZZ"sv, "TAPE"sv, "GS\0\0"sv}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(answersAsLibspectrum(withChunk(normal, id, Bytes(5, 0x55))));
    }
}

#endif

}  // namespace
}  // namespace zx
