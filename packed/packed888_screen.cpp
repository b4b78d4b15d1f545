#include "packed/packed888_screen.h"

#include <array>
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

// For each colour value, bit 8 p set when the value turns plane p on: shifted left once per
// pixel, eight pixels build the line's red, green and blue bytes side by side.
constexpr std::array<uint32_t, 8> planeBits(const int (&planeOfBit)[3]) {
    std::array<uint32_t, 8> bits{};
    for (int value = 0; value < 8; ++value) {
        for (int b = 0; b < 3; ++b) {
            if (value >> b & 1) bits[value] |= 1u << (8 * planeOfBit[b]);
        }
    }
    return bits;
}
constexpr std::array<uint32_t, 8> kUniformBits = planeBits(kUniformPlane);
constexpr std::array<uint32_t, 8> kPaletteBits = planeBits(kPalettePlane);

// A pixel code read with a peek of three bits: within a cell's pixel codes no whole byte is
// read, so the bits after the bit buffer are those of the next stream byte.
int pixelCode(BitReader& in, int colours) {
    const PixelCode code = kPixelCodeTable[colours][in.peek(3)];
    in.bits(code.length);
    return code.entry;
}

}  // namespace

void unpackPlanes(uint8_t* planes, const uint8_t* input, size_t size) {
    BitReader in(input, size, 0);
    std::array<uint8_t, 6> palette{};
    int colours = 1;
    for (size_t cell = 0; cell < 768; ++cell) {
        // Line l of cell (r, k) is byte 256 r + 32 l + k of each plane.
        uint8_t* at = planes + (cell / 32) * 256 + cell % 32;
        const unsigned code = in.bits(3);
        if (code == 0) {
            for (int line = 0; line < 8; ++line) {
                for (int plane = 0; plane < 3; ++plane) {
                    at[plane * kPlaneBytes + 32 * line] = in.byte();
                }
            }
            continue;
        }
        if (code >= 2) {
            colours = int(code) - 1;
            for (int e = colours - 1; e >= 0; --e) palette[e] = uint8_t(in.bits(3));
        }
        if (colours == 1) {
            // FF in each plane the colour turns on.
            const uint32_t bits = kUniformBits[palette[0]] * 0xFF;
            for (int plane = 0; plane < 3; ++plane) {
                for (int line = 0; line < 8; ++line) {
                    at[plane * kPlaneBytes + 32 * line] = uint8_t(bits >> (8 * plane));
                }
            }
            continue;
        }
        std::array<uint32_t, 6> entryBits{};
        for (int e = 0; e < colours; ++e) entryBits[e] = kPaletteBits[palette[e]];
        if (colours == 2) {
            // Codes "0" and "1": the cell's 64 codes are its next 64 bits, read at once, a line
            // a byte from the top; each plane byte takes entry 1's plane bit where they are set
            // and entry 0's elsewhere.
            const uint32_t one = entryBits[1] * 0xFF, zero = entryBits[0] * 0xFF;
            const uint64_t codes = in.bits64();
            for (int line = 0; line < 8; ++line) {
                const uint32_t bits = uint32_t(codes >> (56 - 8 * line) & 0xFF) * 0x010101u;
                const uint32_t bytes = (bits & one) | (~bits & zero);
                for (int plane = 0; plane < 3; ++plane) {
                    at[plane * kPlaneBytes + 32 * line] = uint8_t(bytes >> (8 * plane));
                }
            }
            continue;
        }
        for (int line = 0; line < 8; ++line) {
            // Red in bits 0-7, green 8-15, blue 16-23; the first pixel ends in bit 7.
            uint32_t bytes = 0;
            for (int x = 0; x < 8; ++x) bytes = bytes << 1 | entryBits[pixelCode(in, colours)];
            for (int plane = 0; plane < 3; ++plane) {
                at[plane * kPlaneBytes + 32 * line] = uint8_t(bytes >> (8 * plane));
            }
        }
    }
}

Packed888Screen::Packed888Screen(const uint8_t* bytes) : ScreenImage(bytes, kPlanesBytes) {
    if (!ok()) return;
    unpackPlanes(bytes);
    render();
}

void Packed888Screen::unpackPlanes(const uint8_t* bytes) {
    zx::unpackPlanes(source.get(), bytes, kInputBufferSize);
}

int Packed888Screen::toggleFlash() {
    return 0;
}

void Packed888Screen::render() {
    renderPlanes(pixels.get(), source.get(), Layout::linear);
}

void Packed888Screen::invert() {
    invertBytes(source.get(), kPlanesBytes);
}

}  // namespace zx
