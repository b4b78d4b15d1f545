// SPDX-License-Identifier: GPL-2.0-or-later
// GIF output, read back by a decoder of its own (below, not giflib's): the colours exactly, a
// global table of the smallest power of two, the two flash phases as two frames shown 320 ms
// each for ever, one frame where nothing flashes, and the refusal past 256 colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "helpers.h"
#include "support/packers.h"
#include "writers/writers.h"
#include "zxconv/zxconv.h"

namespace zx {
namespace {

using Bytes = std::vector<uint8_t>;

#if ZXCONV_HAVE_GIF

// ---- A GIF decoder: blocks, extensions, LZW -------------------------------------------------

struct GifFrame {
    uint32_t left = 0, top = 0, width = 0, height = 0;
    int delay = -1;     // hundredths of a second; -1 without a graphic control extension
    int disposal = -1;
    std::vector<uint32_t> canvas;  // the whole picture after this frame, top row first
};

struct DecodedGif {
    std::string error;  // empty when the file was read to its trailer
    std::string version;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> table;  // the global colour table, 0x00RRGGBB
    int loops = -1;               // the NETSCAPE2.0 loop count; -1 when absent
    std::vector<GifFrame> frames;
};

// The LZW code stream of one image: variable-width codes, least significant bit first, a clear
// code of 2^minimum, the end code after it, widths from minimum + 1 up to 12 bits.
bool unpackLzw(const Bytes& data, int minimum, size_t count, std::vector<uint8_t>& out) {
    const uint32_t clear = 1u << minimum, end = clear + 1;
    std::vector<Bytes> table;
    const auto reset = [&] {
        table.assign(clear + 2, {});
        for (uint32_t k = 0; k < clear; ++k) table[k] = {uint8_t(k)};
    };
    reset();
    int width = minimum + 1;
    size_t bit = 0;
    int previous = -1;
    while (bit + size_t(width) <= data.size() * 8) {
        uint32_t code = 0;
        for (int k = 0; k < width; ++k, ++bit) code |= uint32_t(data[bit / 8] >> (bit % 8) & 1) << k;
        if (code == clear) {
            reset();
            width = minimum + 1;
            previous = -1;
            continue;
        }
        if (code == end) return out.size() == count;
        Bytes entry;
        if (code < table.size() && !table[code].empty()) {
            entry = table[code];
            if (previous >= 0 && table.size() < 4096) {
                Bytes added = table[size_t(previous)];
                added.push_back(entry[0]);
                table.push_back(added);
            }
        } else if (code == table.size() && previous >= 0) {
            entry = table[size_t(previous)];
            entry.push_back(entry[0]);
            if (table.size() < 4096) table.push_back(entry);
        } else {
            return false;
        }
        out.insert(out.end(), entry.begin(), entry.end());
        if (table.size() == (1u << width) && width < 12) ++width;
        previous = int(code);
    }
    return false;  // no end code
}

DecodedGif decodeGif(const Bytes& file) {
    DecodedGif gif;
    size_t at = 0;
    const auto need = [&](size_t n) { return at + n <= file.size(); };
    const auto u16 = [&](size_t p) { return uint32_t(file[p] | file[p + 1] << 8); };
    const auto subBlocks = [&](Bytes& data) {
        while (need(1)) {
            const size_t length = file[at++];
            if (length == 0) return true;
            if (!need(length)) return false;
            data.insert(data.end(), file.begin() + long(at), file.begin() + long(at + length));
            at += length;
        }
        return false;
    };
    if (!need(13)) return gif.error = "short header", gif;
    gif.version = std::string(file.begin(), file.begin() + 6);
    gif.width = u16(6);
    gif.height = u16(8);
    const uint8_t flags = file[10];
    at = 13;
    if (flags & 0x80) {
        const size_t entries = size_t(2) << (flags & 7);
        if (!need(3 * entries)) return gif.error = "short table", gif;
        for (size_t k = 0; k < entries; ++k, at += 3) {
            gif.table.push_back(uint32_t(file[at]) << 16 | uint32_t(file[at + 1]) << 8 | file[at + 2]);
        }
    }
    std::vector<uint32_t> canvas(size_t(gif.width) * gif.height, 0);
    GifFrame pending;
    while (need(1)) {
        const uint8_t introducer = file[at++];
        if (introducer == 0x3B) return gif;
        if (introducer == 0x21) {
            if (!need(1)) break;
            const uint8_t label = file[at++];
            Bytes data;
            if (label == 0xFF) {
                // The application's name is the first sub-block, its data the following ones.
                if (!need(12) || file[at] != 11) return gif.error = "bad application block", gif;
                const std::string name(file.begin() + long(at + 1), file.begin() + long(at + 12));
                at += 12;
                if (!subBlocks(data)) return gif.error = "bad application data", gif;
                if (name == "NETSCAPE2.0" && data.size() == 3 && data[0] == 1) {
                    gif.loops = int(data[1] | data[2] << 8);
                }
            } else {
                if (!subBlocks(data)) return gif.error = "bad extension", gif;
                if (label == 0xF9) {
                    if (data.size() != 4) return gif.error = "bad graphic control", gif;
                    pending.disposal = data[0] >> 2 & 7;
                    pending.delay = int(data[1] | data[2] << 8);
                }
            }
            continue;
        }
        if (introducer != 0x2C || !need(10)) return gif.error = "bad block", gif;
        GifFrame frame = pending;
        pending = {};
        frame.left = u16(at);
        frame.top = u16(at + 2);
        frame.width = u16(at + 4);
        frame.height = u16(at + 6);
        if (file[at + 8] != 0) return gif.error = "local table or interlace", gif;
        if (frame.left + frame.width > gif.width || frame.top + frame.height > gif.height) {
            return gif.error = "frame outside the picture", gif;
        }
        const int minimum = file[at + 9];
        at += 10;
        Bytes data;
        if (!subBlocks(data)) return gif.error = "bad image data", gif;
        std::vector<uint8_t> numbers;
        if (!unpackLzw(data, minimum, size_t(frame.width) * frame.height, numbers)) {
            return gif.error = "bad LZW stream", gif;
        }
        for (uint32_t y = 0; y < frame.height; ++y) {
            for (uint32_t x = 0; x < frame.width; ++x) {
                const uint8_t n = numbers[size_t(y) * frame.width + x];
                if (n >= gif.table.size()) return gif.error = "number past the table", gif;
                canvas[size_t(frame.top + y) * gif.width + frame.left + x] = gif.table[n];
            }
        }
        frame.canvas = canvas;
        gif.frames.push_back(std::move(frame));
    }
    gif.error = "no trailer";
    return gif;
}

// ---- Pictures -------------------------------------------------------------------------------

using test::noise;

// A picture's pixels, top row first.
std::vector<uint32_t> topDown(const Image& image) {
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < image.height(); ++y) {
        pixels.insert(pixels.end(), image.row(y), image.row(y) + image.width());
    }
    return pixels;
}

Picture openOne(const std::string& name, const Bytes& bytes) {
    std::vector<Picture> pictures;
    EXPECT_EQ(openFile(name, bytes, pictures), Outcome::ok) << name;
    EXPECT_EQ(pictures.size(), 1u) << name;
    return pictures.empty() ? Picture() : std::move(pictures.front());
}

// What a GIF of a picture holds: the phase the operations select, then, when the picture
// flashes, the other phase.
struct Phases {
    std::vector<Image> frames;
    Bytes gif;
    Outcome outcome = Outcome::ok;
};

Phases gifOf(const Picture& picture, Operations operations) {
    Phases phases;
    const bool flashes = picture.flashes(operations);
    for (int k = 0; k < (flashes ? 2 : 1); ++k) {
        Image image;
        EXPECT_EQ(picture.draw(operations, image), Outcome::ok);
        phases.frames.push_back(std::move(image));
        operations.flash = !operations.flash;
    }
    std::vector<const Image*> frames;
    for (const Image& image : phases.frames) frames.push_back(&image);
    phases.outcome = encodeFrames(frames, phases.gif);
    return phases;
}

// Files of every kind that has flashing cells, each with some that flash.
struct FlashingFile {
    const char* name;
    Bytes bytes;
};

std::vector<FlashingFile> flashingFiles() {
    Bytes screen = noise(6912, 11);
    std::vector<test::BitSprite> sprites;
    for (int k = 0; k < 3; ++k) {
        const Bytes other = noise(6912, 20 + unsigned(k));
        sprites.push_back(test::spriteFromScreen(other.data(), 5 + k, 4 + k, true));
    }
    return {
        {"pic.scr", screen},
        {"pic.plc", test::packLcmp(screen.data())},
        {"pic.bit", test::makeBitFile(sprites)},
        {"pic.mc", noise(12288, 12)},
        {"pic.img", noise(13824, 13)},
        {"pic.mcx", noise(24576, 14)},
    };
}

// Every frame, decoded, is the picture drawn with the same operations in its phase; the first is
// the phase the operations ask for; each is shown 32 hundredths and left in place; the loop goes
// on for ever.
TEST(GifOutput, FlashingKindsGiveBothPhasesInTurn) {
    struct Case {
        Operations operations;
        uint32_t width, height;
    };
    const Case cases[] = {
        {{0, false, false, 100, false}, 256, 192},
        {{0, false, true, 100, false}, 256, 192},
        {{0, true, false, 100, false}, 256, 192},
        {{1, true, true, 100, false}, 256, 192},
        {{0, false, true, 200, false}, 512, 384},
        {{0, false, false, 33, false}, 84, 63},
    };
    for (const FlashingFile& file : flashingFiles()) {
        const Picture picture = openOne(file.name, file.bytes);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file.name) + " flash " + std::to_string(c.operations.flash) +
                         " inverse " + std::to_string(c.operations.inverse) + " scale " +
                         std::to_string(c.operations.scalePercent));
            ASSERT_TRUE(picture.flashes(c.operations));
            const Phases phases = gifOf(picture, c.operations);
            ASSERT_EQ(phases.outcome, Outcome::ok);
            const DecodedGif gif = decodeGif(phases.gif);
            ASSERT_EQ(gif.error, "");
            EXPECT_EQ(gif.version, "GIF89a");
            EXPECT_EQ(gif.width, c.width);
            EXPECT_EQ(gif.height, c.height);
            EXPECT_EQ(gif.loops, 0);  // for ever
            ASSERT_EQ(gif.frames.size(), 2u);
            for (size_t k = 0; k < 2; ++k) {
                EXPECT_EQ(gif.frames[k].delay, 32) << k;
                EXPECT_EQ(gif.frames[k].disposal, 1) << k;
                ASSERT_EQ(phases.frames[k].width(), c.width);
                EXPECT_TRUE(gif.frames[k].canvas == topDown(phases.frames[k])) << "frame " << k;
            }
            EXPECT_EQ(gif.frames[0].width * gif.frames[0].height, c.width * c.height);
            // The two phases differ, but in the first frame the phases are not the same picture.
            EXPECT_FALSE(gif.frames[0].canvas == gif.frames[1].canvas);
        }
    }
}

