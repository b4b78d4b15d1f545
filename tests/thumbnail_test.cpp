// SPDX-License-Identifier: GPL-2.0-or-later
// --thumbnail=SIZE, as the file manager's thumbnailer runs it (`zxconv --thumbnail=%s %i %o`):
// the first picture, nearest-scaled to the largest size that fits SIZE × SIZE (a whole number of
// times when the picture is no larger, a percentage when it is), written as a PNG whatever the
// output is named and over whatever file is there.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/files.h"
#include "app/formats.h"
#include "app/run.h"
#include "helpers.h"
#include "samples/testcard.h"

namespace zx {
namespace {

using test::Bytes;

int convert(MemoryFiles& files, const std::vector<std::string>& words,
            std::string* printed = nullptr) {
    std::vector<std::string> line = {"zxconv"};
    line.insert(line.end(), words.begin(), words.end());
    std::ostringstream out;
    const int status = run(line, files, out);
    if (printed) *printed = out.str();
    return status;
}

MemoryFiles withTestCard() {
    MemoryFiles files;
    const auto card = makeTestCard();
    files.files["card.scr"] = Bytes(card.begin(), card.end());
    return files;
}

uint32_t big32(const Bytes& b, size_t at) {
    return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 |
           b.at(at + 3);
}

#if ZXCONV_HAVE_PNG

// The size asked, the picture's size, and the -s scale whose PNG the thumbnail is byte for byte.
TEST(Thumbnail, FitsTheSizeAskedAtTheLargestScaleThatDoes) {
    struct Case {
        int size;
        uint32_t width, height;
        int percent;
    };
    const Case cases[] = {
        {8, 7, 5, 3},        {100, 99, 74, 39},   {128, 128, 96, 50},   {255, 253, 190, 99},
        {256, 256, 192, 100}, {511, 256, 192, 100}, {512, 512, 384, 200}, {1000, 768, 576, 300},
        {4096, 4096, 3072, 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        MemoryFiles files = withTestCard();
        ASSERT_EQ(convert(files, {"--thumbnail=" + std::to_string(c.size), "card.scr", "thumb"}), 0);
        const Bytes& png = files.files["thumb"];
        ASSERT_GE(png.size(), 24u);
        ASSERT_EQ(Bytes(png.begin() + 12, png.begin() + 16), Bytes({'I', 'H', 'D', 'R'}));
        EXPECT_EQ(big32(png, 16), c.width);
        EXPECT_EQ(big32(png, 20), c.height);
        ASSERT_EQ(convert(files, {"-s" + std::to_string(c.percent), "card.scr", "scaled.png"}), 0);
        EXPECT_EQ(png, files.files["scaled.png"]);
    }
}

// A thumbnailer names a scratch file of its own: it is replaced, and its ending does not matter;
// a drawing option still applies; of a tape, the first picture is drawn, or the one --picture
// names.
TEST(Thumbnail, WritesAPngOverTheNamedFileWithTheOptionsGiven) {
    MemoryFiles files = withTestCard();
    files.files["scratch.bmp"] = Bytes{1, 2, 3};
    ASSERT_EQ(convert(files, {"--thumbnail=128", "-i", "card.scr", "scratch.bmp"}), 0);
    ASSERT_EQ(convert(files, {"-is50", "card.scr", "inverse.png"}), 0);
    EXPECT_EQ(files.files["scratch.bmp"], files.files["inverse.png"]);

    if (!readsTapes()) return;
    files.files["pic.tap"] =
        test::readBytes(std::string(ZXCONV_SAMPLES) + "/../tests/fixtures/containers/two.tap");
    ASSERT_FALSE(files.files["pic.tap"].empty());
    ASSERT_EQ(convert(files, {"--thumbnail=128", "pic.tap", "tape.png"}), 0);
    ASSERT_EQ(convert(files, {"--picture=1", "-s50", "pic.tap", "first.png"}), 0);
    EXPECT_EQ(files.files["tape.png"], files.files["first.png"]);
    ASSERT_EQ(convert(files, {"--picture=2", "-s50", "pic.tap", "second.png"}), 0);
    EXPECT_NE(files.files["tape.png"], files.files["second.png"]);
    ASSERT_EQ(convert(files, {"--thumbnail=128", "--picture=2", "pic.tap", "tape2.png"}), 0);
    EXPECT_EQ(files.files["tape2.png"], files.files["second.png"]);
    EXPECT_EQ(convert(files, {"--thumbnail=128", "--picture=4", "pic.tap", "tape4.png"}), 1);
    EXPECT_EQ(files.files.count("tape4.png"), 0u);
}

#endif

TEST(Thumbnail, WrongSizesAndInputsFail) {
    for (const char* value : {"0", "7", "4097", "-5", "12x", "", "99999999999"}) {
        SCOPED_TRACE(value);
        MemoryFiles files = withTestCard();
        std::string printed;
        EXPECT_EQ(convert(files, {std::string("--thumbnail=") + value, "card.scr", "t.png"}, &printed), 2);
        EXPECT_NE(printed.find("--thumbnail"), std::string::npos) << printed;
        EXPECT_EQ(files.files.count("t.png"), 0u);
    }
    {  // one input into one output: not a batch
        MemoryFiles files = withTestCard();
        files.files["b.scr"] = files.files["card.scr"];
        std::string printed;
        EXPECT_EQ(convert(files, {"--thumbnail=128", "card.scr", "b.scr", "c.png"}, &printed), 2);
        EXPECT_EQ(printed, "Wrong value in --thumbnail=128\nTry 'zxconv --help'\n");
        EXPECT_EQ(convert(files, {"--thumbnail=128", "--out-dir=out", "card.scr"}), 2);
        EXPECT_EQ(files.files.size(), 2u);
    }
    MemoryFiles files;
    files.files["notes.txt"] = Bytes(100, 'x');
    EXPECT_EQ(convert(files, {"--thumbnail=128", "notes.txt", "t.png"}), 1);
    EXPECT_EQ(convert(files, {"--thumbnail=128", "missing.scr", "t.png"}), 1);
    EXPECT_EQ(files.files.count("t.png"), 0u);
}

}  // namespace
}  // namespace zx
