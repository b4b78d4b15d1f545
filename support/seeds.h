// SPDX-License-Identifier: GPL-2.0-or-later
// Seed files: one or more sound files of every picture kind, including the worked examples of the
// packed formats, each under a name whose extension and length lead the recognition rules to its
// kind. The fuzzer starts from them, the memory check converts them, the bad-input suite cuts and
// pads them.
//
// Byte layouts used here: a screen is 6144 bitmap bytes in screen address order and 768 attribute
// bytes; LCMP is "LCMP", 3 bytes, k, k bytes, the parameter byte, then the stream; the
// self-unpacking form has the start address high byte at 2, D9 11 8E 00 at 3, the bitmap limit at
// 96, the attribute shift at 145 and the stream from 154; a BIT file is "BIT", the count, 4 bytes,
// then 4-byte entries (width, height, location word); a Hobeta header is 8 name bytes, 3
// extension bytes, the data length (16 bits) and 4 more bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "samples/testcard.h"
#include "support/packers.h"

namespace zx::seeds {

using Bytes = std::vector<uint8_t>;

struct Seed {
    std::string kind;       // the kind the rules should pick
    std::string stem;       // a file name without its extension
    std::string extension;  // with its dot, or empty
    Bytes content;
};

inline Bytes bytesOf(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values) b.push_back(uint8_t(v));
    return b;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A busy, deterministic byte pattern: the same on every run and every machine.
inline Bytes pattern(size_t size, uint32_t seed) {
    Bytes b(size);
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& v : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = uint8_t(x >> 11);
    }
    return b;
}

inline Bytes testCard() {
    const auto card = makeTestCard();
    return Bytes(card.begin(), card.end());
}

// Bits written most significant first; whole bytes go straight to the stream.
class BitWriter {
public:
    void bits(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bit((value >> i) & 1);
    }
    void bit(bool b) {
        if (used_ == 0) {
            at_ = out_.size();
            out_.push_back(0);
        }
        if (b) out_[at_] |= uint8_t(0x80 >> used_);
        used_ = (used_ + 1) % 8;
    }
    void byte(uint8_t v) { out_.push_back(v); }
    Bytes take() { return std::move(out_); }

private:
    Bytes out_;
    size_t at_ = 0;
    int used_ = 0;
};

inline Bytes lcmp(uint8_t parameter, const Bytes& stream) {
    return bytesOf({'L', 'C', 'M', 'P', 0, 0, 0, 0, parameter}) + stream;
}

inline Bytes selfUnpacking(uint8_t startHigh, uint8_t bitmapLimit, uint8_t attributeShift,
                           const Bytes& stream) {
    Bytes head(154);
    head[2] = startHigh;
    head[3] = 0xD9;
    head[4] = 0x11;
    head[5] = 0x8E;
    head[6] = 0x00;
    head[96] = bitmapLimit;
    head[145] = attributeShift;
    return head + stream;
}

struct Sprite {
    uint8_t width, height;
    uint16_t location;  // bits 0-13 data offset, bit 15 attribute flag
};

inline Bytes bitFile(uint8_t count, const std::vector<Sprite>& table, size_t size) {
    Bytes b(size);
    b[0] = 'B';
    b[1] = 'I';
    b[2] = 'T';
    b[3] = count;
    for (size_t i = 0; i < table.size(); ++i) {
        b[8 + 4 * i] = table[i].width;
        b[9 + 4 * i] = table[i].height;
        b[10 + 4 * i] = uint8_t(table[i].location);
        b[11 + 4 * i] = uint8_t(table[i].location >> 8);
    }
    return b;
}

inline Bytes hobeta(std::string_view extension, uint16_t length, const Bytes& data) {
    Bytes header = bytesOf({'p', 'i', 'c', 't', 'u', 'r', 'e', ' '});
    for (size_t i = 0; i < 3; ++i)
        header.push_back(i < extension.size() ? uint8_t(extension[i]) : 0);
    header.push_back(uint8_t(length));
    header.push_back(uint8_t(length >> 8));
    header.insert(header.end(), {0, 0, 0, 0});
    return header + data;
}

// The 888 stream of the worked example: a raw cell, then uniform black cells.
inline Bytes packed888WorkedExample() {
    Bytes b = bytesOf({0x08});
    for (int line = 0; line < 8; ++line) b = b + bytesOf({0x80, 0x40, 0x20});
    BitWriter rest;
    rest.bit(0);  // last bit of cell (0, 1)'s colour value
    for (int cell = 2; cell < 768; ++cell) rest.bits(0b010000, 6);
    return b + rest.take();
}

// A palette cell of two colours (values 1 and 0) repeated: blue and black columns.
inline Bytes packed888Stripes() {
    BitWriter w;
    w.bits(0b011'001'000, 9);
    for (int cell = 0; cell < 768; ++cell) {
        if (cell > 0) w.bits(0b001, 3);
        for (int p = 0; p < 64; ++p) w.bit(p % 2 == 0);
    }
    return w.take();
}