// The second frame covers just the rectangle of the cells that flash.
TEST(GifOutput, SecondFrameIsTheChangedRectangle) {
    Bytes screen(6912, 0);
    for (size_t i = 0; i < 6144; ++i) screen[i] = uint8_t(i * 37);
    for (size_t i = 6144; i < 6912; ++i) screen[i] = 0x38;  // black on white, still
    screen[6144 + 5 * 32 + 7] = 0x80 | 0x0A;                 // cell (7, 5) flashes
    screen[6144 + 9 * 32 + 12] = 0x80 | 0x11;                // cell (12, 9) flashes
    const Picture picture = openOne("pic.scr", screen);
    const Phases phases = gifOf(picture, {});
    ASSERT_EQ(phases.outcome, Outcome::ok);
    const DecodedGif gif = decodeGif(phases.gif);
    ASSERT_EQ(gif.error, "");
    ASSERT_EQ(gif.frames.size(), 2u);
    const GifFrame& second = gif.frames[1];
    EXPECT_EQ(second.left, 7u * 8);
    EXPECT_EQ(second.top, 5u * 8);
    EXPECT_EQ(second.width, 6u * 8);
    EXPECT_EQ(second.height, 5u * 8);
    EXPECT_TRUE(second.canvas == topDown(phases.frames[1]));
}

