// SPDX-License-Identifier: GPL-2.0-or-later
#include "packed/packed888_screen.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "kinds/planes.h"
#include "packed/bit_reader.h"

namespace zx {
namespace {

// Pixel codes by the number of colours in the palette (2 to 6), entry 0 first.
// clang-format off
constexpr std::string_view kPixelCodes[7][6] = {
    {}, {},
    {"0", "1"},
    {"0", "10", "11"},
    {"00", "01", "10", "11"},
    {"00", "01", "10", "110", "111"},
    {"00", "01", "100", "101", "110", "111"},
};
// clang-format on

// The same codes as a decoding table by the next three bits (no code is longer): the entry the
// code at their front selects and its length.
struct PixelCode {
    int8_t entry;
    int8_t length;
};

constexpr std::array<std::array<PixelCode, 8>, 7> kPixelCodeTable = [] {
    std::array<std::array<PixelCode, 8>, 7> table{};
    for (int colours = 2; colours <= 6; ++colours) {
        for (int e = 0; e < colours; ++e) {
            const std::string_view code = kPixelCodes[colours][e];
            unsigned bits = 0;
            for (char c : code) bits = bits << 1 | unsigned(c == '1');
            const int free = 3 - int(code.size());  // the bits after the code, any value
            for (unsigned rest = 0; rest < 1u << free; ++rest) {
                table[colours][bits << free | rest] = {int8_t(e), int8_t(code.size())};
            }
        }
    }
    return table;
}();

// Which plane (0 red, 1 green, 2 blue) each bit of a colour value sets.
constexpr int kUniformPlane[3] = {1, 0, 2};
constexpr int kPalettePlane[3] = {2, 0, 1};

// For each colour value, the bit at the foot of each channel byte of a word 00 RR GG BB that the
// value turns on: shifted left once per pixel, eight pixels build a line's red, green and blue
// bytes side by side.
constexpr std::array<uint32_t, 8> planeBits(const int (&planeOfBit)[3]) {
    std::array<uint32_t, 8> bits{};
    for (int value = 0; value < 8; ++value) {
        for (int b = 0; b < 3; ++b) {
            if (value >> b & 1) bits[value] |= 1u << (8 * (2 - planeOfBit[b]));
        }
    }
    return bits;
}
constexpr std::array<uint32_t, 8> kUniformBits = planeBits(kUniformPlane);
constexpr std::array<uint32_t, 8> kPaletteBits = planeBits(kPalettePlane);

// A pixel code read with a peek of three bits.
int pixelCode(BitWindow& in, int colours) {
    const PixelCode code = kPixelCodeTable[colours][in.peek(3)];
    in.bits(code.length);
    return code.entry;
}

// The unpacked picture as the word 00 RR GG BB of the red, green and blue plane bytes at each
// byte position, in the planes' own order: line l of cell (r, k) is word 32 (8 r + l) + k.
using PlaneWords = std::array<uint32_t, 768 * 8>;

void unpackCells(PlaneWords& cells, const uint8_t* input, size_t size) {
    BitWindow in(input, size);
    std::array<uint8_t, 6> palette{};
    int colours = 1;
    for (size_t cell = 0; cell < 768; ++cell) {
        uint32_t* lines = &cells[(cell / 32) * 256 + cell % 32];
        const unsigned code = in.bits(3);
        if (code == 0) {
            uint8_t raw[24];
            in.takeBytes(raw, sizeof raw);
            for (int line = 0; line < 8; ++line) {
                const uint8_t* rgb = raw + 3 * line;
                lines[32 * line] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
            }
            continue;
        }
        if (code >= 2) {
            // The values one after another, the highest entry first.
            colours = int(code) - 1;
            const unsigned values = in.bits(3 * colours);
            for (int e = 0; e < colours; ++e) palette[e] = uint8_t(values >> (3 * e) & 7);
        }
        if (colours == 1) {
            // FF in each plane the colour turns on.
            const uint32_t word = kUniformBits[palette[0]] * 0xFF;
            for (int line = 0; line < 8; ++line) lines[32 * line] = word;
            continue;
        }
        std::array<uint32_t, 6> entryBits{};
        for (int e = 0; e < colours; ++e) entryBits[e] = kPaletteBits[palette[e]];
        if (colours == 2) {
            // Codes "0" and "1": the cell's 64 codes are its next 64 bits, a line a byte from
            // the top; each plane byte takes entry 1's plane bit where they are set and entry
            // 0's elsewhere.
            const uint32_t one = entryBits[1] * 0xFF, zero = entryBits[0] * 0xFF;
            for (int half = 0; half < 2; ++half) {
                const uint32_t codes = in.bits(32);
                for (int line = 0; line < 4; ++line) {
                    const uint32_t bits = (codes >> (24 - 8 * line) & 0xFF) * 0x010101u;
                    lines[32 * (4 * half + line)] = (bits & one) | (~bits & zero);
                }
            }
            continue;
        }
        for (int line = 0; line < 8; ++line) {
            // The first pixel ends in bit 7 of each channel byte.
            uint32_t word = 0;
            for (int x = 0; x < 8; ++x) word = word << 1 | entryBits[pixelCode(in, colours)];
            lines[32 * line] = word;
        }
    }
}

// Eight words as their 32 bytes in memory, and the eight bytes of one channel picked from them:
// where a word's red, green and blue bytes lie depends on the host's byte order.
using WordBytes = uint8_t __attribute__((vector_size(32)));
using ByteLanes = uint8_t __attribute__((vector_size(8)));
constexpr bool kLittleEndian = std::endian::native == std::endian::little;
constexpr int kRedByte = kLittleEndian ? 2 : 1;
constexpr int kGreenByte = kLittleEndian ? 1 : 2;
constexpr int kBlueByte = kLittleEndian ? 0 : 3;

template <int k>
[[gnu::always_inline]] inline ByteLanes channelOf(const WordBytes& words) {
    return __builtin_shufflevector(words, words, k, k + 4, k + 8, k + 12, k + 16, k + 20, k + 24,
                                   k + 28);
}

// Puts the words into the three planes and, when `pixels` is given, draws each image row as it
// goes.
ZX_DRAWING_CLONES void placeCells(uint8_t* planes, uint32_t* pixels, const PlaneWords& cells) {
    for (int y = 0; y < 192; ++y) {
        const uint32_t* channels = &cells[32 * size_t(y)];
        uint8_t* row = planes + 32 * size_t(y);
        for (int c = 0; c < 32; c += 8) {
            WordBytes words;
            std::memcpy(&words, &channels[c], sizeof words);
            const ByteLanes red = channelOf<kRedByte>(words);
            const ByteLanes green = channelOf<kGreenByte>(words);
            const ByteLanes blue = channelOf<kBlueByte>(words);
            std::memcpy(row + c, &red, sizeof red);
            std::memcpy(row + kPlaneBytes + c, &green, sizeof green);
            std::memcpy(row + 2 * kPlaneBytes + c, &blue, sizeof blue);
        }
        if (pixels) drawChannelRow(pixels + pixelIndex(kScreenPicture, 0, y), channels);
    }
}

}  // namespace

void unpackPlanes(uint8_t* planes, const uint8_t* input, size_t size) {
    PlaneWords cells;
    unpackCells(cells, input, size);
    placeCells(planes, nullptr, cells);
}

// The cells are put in place and drawn in one pass: the same planes as unpackPlanes and the same
// pixels as renderPlanes then gives.
Packed888Screen::Packed888Screen(InputBytes input)
    : ScreenImage(SourceWrittenWhole{}, kPlanesBytes) {
    if (!ok()) return;
    PlaneWords cells;
    unpackCells(cells, input.data(), input.size());
    placeCells(source.get(), pixels.get(), cells);
}

void Packed888Screen::unpackPlanes(InputBytes input) {
    zx::unpackPlanes(source.get(), input.data(), input.size());
}

void Packed888Screen::toggleFlash() {}

void Packed888Screen::render() {
    renderPlanes(pixels.get(), kScreenPicture, {}, source.get(), Layout::linear);
    recolourFullColours();
}

void Packed888Screen::invert() {
    invertBytes(source.get(), kPlanesBytes);
}

}  // namespace zx