// Every cell code once, then cycling: palettes of 2 to 6 colours with all their pixel codes.
inline Bytes packed888AllCodes() {
    BitWriter w;
    int colours = 1;
    const Bytes noise = pattern(64, 7);
    for (int cell = 0; cell < 768; ++cell) {
        const int code = cell % 8;
        w.bits(uint32_t(code), 3);
        if (code == 0) {
            for (int i = 0; i < 24; ++i) w.byte(noise[(cell + i) % 64]);
            continue;
        }
        if (code >= 2) {
            colours = code - 1;
            for (int v = 0; v < colours; ++v) w.bits(uint32_t((cell + v) % 8), 3);
        }
        if (colours == 1) continue;
        static constexpr int kCodeBits[7][6] = {
            {}, {}, {1, 1}, {1, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 3, 3}, {2, 2, 3, 3, 3, 3}};
        static constexpr uint32_t kCodes[7][6] = {
            {}, {}, {0, 1}, {0, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 6, 7}, {0, 1, 4, 5, 6, 7}};
        for (int p = 0; p < 64; ++p) {
            const int entry = (p + cell) % colours;
            w.bits(kCodes[colours][entry], kCodeBits[colours][entry]);
        }
    }
    return w.take();
}

// A cell record: line mask, then one delta per set bit, then (if given) the attribute.
inline void putCell(Bytes& b, size_t& at, uint8_t mask, const Bytes& deltas, int attribute) {
    b[at++] = mask;
    for (uint8_t d : deltas) b[at++] = d;
    if (attribute >= 0) b[at++] = uint8_t(attribute);
}

// Seven sprites of different sizes, with and without attributes, one of them too wide.
inline Bytes bitCollection() {
    const std::vector<Sprite> table = {
        {1, 1, 0x0040}, {2, 3, 0x8060},  {32, 24, 0x8100}, {33, 1, 0x0040},
        {4, 2, 0x4040}, {1, 24, 0x2000}, {0, 5, 0x0040},
    };
    Bytes b = bitFile(7, table, 16384);
    const Bytes noise = pattern(16384, 11);
    size_t at = 0x40;
    putCell(b, at, 0x03, {0xFF, 0x00}, -1);
    at = 0x60;
    for (int cell = 0; cell < 6; ++cell)
        putCell(b, at, 0xFF, Bytes(noise.begin() + 8 * cell, noise.begin() + 8 * cell + 8),
                0x80 | cell);
    at = 0x100;
    for (int cell = 0; cell < 768; ++cell) {
        const uint8_t mask = noise[cell];
        Bytes deltas;
        for (int k = 0; k < 8; ++k) {
            if (mask >> k & 1) deltas.push_back(noise[1000 + 8 * cell + k]);
        }
        putCell(b, at, mask, deltas, noise[9000 + cell]);
    }
    at = 0x2000;
    for (int cell = 0; cell < 24; ++cell) putCell(b, at, 0x01, {uint8_t(0x81 + cell)}, -1);
    return b;
}

// LCMP streams of the worked examples: P, Q, R are 0x11, 0x22, 0x33.
inline const Bytes kBackwards = bytesOf({0x11, 0xCF, 0x22, 0x33, 0xFF, 0x04, 0x00});
inline const Bytes kForwardRun = bytesOf({0x11, 0x18, 0xFF, 0x10, 0x00});
inline const Bytes kOneLiteral = bytesOf({0x11, 0x04, 0x00});