// A picture whose phases are the same is one frame, without timing or looping.
TEST(GifOutput, NothingFlashingIsOneFrame) {
    Bytes still = noise(6912, 5);
    for (size_t i = 6144; i < 6912; ++i) still[i] &= 0x7F;
    Bytes flashingButEqual(6912, 0);  // flashing cells whose ink and paper are the same
    for (size_t i = 6144; i < 6912; ++i) flashingButEqual[i] = 0x80 | 0x09 * uint8_t(i % 8);
    const std::pair<const char*, Bytes> files[] = {
        {"still.scr", still},
        {"equal.scr", flashingButEqual},
        {"tricolor.scr", noise(18432, 6)},
        {"font.fnt", noise(768, 7)},
        {"bitmap.scr", noise(6144, 8)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const Picture picture = openOne(name, bytes);
        for (const bool flash : {false, true}) {
            Operations operations;
            operations.flash = flash;
            const Phases phases = gifOf(picture, operations);
            ASSERT_EQ(phases.outcome, Outcome::ok);
            const DecodedGif gif = decodeGif(phases.gif);
            ASSERT_EQ(gif.error, "");
            ASSERT_EQ(gif.frames.size(), 1u);
            EXPECT_EQ(gif.loops, -1);
            EXPECT_EQ(gif.frames[0].delay, -1);
            EXPECT_TRUE(gif.frames[0].canvas == topDown(phases.frames[0]));
        }
    }
}

// A picture of n colours, each pixel its own pattern of them: the global table is the colours in
// order of first appearance, padded with black to the smallest power of two (2 at least).
TEST(GifOutput, ColourTableIsTheSmallestPowerOfTwo) {
    const std::pair<uint32_t, size_t> cases[] = {{1, 2},  {2, 2},   {3, 4},   {4, 4},  {5, 8},
                                                 {16, 16}, {17, 32}, {129, 256}, {256, 256}};
    for (const auto& [count, tableSize] : cases) {
        SCOPED_TRACE(count);
        const uint32_t width = 37, height = 11;
        std::vector<uint32_t> pixels(width * height);
        for (size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = (uint32_t(i * 7 % count) * 0x010203u + 0x405060u) & 0xFFFFFFu;
        }
        const ImageView view{width, height, pixels.data()};
        Bytes file;
        ASSERT_EQ(encodeGif(std::span(&view, 1), file), Outcome::ok);
        const DecodedGif gif = decodeGif(file);
        ASSERT_EQ(gif.error, "");
        ASSERT_EQ(gif.table.size(), tableSize);
        std::vector<uint32_t> firstSeen;
        for (uint32_t y = 0; y < height; ++y) {
            for (const uint32_t* p = view.row(y); p != view.row(y) + width; ++p) {
                if (std::find(firstSeen.begin(), firstSeen.end(), *p) == firstSeen.end()) {
                    firstSeen.push_back(*p);
                }
            }
        }
        firstSeen.resize(tableSize, 0);
        EXPECT_TRUE(gif.table == firstSeen);
        ASSERT_EQ(gif.frames.size(), 1u);
        std::vector<uint32_t> expected;
        for (uint32_t y = 0; y < height; ++y) expected.insert(expected.end(), view.row(y), view.row(y) + width);
        EXPECT_TRUE(gif.frames[0].canvas == expected);
    }
}

// Past 256 colours, in any frame, nothing is written.
TEST(GifOutput, MoreThan256ColoursIsRefused) {
    std::vector<uint32_t> many(257);
    for (uint32_t k = 0; k < 257; ++k) many[k] = k << 8 | (k & 1) << 23;
    std::vector<uint32_t> two(257, 0x123456);
    two[0] = 0;
    const ImageView manyView{257, 1, many.data()}, twoView{257, 1, two.data()};
    Bytes file = {1, 2, 3};
    EXPECT_EQ(encodeGif(std::span(&manyView, 1), file), Outcome::tooManyColours);
    const ImageView frames[] = {twoView, manyView};
    EXPECT_EQ(encodeGif(frames, file), Outcome::tooManyColours);
    EXPECT_EQ(file, Bytes({1, 2, 3}));

    // A bilinear rescale of a colourful picture: a gigascreen at 33 %.
    const Picture picture = openOne("pic.img", noise(13824, 3));
    Operations operations;
    operations.scalePercent = 33;
    operations.bilinear = true;
    const Phases phases = gifOf(picture, operations);
    EXPECT_EQ(phases.outcome, Outcome::tooManyColours);
    EXPECT_TRUE(phases.gif.empty());
}

#else

TEST(GifOutput, WithoutGiflibNothingIsWritten) {
    uint32_t pixel = 0;
    const ImageView view{1, 1, &pixel};
    Bytes file;
    EXPECT_EQ(encodeGif(std::span(&view, 1), file), Outcome::cannotCreate);
    EXPECT_TRUE(file.empty());
}

#endif

}  // namespace
}  // namespace zx
