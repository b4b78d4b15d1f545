// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "app/load.h"
#include "containers/hobeta.h"
#include "kinds/registry.h"
#include "support/input.h"
#include "image/screen.h"
#include "kinds/standard_screen.h"
#include "packed/lcmp_screen.h"
#include "support/packers.h"
#include "samples/testcard.h"

namespace zx {
namespace {

using namespace cli;

using test::BitWriter;
using test::LcmpPackOptions;
using test::LcmpPackStats;
using test::packLcmp;
using test::putNumberCode;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t P = 0x11, Q = 0x22, R = 0x33;

// The 49152-byte input buffer the driver hands the kind, `file` at its beginning.
Bytes inputBuffer(const Bytes& file) {
    Bytes buffer(kInputBufferSize, 0);
    std::copy(file.begin(), file.begin() + std::min(file.size(), buffer.size()), buffer.begin());
    return buffer;
}

// The LCMP form with byte 7 = 0: parameter byte at offset 8, stream from offset 9.
Bytes lcmpFile(uint8_t parameter, const Bytes& stream) {
    Bytes file(9 + stream.size(), 0);
    std::copy_n("LCMP", 4, file.begin());
    file[8] = parameter;
    std::copy(stream.begin(), stream.end(), file.begin() + 9);
    return file;
}

std::unique_ptr<ScreenImage> unpacked(const Bytes& buffer) {
    std::unique_ptr<ScreenImage> image = build<LcmpScreen>(test::inputOf(buffer));
    EXPECT_NE(image, nullptr);
    return image;
}

// The unpacked screen holds `written` (screen offset, byte) and otherwise its initial content:
// the input's own bitmap bytes and attributes 0x47. And it is what is drawn.
void expectScreen(const ScreenImage& image, const Bytes& buffer,
                  const std::vector<std::pair<size_t, uint8_t>>& written, const char* what) {
    std::vector<int> expected(kScreenBytes);
    for (size_t i = 0; i < kScreenBytes; ++i) expected[i] = i < kBitmapBytes ? buffer[i] : 0x47;
    for (const auto& [offset, value] : written) expected[offset] = value;
    for (size_t i = 0; i < kScreenBytes; ++i)
        ASSERT_EQ(image.source[i], expected[i]) << what << " @" << i;
    const Bytes screen(image.source.get(), image.source.get() + kScreenBytes);
    const auto plain = build<StandardScreen>(test::inputOf(inputBuffer(screen)));
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::memcmp(image.pixels.get(), plain->pixels.get(), kImageBytes), 0) << what;
}

// Screen offset of the byte at packed index i of a full screen (start 0x4000).
size_t packedToOffset(size_t i) {
    if (i >= 6144) return i;
    const size_t t = i / 2048, k = i % 2048 / 64, r = i % 64 / 8, p = i % 8;
    return t * 2048 + p * 256 + r * 32 + k;
}

TEST(Lcmp, PackedAddressTranslation) {
    struct Case {
        uint16_t packed;
        uint8_t limit, shift;
        int offset;
    };
    // clang-format off
    const Case cases[] = {
        {0x4000, 0x58, 0x00, 0},    {0x4001, 0x58, 0x00, 256},  // pixel line 1
        {0x4040, 0x58, 0x00, 1},    {0x4008, 0x58, 0x00, 32},   // column 1; character row 1
        {0x4100, 0x58, 0x00, 4},    {0x47FF, 0x58, 0x00, 2047},
        {0x4800, 0x58, 0x00, 2048}, {0x57FF, 0x58, 0x00, 6143},  // middle third; last byte
        {0x5800, 0x58, 0x00, 6144}, {0x5AFF, 0x58, 0x00, 6911},  // attributes are not reordered
        {0x5000, 0x50, 0x08, 6144}, {0x5800, 0x58, 0x01, 6400},  // moved by the shift
        {0x4800, 0x48, 0x10, 6144},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(int(spectrumAddress(c.packed, c.limit, c.shift)) - 0x4000, c.offset)
            << std::hex << c.packed;
    }
    // Every bitmap byte: third t, column k, character row r, pixel line p.
    for (int t = 0; t < 3; ++t) {
        for (int k = 0; k < 32; ++k) {
            for (int r = 0; r < 8; ++r) {
                for (int p = 0; p < 8; ++p) {
                    const uint16_t packed = uint16_t(0x4000 + t * 2048 + k * 64 + r * 8 + p);
                    ASSERT_EQ(spectrumAddress(packed, 0x58, 0),
                              0x4000 + t * 2048 + p * 256 + r * 32 + k);
                }
            }
        }
    }
}

TEST(Lcmp, ParametersOfBothForms) {
    struct Case {
        const char* what;
        Bytes header;
        LcmpParameters expected;
    };
    Bytes selfUnpacking(200, 0);
    selfUnpacking[2] = 0x48;
    selfUnpacking[96] = 0x50;
    selfUnpacking[145] = 0x09;
    Bytes farParameter = {'L', 'C', 'M', 'P', 0, 0, 0, 5, 0, 0, 0, 0, 0, 0x02};
    // clang-format off
    const Case cases[] = {
        {"c = 0", lcmpFile(0x00, {}), {0x4000, 0x58, 0x00, 9}},
        {"c = 1", lcmpFile(0x01, {}), {0x4800, 0x58, 0x01, 9}},
        {"c = 2", lcmpFile(0x02, {}), {0x5000, 0x58, 0x02, 9}},
        {"c = 8", lcmpFile(0x08, {}), {0x4000, 0x50, 0x08, 9}},
        {"c = 9", lcmpFile(0x09, {}), {0x4800, 0x50, 0x09, 9}},
        {"c = 0x10", lcmpFile(0x10, {}), {0x4000, 0x48, 0x10, 9}},
        {"byte 7 = 5", farParameter, {0x5000, 0x58, 0x02, 14}},
        // 0xF8 + 8 wraps to byte 0: c is the "L" (0x4C) and the stream begins at byte 1.
        {"byte 7 = 0xF8", {'L', 'C', 'M', 'P', 0, 0, 0, 0xF8}, {0x4000, 0x14, 0x4C, 1}},
        {"self-unpacking", selfUnpacking, {0x4800, 0x50, 0x09, 154}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Bytes buffer = inputBuffer(c.header);
        const LcmpParameters p = lcmpParameters(buffer.data(), buffer.size());
        EXPECT_EQ(p.start, c.expected.start) << c.what;
        EXPECT_EQ(p.bitmapLimit, c.expected.bitmapLimit) << c.what;
        EXPECT_EQ(p.attributeShift, c.expected.attributeShift) << c.what;
        EXPECT_EQ(p.stream, c.expected.stream) << c.what;
    }
}

TEST(Lcmp, HandMadeStreams) {
    struct Case {
        const char* what;
        uint8_t parameter;
        Bytes stream;
        std::vector<std::pair<size_t, uint8_t>> written;  // screen offset, byte
    };
    // clang-format off
    const Case cases[] = {
        {"P, Q, R and a backward copy of 3", 0x00, {P, 0xCF, Q, R, 0xFF, 0x04, 0x00},
         {{0, P}, {256, Q}, {512, R}, {768, R}, {1024, Q}, {1280, P}}},
        {"the same in the middle third", 0x01, {P, 0xCF, Q, R, 0xFF, 0x04, 0x00},
         {{2048, P}, {2304, Q}, {2560, R}, {2816, R}, {3072, Q}, {3328, P}}},
        {"a forward run of 4 at offset -1", 0x00, {P, 0x18, 0xFF, 0x10, 0x00},
         {{0, P}, {256, P}, {512, P}, {768, P}, {1024, P}}},
        {"the first literal has no flag bit", 0x00, {P, 0x04, 0x00}, {{0, P}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Bytes buffer = inputBuffer(lcmpFile(c.parameter, c.stream));
        const auto image = unpacked(buffer);
        ASSERT_TRUE(image) << c.what;
        expectScreen(*image, buffer, c.written, c.what);
    }
}

// A stream of a full screen from 0x4000: 1000 bytes P, one copy under test, the literal Q, the
// end code. Returns where Q landed in packed order minus 1000: the number of bytes copied.
TEST(Lcmp, CopyLengthsByCountCodeAndOffset) {
    struct Case {
        uint8_t countCode;
        int countByte;  // for count code F9
        int offset;
        int copied;
    };
    // clang-format off
    const Case cases[] = {
        {0xFF, -1, -1, 2},    {0xFF, -1, -769, 3},  {0xFE, -1, -1, 3},   {0xFD, -1, -768, 4},
        {0xFA, -1, -1, 7},    {0xFA, -1, -1000, 8}, {0xF8, -1, -1, 8},   {0xF8, -1, -900, 9},
        {0xE9, -1, -256, 23}, {0xE9, -1, -769, 24}, {0xF9, 1, -1, 256},  {0xF9, 1, -1000, 1},
        {0xF9, 2, -1, 255},   {0xF9, 2, -1000, 256}, {0xF9, 255, -768, 2}, {0xF9, 255, -769, 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        BitWriter w;
        w.byte(P);
        for (int run : {256, 256, 256, 231}) {  // 999 more bytes P: near copies at offset -1
            w.bit(0);
            putNumberCode(w, 0xF9);
            w.byte(uint8_t(257 - run));
            putNumberCode(w, 0xFF);
            w.bit(0);
            w.byte(0xFF);
        }
        w.bit(0);
        putNumberCode(w, c.countCode);
        if (c.countCode == 0xF9) w.byte(uint8_t(c.countByte));
        const unsigned offset = unsigned(65536 + c.offset);
        putNumberCode(w, uint8_t(offset >> 8));
        w.bit(0);
        w.byte(uint8_t(offset));
        w.bit(1);
        w.byte(Q);
        w.bit(0);
        putNumberCode(w, 0xF9);
        w.byte(0);

        const auto image = unpacked(inputBuffer(lcmpFile(0x00, w.out)));
        ASSERT_TRUE(image);
        const uint8_t* screen = image->source.get();
        for (int i = 0; i < 1000 + c.copied; ++i)
            ASSERT_EQ(screen[packedToOffset(size_t(i))], P) << i;
        EXPECT_EQ(screen[packedToOffset(size_t(1000 + c.copied))], Q)
            << "count code " << std::hex << int(c.countCode) << " byte " << c.countByte << std::dec
            << " offset " << c.offset;
    }
}

TEST(Lcmp, FullScreenEndsByItself) {
    // 1 literal and 27 runs of 256: the last run is cut at the 6912th byte, and the literals
    // after it are never written anywhere.
    BitWriter w;
    w.byte(P);
    for (int i = 0; i < 27; ++i) {
        w.bit(0);
        putNumberCode(w, 0xF9);
        w.byte(1);
        putNumberCode(w, 0xFF);
        w.bit(0);
        w.byte(0xFF);
    }
    for (int i = 0; i < 16; ++i) {
        w.bit(1);
        w.byte(Q);
    }
    const auto image = unpacked(inputBuffer(lcmpFile(0x00, w.out)));
    ASSERT_TRUE(image);
    for (size_t i = 0; i < kScreenBytes; ++i) ASSERT_EQ(image->source[i], P) << i;

    // A packed test card without the end code, followed by bytes that would be literals.
    const auto card = makeTestCard();
    LcmpPackOptions options;
    options.endCode = false;
    Bytes file = packLcmp(card.data(), options);
    file.insert(file.end(), 64, 0xFF);
    const auto cardImage = unpacked(inputBuffer(file));
    ASSERT_TRUE(cardImage);
    EXPECT_EQ(std::memcmp(cardImage->source.get(), card.data(), kScreenBytes), 0);
}

TEST(Lcmp, BackReferenceOutsideTheScreenEndsTheUnpacking) {
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::pair<size_t, uint8_t>> written;
    };
    // First literal P, a copy, then a literal Q that must not be written.
    const auto stream = [](unsigned countCode, int countByte, unsigned offset, bool backwards) {
        BitWriter w;
        w.byte(P);
        w.bit(0);
        putNumberCode(w, uint8_t(countCode));
        if (countByte >= 0) w.byte(uint8_t(countByte));
        putNumberCode(w, uint8_t(offset >> 8));
        w.bit(backwards);
        w.byte(uint8_t(offset));
        w.bit(1);
        w.byte(Q);
        w.bit(0);
        putNumberCode(w, 0xF9);
        w.byte(0);
        return w.out;
    };
    // Self-unpacking form, every address moved up by 0x60: destination 0x0000 is 0x6000, written
    // at screen offset 0 (address mod 8192); the copy's source 0x0000 is then read at 0x6000 -
    // 0x4000, 8192 bytes into a screen of 6912.
    Bytes above(154, 0);
    above[2] = 0x00;
    above[96] = 0x00;
    above[145] = 0x60;
    const Bytes aboveStream = stream(0xFF, -1, 0xFFFF, false);
    above.insert(above.end(), aboveStream.begin(), aboveStream.end());
    // clang-format off
    const Case cases[] = {
        // Source 0x4000 - 5 lies before the screen: nothing is copied.
        {"source before the screen", lcmpFile(0x00, stream(0xFF, -1, 0x10000 - 5, false)),
         {{0, P}}},
        // 256 bytes backwards from 0x4000: the first is P, the next source 0x3FFF ends it.
        {"backward copy running off the start", lcmpFile(0x00, stream(0xF9, 1, 0xFFFF, true)),
         {{0, P}, {256, P}}},
        {"source past the attributes", above, {{0, P}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Bytes buffer = inputBuffer(c.file);
        const auto image = unpacked(buffer);
        ASSERT_TRUE(image) << c.what;
        expectScreen(*image, buffer, c.written, c.what);
    }
}

TEST(Lcmp, StreamRunningPastTheInputEndsWhereItStops) {
    const auto card = makeTestCard();
    const Bytes file = packLcmp(card.data());
    const std::vector<uint8_t> cardOrder = test::lcmpPackedOrder(card.data(), 0, 0);
    size_t previous = 0;
    for (size_t cut :
         {size_t(10), size_t(100), file.size() / 3, file.size() / 2, file.size() - 3}) {
        // The input is exactly `cut` bytes: a read past it would be a fault under the sanitizers.
        const Bytes input(file.begin(), file.begin() + long(cut));
        std::array<uint8_t, kScreenBytes> screen{};
        screen.fill(0xA5);
        unpackLcmp(screen.data(), input.data(), input.size());
        // What was unpacked is the card in packed order up to some point, the rest untouched.
        size_t done = 0;
        while (done < kScreenBytes && screen[packedToOffset(done)] == cardOrder[done]) ++done;
        for (size_t i = done; i < kBitmapBytes; ++i)
            ASSERT_EQ(screen[packedToOffset(i)], 0xA5) << cut << " @" << i;
        EXPECT_GT(done, previous) << cut;
        EXPECT_LT(done, kScreenBytes) << cut;
        previous = done;
    }
    // Inputs too short even for their parameters read zero there: a self-unpacking form of
    // 90 bytes has bitmap limit 0 and attribute shift 0, and its stream begins past
    // its end, so nothing is written.
    for (size_t length : {size_t(0), size_t(3), size_t(90)}) {
        const Bytes input(length, 0x41);
        std::array<uint8_t, kScreenBytes> screen{};
        unpackLcmp(screen.data(), input.data(), input.size());
        for (size_t i = 0; i < kBitmapBytes; ++i) ASSERT_EQ(screen[i], 0) << length << " @" << i;
        const LcmpParameters p = lcmpParameters(input.data(), input.size());
        EXPECT_EQ(p.start, length > 2 ? 0x4100 : 0) << length;
        EXPECT_EQ(p.bitmapLimit, 0) << length;
        EXPECT_EQ(p.attributeShift, 0) << length;
    }
}

// A busy screen in packed order: noise, runs, repeats and mirrored repeats from near and far.
std::array<uint8_t, kScreenBytes> busyScreen(uint32_t seed) {
    std::vector<uint8_t> order;
    uint32_t state = seed;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    while (order.size() < kScreenBytes) {
        const unsigned kind = next() % 6;
        const size_t length = kind == 1 ? 1 + next() % 300 : 1 + next() % 40;
        const size_t have = order.size();
        const size_t back = kind == 2 || kind == 4 ? 100 : 2000;  // near or far
        for (size_t j = 0; j < length && order.size() < kScreenBytes; ++j) {
            if (kind == 1 && have > 0) {
                order.push_back(order.back());  // a run
            } else if ((kind == 2 || kind == 3) && have >= back) {
                order.push_back(order[have - back + j]);  // a repeat
            } else if ((kind == 4 || kind == 5) && have >= back + length) {
                order.push_back(order[have - back + length - 1 - j]);  // mirrored
            } else {
                order.push_back(uint8_t(next()));  // noise
            }
        }
    }
    std::array<uint8_t, kScreenBytes> screen{};
    for (size_t i = 0; i < kScreenBytes; ++i) screen[packedToOffset(i)] = order[i];
    return screen;
}

TEST(Lcmp, RoundTripOfPackedScreens) {
    const auto card = makeTestCard();
    const auto busy = busyScreen(7);
    std::array<uint8_t, kScreenBytes> blank{};
    const auto with = [](auto change) {
        LcmpPackOptions o;
        change(o);
        return o;
    };
    struct Case {
        const char* what;
        const uint8_t* screen;
        LcmpPackOptions options;
    };
    // clang-format off
    const Case cases[] = {
        {"card", card.data(), {}},
        {"card, self-unpacking", card.data(), with([](auto& o) { o.selfUnpacking = true; })},
        {"card, no end code", card.data(), with([](auto& o) { o.endCode = false; })},
        {"card, parameter byte further on", card.data(),
         with([](auto& o) { o.parameterGap = 0x37; })},
        {"busy", busy.data(), {}},
        {"busy, self-unpacking", busy.data(), with([](auto& o) { o.selfUnpacking = true; })},
        {"busy, short copies only", busy.data(), with([](auto& o) { o.maxLength = 23; })},
        {"busy, near offsets only", busy.data(), with([](auto& o) { o.window = 768; })},
        {"busy, forward only", busy.data(), with([](auto& o) { o.backwardCopies = false; })},
        {"busy, literals only", busy.data(), with([](auto& o) { o.maxLength = 1; })},
        {"blank", blank.data(), {}},
    };
    // clang-format on
    LcmpPackStats seen;
    for (const Case& c : cases) {
        LcmpPackStats stats;
        const Bytes file = packLcmp(c.screen, c.options, &stats);
        const auto image = unpacked(inputBuffer(file));
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(std::memcmp(image->source.get(), c.screen, kScreenBytes), 0) << c.what;
        seen.literals += stats.literals;
        seen.forwardCopies += stats.forwardCopies;
        seen.backwardCopies += stats.backwardCopies;
        seen.shortCounts += stats.shortCounts;
        seen.explicitCounts += stats.explicitCounts;
        seen.nearCopies += stats.nearCopies;
        seen.farCopies += stats.farCopies;
        if (c.screen == busy.data() && c.options.maxLength == 256 && c.options.window == 5888 &&
            c.options.backwardCopies) {
            // One stream that has every item in it.
            EXPECT_GT(stats.forwardCopies, 0) << c.what;
            EXPECT_GT(stats.backwardCopies, 0) << c.what;
            EXPECT_GT(stats.shortCounts, 0) << c.what;
            EXPECT_GT(stats.explicitCounts, 0) << c.what;
            EXPECT_GT(stats.nearCopies, 0) << c.what;
            EXPECT_GT(stats.farCopies, 0) << c.what;
        }
    }
    EXPECT_GT(seen.literals, 6912);
    // Drawn like the screen it was packed from.
    const auto image = unpacked(inputBuffer(packLcmp(card.data())));
    const auto plain = build<StandardScreen>(test::inputOf(inputBuffer(Bytes(card.begin(), card.end()))));
    ASSERT_TRUE(image && plain);
    EXPECT_EQ(std::memcmp(image->pixels.get(), plain->pixels.get(), kImageBytes), 0);
}

TEST(Lcmp, RoundTripOfPartialScreens) {
    const auto card = makeTestCard();
    struct Case {
        int firstThird, leftOut;  // parameter byte firstThird + 8 leftOut
        bool selfUnpacking;
    };
    const Case cases[] = {{1, 0, false}, {2, 0, false}, {0, 1, false}, {1, 1, false},
                          {0, 2, false}, {0, 1, true},  {2, 0, true}};
    for (const Case& c : cases) {
        LcmpPackOptions options;
        options.firstThird = c.firstThird;
        options.thirdsLeftOut = c.leftOut;
        options.selfUnpacking = c.selfUnpacking;
        const Bytes buffer = inputBuffer(packLcmp(card.data(), options));
        const auto image = unpacked(buffer);
        ASSERT_TRUE(image);
        const uint8_t* screen = image->source.get();
        for (int t = 0; t < 3; ++t) {
            const bool held = t >= c.firstThird && t <= 2 - c.leftOut;
            for (size_t i = size_t(t) * 2048; i < size_t(t + 1) * 2048; ++i) {
                ASSERT_EQ(screen[i], held ? card[i] : buffer[i])
                    << "c " << c.firstThird + 8 * c.leftOut << " @" << i;
            }
            for (size_t i = 6144 + size_t(t) * 256; i < 6144 + size_t(t + 1) * 256; ++i) {
                ASSERT_EQ(screen[i], held ? card[i] : 0x47)
                    << "c " << c.firstThird + 8 * c.leftOut << " @" << i;
            }
        }
    }
}

// A stream of random items: literals, copies of every count code (now and then the end code),
// mostly from bytes already written, short distances among them, in both directions; now and
// then from anywhere, so copies also read bytes not yet written, run off the start of the
// screen, and come from a third before the first one unpacked.
Bytes randomStream(uint32_t seed, int items) {
    uint32_t state = seed;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 16;
    };
    BitWriter w;
    w.byte(uint8_t(next()));
    size_t written = 1;
    for (int i = 0; i < items; ++i) {
        if (next() % 2) {
            w.bit(1);
            w.byte(uint8_t(next()));
            ++written;
            continue;
        }
        w.bit(0);
        const uint8_t count = uint8_t(0xE9 + next() % 23);
        putNumberCode(w, count);
        uint8_t n = uint8_t(count - (count >= 0xFA));
        if (count == 0xF9) {
            const uint8_t explicitCount = uint8_t(next() % 64 == 0 ? 0 : next());
            w.byte(explicitCount);
            n = uint8_t(explicitCount - 1);
        }
        const size_t reach = std::min<size_t>(written, 5888);
        const unsigned choice = next() % 16;
        const size_t distance = choice == 0   ? 1 + next() % 5888
                                : choice < 8 ? 1 + next() % std::min<size_t>(reach, 16)
                                             : 1 + next() % reach;
        const unsigned offset = 65536u - unsigned(distance);
        putNumberCode(w, uint8_t(offset >> 8));
        w.bit(next() % 2);
        w.byte(uint8_t(offset));
        if (offset >> 8 < 0xFD) --n;
        written += n == 0 ? 256 : 256u - n;
    }
    return w.out;
}

// Every packer starts at the top of a third and holds whole thirds, and for those files the
// bytes are unpacked in packed order; any other start, limit or shift translates each address.
// Both must give the same screen, also from damaged streams and cut-short files, and the kind
// must draw it as a screen is drawn.
TEST(Lcmp, BothWaysOfUnpackingAgree) {
    std::vector<Bytes> files;
    const auto card = makeTestCard();
    const auto busy = busyScreen(11);
    for (const uint8_t* screen : {card.data(), busy.data()}) {
        for (int first = 0; first < 3; ++first) {
            for (int leftOut = 0; first + leftOut < 3; ++leftOut) {
                LcmpPackOptions options;
                options.firstThird = first;
                options.thirdsLeftOut = leftOut;
                options.selfUnpacking = (first + leftOut) % 2 == 1;
                options.endCode = leftOut != 1;
                files.push_back(packLcmp(screen, options));
            }
        }
    }
    // Parameter bytes t + 8m hold whole thirds; the others (limits not on a third, shifts that
    // do not meet the first third's attributes, start at the attributes) do not.
    for (const uint8_t parameter : {0x00, 0x01, 0x02, 0x08, 0x09, 0x10, 0x03, 0x04, 0x05, 0x0A,
                                    0x18, 0x20, 0x41, 0xF9}) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            files.push_back(lcmpFile(parameter, randomStream(seed * 977 + parameter, 2500)));
        }
    }
    // From the top of the second third: three bytes, then four copied backwards from the third
    // byte, the last from the byte before the start (the first third's last packed byte).
    {
        BitWriter w;
        w.byte(P);
        w.bit(1);
        w.byte(Q);
        w.bit(1);
        w.byte(R);
        w.bit(0);
        putNumberCode(w, 0xFD);  // four bytes
        putNumberCode(w, 0xFF);  // offset -1: from the third byte
        w.bit(1);
        w.byte(0xFF);
        files.push_back(lcmpFile(0x01, w.out));
    }
    Bytes selfUnpacking = packLcmp(busy.data(), [] {
        LcmpPackOptions o;
        o.selfUnpacking = true;
        return o;
    }());
    for (const auto& [start, limit, shift] :
         {std::tuple{0x40, 0x58, 0x00}, {0x48, 0x50, 0x09}, {0x44, 0x58, 0x00}, {0x40, 0x54, 0x04},
          {0x50, 0x58, 0x02}, {0x58, 0x58, 0x00}, {0x00, 0x08, 0x40}, {0x40, 0x40, 0x18}}) {
        selfUnpacking[2] = uint8_t(start);
        selfUnpacking[96] = uint8_t(limit);
        selfUnpacking[145] = uint8_t(shift);
        files.push_back(selfUnpacking);
    }

    // Literals only, cut one byte after another around the end of the bitmap: the unpacking
    // stops in each of the bitmap's last bytes and in the first attributes.
    LcmpPackOptions literalsOnly;
    literalsOnly.maxLength = 1;
    const Bytes literals = packLcmp(busy.data(), literalsOnly);

    files.insert(files.begin(), literals);
    // Streams that end by their end code in the bitmap's last cell and just after it.
    for (const size_t bytes : {6136, 6141, 6143, 6144, 6145}) {
        BitWriter w;
        w.byte(busy[0]);
        for (size_t i = 1; i < bytes; ++i) {
            w.bit(1);
            w.byte(uint8_t(busy[i] ^ 0x5A));
        }
        w.bit(0);
        putNumberCode(w, 0xF9);
        w.byte(0);
        files.push_back(lcmpFile(0x00, w.out));
    }
    size_t compared = 0;
    for (const Bytes& file : files) {
        std::vector<size_t> cuts = {file.size(), file.size() * 2 / 3, file.size() / 5, 40};
        if (&file == &files.front()) {
            for (size_t cut = 6895; cut < 6930; ++cut) cuts.push_back(cut);
        }
        for (const size_t cut : cuts) {
            // Cut to exactly `cut` bytes, so that a read past them is a fault under the sanitizers.
            const Bytes input(file.begin(), file.begin() + long(std::min(cut, file.size())));
            std::array<uint8_t, kScreenBytes> inOrder, byAddress;
            for (size_t i = 0; i < kScreenBytes; ++i) inOrder[i] = uint8_t(i * 131 + i / 256);
            byAddress = inOrder;
            unpackLcmp(inOrder.data(), input.data(), input.size());
            unpackLcmpByAddress(byAddress.data(), input.data(), input.size());
            ASSERT_EQ(inOrder, byAddress) << "file " << compared / 4 << " cut " << cut;
            // The kind holds the same screen, drawn as a screen is.
            const Bytes buffer = inputBuffer(input);
            std::array<uint8_t, kScreenBytes> expected;
            std::copy_n(buffer.begin(), kScreenBytes, expected.begin());
            unpackLcmpByAddress(expected.data(), buffer.data(), buffer.size());
            const auto image = build<LcmpScreen>(test::inputOf(buffer));
            const auto plain =
                build<StandardScreen>(test::inputOf(inputBuffer(Bytes(expected.begin(), expected.end()))));
            ASSERT_TRUE(image && plain);
            ASSERT_EQ(std::memcmp(image->source.get(), expected.data(), kScreenBytes), 0)
                << "file " << compared / 4 << " cut " << cut;
            ASSERT_EQ(std::memcmp(image->pixels.get(), plain->pixels.get(), kImageBytes), 0)
                << "file " << compared / 4 << " cut " << cut;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 4 * files.size() + 35);
}

TEST(Lcmp, RecognisedByAllFourSignatureBytes) {
    Bytes buffer(kInputBufferSize, 0);
    const uint8_t selfUnpacking[] = {0xF3, 0x21, 0x40, 0xD9, 0x11, 0x8E, 0x00};
    std::memcpy(buffer.data(), selfUnpacking, sizeof selfUnpacking);
    const RecognitionRule* rule = recognise(std::nullopt, test::inputOf(buffer), 6912);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->name, "LcmpScreen");
    buffer[6] = 0x01;  // bytes 3 to 6 are D9 11 8E 01: no signature, a plain screen by length
    rule = recognise(std::nullopt, test::inputOf(buffer), 6912);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->name, "StandardScreen");
}

}  // namespace
}  // namespace zx