inline std::vector<Seed> kindSeeds() {
    const Bytes card = testCard();
    const Bytes bitmap(card.begin(), card.begin() + 6144);
    Bytes inverted = card;
    for (size_t i = 0; i < 6144; ++i) inverted[i] = uint8_t(~inverted[i]);

    std::vector<Seed> s = {
        {"StandardScreen", "card", ".scr", card},
        {"StandardScreen", "bitmap", ".scr", bitmap},
        {"GigaScreen", "giga", ".scr", card + inverted},
        {"TricolorScreen", "tricolor", ".scr",
         bitmap + Bytes(inverted.begin(), inverted.begin() + 6144) + pattern(6144, 1)},
        {"FontSheet", "font", ".chr", pattern(2048, 2)},
        {"FontSheet", "font96", ".chr", pattern(768, 3)},
        {"ChunkyScreen", "chunky", ".chk", pattern(1536, 4)},
        {"ChunkyByteScreen", "chunkybytes", ".chk", pattern(3072, 5)},
        {"MulticolorScreen", "multi", ".mc", pattern(12288, 6)},
        {"MulticolorScreen", "multi12288", "", pattern(12288, 8)},
        {"MulticolorGigaScreen", "multigiga", ".mcx", pattern(24576, 9)},
        {"MulticolorGigaScreen", "multigiga24576", "", pattern(24576, 10)},
        // LCMP form, the worked examples and the parameter bytes of the thirds table.
        {"LcmpScreen", "backwards", ".plc", lcmp(0x00, kBackwards)},
        {"LcmpScreen", "middlethird", ".plc", lcmp(0x01, kBackwards)},
        {"LcmpScreen", "forwardrun", ".plc", lcmp(0x00, kForwardRun)},
        {"LcmpScreen", "oneliteral", ".scr", lcmp(0x00, kOneLiteral)},
        {"LcmpScreen", "twothirds", ".plc", lcmp(0x08, kBackwards)},
        {"LcmpScreen", "lastthird", ".plc", lcmp(0x02, kForwardRun)},
        {"LcmpScreen", "wrapped", ".plc",
         bytesOf({'L', 'C', 'M', 'P', 0, 0, 0, 0xF8}) + kBackwards},
        // The self-unpacking form, by its signature and by its extension.
        {"LcmpScreen", "selfunpacking", ".scr", selfUnpacking(0x40, 0x58, 0x00, kBackwards)},
        {"LcmpScreen", "selfpartial", ".PLC", selfUnpacking(0x48, 0x50, 0x09, kForwardRun)},
        // Packed 888: the worked examples.
        {"Packed888Screen", "empty", ".888", {}},
        {"Packed888Screen", "black", ".888",
         [] {
             Bytes b;
             for (int i = 0; i < 192; ++i) b = b + bytesOf({0x41, 0x04, 0x10});
             return b;
         }()},
        {"Packed888Screen", "green", ".888",
         [] {
             Bytes b = bytesOf({0x44});
             for (int i = 0; i < 96; ++i) b = b + bytesOf({0x92, 0x49, 0x24});
             return b;
         }()},
        {"Packed888Screen", "rawcell", ".888", packed888WorkedExample()},
        {"Packed888Screen", "stripes", ".888", packed888Stripes()},
        {"Packed888Screen", "allcodes", ".888", packed888AllCodes()},
        {"Packed888Screen", "screen", ".888", card},
        // BIT sprite files.
        {"BitSpriteFile", "block", ".bit",
         bitFile(1, {{1, 1, 0x0010}}, 16) + bytesOf({0x03, 0xFF, 0x00})},
        {"BitSpriteFile", "redblock", ".bit",
         bitFile(1, {{1, 1, 0x8010}}, 16) + bytesOf({0x03, 0xFF, 0x00, 0x02})},
        {"BitSpriteFile", "bit14", "",
         bitFile(1, {{1, 1, 0x4010}}, 16) + bytesOf({0x03, 0xFF, 0x00})},
        {"BitSpriteFile", "collection", ".bit", bitCollection()},
        // Hobeta containers.
        {"StandardScreen", "card", ".$c", hobeta("scr", 6912, card)},
        {"MulticolorScreen", "multi", ".$b", hobeta("mc", 12288, pattern(12288, 12))},
        {"Packed888Screen", "green", ".$c", hobeta("888", 289, Bytes(1, 0x44) + pattern(288, 13))},
        {"BitSpriteFile", "block", ".$b",
         hobeta("bit", 19, bitFile(1, {{1, 1, 0x0010}}, 16) + bytesOf({0x03, 0xFF, 0x00}))},
        {"LcmpScreen", "backwards", ".$c", hobeta("plc", 16, lcmp(0x00, kBackwards))},
    };

    // The test card packed by the project's own packers, in each container form and shape.
    test::LcmpPackOptions selfForm;
    selfForm.selfUnpacking = true;
    test::LcmpPackOptions lowerThirds;
    lowerThirds.firstThird = 1;
    lowerThirds.parameterGap = 5;
    test::LcmpPackOptions topThird;
    topThird.thirdsLeftOut = 2;
    topThird.endCode = false;
    test::LcmpPackOptions shortCopies;
    shortCopies.maxLength = 7;
    shortCopies.window = 700;
    shortCopies.backwardCopies = false;
    s.push_back({"LcmpScreen", "packedcard", ".plc", test::packLcmp(card.data())});
    s.push_back({"LcmpScreen", "selfcard", ".scr", test::packLcmp(card.data(), selfForm)});
    s.push_back({"LcmpScreen", "lowerthirds", ".plc", test::packLcmp(card.data(), lowerThirds)});
    s.push_back({"LcmpScreen", "topthird", ".plc", test::packLcmp(card.data(), topThird)});
    s.push_back({"LcmpScreen", "shortcopies", ".plc", test::packLcmp(card.data(), shortCopies)});
    Bytes planes = bitmap + Bytes(inverted.begin(), inverted.begin() + 6144) + bitmap;
    for (size_t i = 12288; i < planes.size(); i += 3) planes[i] = 0;  // some cells of fewer colours
    s.push_back({"Packed888Screen", "packedplanes", ".888", test::pack888(planes.data())});
    s.push_back({"BitSpriteFile", "cardsprites", ".bit",
                 test::makeBitFile({test::spriteFromScreen(card.data(), 32, 24, true),
                                    test::spriteFromScreen(card.data(), 8, 4, false),
                                    test::spriteFromScreen(inverted.data(), 1, 1, true)})});
    return s;
}

}  // namespace zx::seeds
