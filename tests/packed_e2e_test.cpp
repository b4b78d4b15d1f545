// SPDX-License-Identifier: GPL-2.0-or-later
// The converter run on packed files of each kind: recognised by extension and by signature,
// whole and cut short.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "helpers.h"
#include "kinds/planes.h"
#include "support/packers.h"
#include "samples/testcard.h"

namespace zx {
namespace {

using test::Bytes;
using test::runConverter;
using test::TempDir;

constexpr uint32_t kBlack = 0x000000, kBrightWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00,
                   kBlue = 0x0000FF;

// The pixel (x, y) of a 256 x 192 BMP file, read at 58 + ((191 - y) * 256 + x) * 4 as the bytes
// blue, green, red, 0.
uint32_t pixel(const Bytes& bmp, int x, int y) {
    const size_t at = 58 + (size_t(191 - y) * 256 + size_t(x)) * 4;
    EXPECT_EQ(bmp.at(at + 3), 0) << x << "," << y;
    return uint32_t(bmp.at(at + 2)) << 16 | uint32_t(bmp.at(at + 1)) << 8 | bmp.at(at);
}

struct Probe {
    int x, y;
    uint32_t colour;
};

struct Case {
    std::string what;
    std::string name;
    Bytes file;
    std::vector<std::string> options;
    std::vector<Probe> probes;
    bool sameAsCard = false;  // every pixel as the test card converted as a plain screen
};

// The file in a Hobeta container whose header names the type `type` (three characters).
Bytes hobeta(const char* type, const Bytes& data) {
    Bytes file(17 + data.size(), ' ');
    std::copy_n(type, 3, file.begin() + 8);
    file[11] = uint8_t(data.size());
    file[12] = uint8_t(data.size() >> 8);
    std::fill(file.begin() + 13, file.begin() + 17, 0);
    std::copy(data.begin(), data.end(), file.begin() + 17);
    return file;
}

Bytes cut(Bytes file, size_t length) {
    file.resize(length);
    return file;
}

// Seven sprites told apart by width: sprite i is i + 1 cells of ink in the top cell row.
Bytes sevenSprites() {
    std::vector<test::BitSprite> sprites;
    for (int i = 0; i < 7; ++i) {
        sprites.push_back({i + 1, 1, false, std::vector<uint8_t>(size_t(i + 1) * 8, 0xFF), {}});
    }
    return test::makeBitFile(sprites);
}

std::vector<Probe> spriteShown(int index) {
    return {{8 * index + 7, 0, kBrightWhite}, {8 * index + 8, 0, kBlack}, {0, 8, kBlack}};
}

TEST(PackedEndToEnd, ConvertsEachKind) {
    const auto card = makeTestCard();
    const Bytes cardBytes(card.begin(), card.end());
    test::LcmpPackOptions selfUnpacking;
    selfUnpacking.selfUnpacking = true;
    const Bytes lcmp = test::packLcmp(card.data());
    const Bytes plc = test::packLcmp(card.data(), selfUnpacking);
    Bytes plcWithoutSignature = plc;
    std::fill(plcWithoutSignature.begin() + 3, plcWithoutSignature.begin() + 7, 0);

    // The 888 worked example: a raw cell with red, green and blue in pixels 0 to 2 of each line,
    // then uniform black cells.
    test::BitWriter w;
    w.bits(0, 3);
    for (int line = 0; line < 8; ++line) {
        for (uint8_t b : {0x80, 0x40, 0x20}) w.byte(b);
    }
    for (int cell = 1; cell < 768; ++cell) w.bits(0b010'000, 6);
    const Bytes worked = w.out;
    // Planes with a green top-left cell and a blue bottom-right one.
    std::array<uint8_t, kPlanesBytes> planes{};
    for (int line = 0; line < 8; ++line) {
        planes[kPlaneBytes + size_t(32 * line)] = 0xFF;
        planes[2 * kPlaneBytes + 23 * 256 + size_t(32 * line) + 31] = 0xFF;
    }
    const Bytes packed888 = test::pack888(planes.data());

    const Bytes sprites = sevenSprites();
    const Bytes cardSprite = test::makeBitFile({test::spriteFromScreen(card.data(), 32, 24, true)});

    ASSERT_GT(lcmp.size(), 200u);
    // clang-format off
    const std::vector<Case> cases = {
        {"LCMP form by extension", "card.plc", lcmp, {}, {}, true},
        {"LCMP form by signature", "card.dat", lcmp, {}, {}, true},
        {"self-unpacking form by signature", "card.bin", plc, {}, {}, true},
        {"self-unpacking form by extension alone", "card.PLC", plcWithoutSignature, {}, {}, true},
        {"LCMP form in a Hobeta container", "card.$c", hobeta("plc", lcmp), {}, {}, true},
        // Cut after 100 of its 350 bytes: the left part of the top third is unpacked, the
        // attributes are not (0x47 everywhere), and the bottom third's bitmap is the zero bytes
        // after the file.
        {"LCMP stream cut short", "cut.plc", cut(lcmp, 100), {},
         {{0, 0, kBrightWhite}, {3, 1, kBlack}, {0, 63, kBrightWhite}, {0, 191, kBlack}}},

        {"888 worked example", "pic.888", worked, {},
         {{0, 0, kRed}, {1, 0, kGreen}, {2, 0, kBlue}, {3, 0, kBlack}, {2, 7, kBlue},
          {0, 8, kBlack}}},
        {"888 packed planes", "planes.888", packed888, {},
         {{0, 0, kGreen}, {7, 7, kGreen}, {8, 0, kBlack}, {255, 191, kBlue}, {247, 191, kBlack}}},
        {"888 in a Hobeta container", "planes.$8", hobeta("888", packed888), {},
         {{0, 0, kGreen}, {8, 0, kBlack}, {255, 191, kBlue}}},
        {"888 -i and -f", "planes.888", packed888, {"-if"},
         {{0, 0, 0xFF00FF}, {8, 0, kBrightWhite}, {255, 191, 0xFFFF00}}},
        // Cut after the first cells: the rest reads zero bytes, raw cells of zero, black.
        {"888 stream cut short", "cut.888", cut(packed888, 4), {},
         {{0, 0, kGreen}, {255, 191, kBlack}}},

        {"BIT by extension", "sprites.bit", sprites, {}, spriteShown(0)},
        {"BIT by signature", "sprites.dat", sprites, {}, spriteShown(0)},
        {"BIT -m3", "sprites.bit", sprites, {"-m3"}, spriteShown(3)},
        {"BIT in a Hobeta container, -m2", "sprites.$b", hobeta("bit", sprites), {"-m2"},
         spriteShown(2)},
        {"BIT -m9 stops at the last sprite", "sprites.bit", sprites, {"-m9"}, spriteShown(6)},
        {"BIT -m6 -i", "sprites.bit", sprites, {"-m6", "-i"},
         {{55, 0, kBlack}, {56, 0, kBrightWhite}, {0, 8, kBrightWhite}}},
        // Cut inside the sprite data: the top cell rows are drawn, the rest reads zero bytes.
        {"BIT file cut short", "cut.bit", cut(cardSprite, cardSprite.size() / 3), {},
         {{0, 191, kBlack}, {255, 191, kBlack}}},
    };
    // clang-format on

    TempDir dir;
    test::writeBytes(dir / "card.scr", cardBytes);
    ASSERT_EQ(runConverter({"card.scr", "card.bmp"}, dir.path().string()).status, 0);
    const Bytes cardBmp = test::readBytes(dir / "card.bmp");
    ASSERT_EQ(cardBmp.size(), 196666u);

    for (const Case& c : cases) {
        test::writeBytes(dir / c.name, c.file);
        std::vector<std::string> args = c.options;
        args.push_back(c.name);
        args.push_back("out.bmp");
        const auto result = runConverter(args, dir.path().string());
        EXPECT_EQ(result.status, 0) << c.what;
        EXPECT_EQ(result.output, "") << c.what;
        const Bytes bmp = test::readBytes(dir / "out.bmp");
        ASSERT_EQ(bmp.size(), 196666u) << c.what;
        if (c.sameAsCard) {
            EXPECT_TRUE(bmp == cardBmp) << c.what;
        }
        for (const Probe& p : c.probes) {
            EXPECT_EQ(pixel(bmp, p.x, p.y), p.colour) << c.what << " at " << p.x << "," << p.y;
        }
        std::filesystem::remove(dir / "out.bmp");
    }

    // The cut sprite file shows the card's top cell rows as they are.
    test::writeBytes(dir / "cut.bit", cut(cardSprite, cardSprite.size() / 3));
    ASSERT_EQ(runConverter({"cut.bit", "cut.bmp"}, dir.path().string()).status, 0);
    const Bytes partial = test::readBytes(dir / "cut.bmp");
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(pixel(partial, x, y), pixel(cardBmp, x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace zx
