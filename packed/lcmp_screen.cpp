#include "packed/lcmp_screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/screen.h"
#include "packed/bit_reader.h"

namespace zx {
namespace {

constexpr uint16_t kScreenAddress = 0x4000;
constexpr uint8_t kAttributesBeforeUnpacking = 0x47;  // bright white ink on black

// Number code, bits in reading order:
//   1 -> FF;  0 a1 1 -> FD + a1;  0 a1 0 a2 1 -> F9 + 2a1 + a2;  0 a1 0 a2 0 a3 a4 -> E9 + a1a2a3a4
// As a table by the next seven bits: the number and the length of its code. No code is longer,
// and no whole byte is read within one, so a peek of seven bits reads what seven bits would.
struct NumberCode {
    uint8_t value;
    uint8_t length;
};

constexpr std::array<NumberCode, 128> kNumberCodes = [] {
    std::array<NumberCode, 128> table{};
    for (unsigned bits = 0; bits < 128; ++bits) {
        const auto bit = [bits](int k) { return bits >> (6 - k) & 1u; };  // k-th bit read, from 0
        if (bit(0)) {
            table[bits] = {0xFF, 1};
        } else if (bit(2)) {
            table[bits] = {uint8_t(0xFD + bit(1)), 3};
        } else if (bit(4)) {
            table[bits] = {uint8_t(0xF9 + (bit(1) << 1 | bit(3))), 5};
        } else {
            table[bits] = {uint8_t(0xE9 + (bit(1) << 3 | bit(3) << 2 | bit(5) << 1 | bit(6))), 7};
        }
    }
    return table;
}();

uint8_t numberCode(BitReader& in) {
    const NumberCode code = kNumberCodes[in.peek(7)];
    in.bits(code.length);
    return code.value;
}

// A bitmap packed address is 010 third(2) column(5) row(3) line(3); its Spectrum address is
// 010 third(2) line(3) row(3) column(5). The high and low bytes each give their share of it.
struct BitmapTranslation {
    std::array<uint16_t, 256> fromHigh{};  // third, column bits 4-2
    std::array<uint16_t, 256> fromLow{};   // column bits 1-0, row, line
};

constexpr BitmapTranslation kBitmapTranslation = [] {
    BitmapTranslation t{};
    for (unsigned b = 0; b < 256; ++b) {
        t.fromHigh[b] = uint16_t((b & 0xF8) << 8 | (b & 0x07) << 2);
        const unsigned columnRow = b & 0xF8;  // rotated left by two: row, column bits 1-0
        t.fromLow[b] = uint16_t((b & 0x07) << 8 | ((columnRow << 2 | columnRow >> 6) & 0xFF));
    }
    return t;
}();

}  // namespace

LcmpParameters lcmpParameters(const uint8_t* input, size_t size) {
    const auto byte = [&](size_t at) -> uint8_t { return at < size ? input[at] : 0; };
    if (size >= 4 && std::memcmp(input, "LCMP", 4) == 0) {
        const size_t at = uint8_t(byte(7) + 8);
        const uint8_t c = byte(at);
        return {uint16_t(kScreenAddress + (c & 3) * 2048), uint8_t((c ^ 0x58) & 0xFC), c, at + 1};
    }
    return {uint16_t(byte(2) << 8), byte(96), byte(145), 154};
}

uint16_t spectrumAddress(uint16_t packed, uint8_t bitmapLimit, uint8_t attributeShift) {
    const uint8_t high = uint8_t(packed >> 8);
    const uint8_t low = uint8_t(packed);
    if (high >= bitmapLimit) return uint16_t(uint8_t(high + attributeShift) << 8 | low);
    return kBitmapTranslation.fromHigh[high] | kBitmapTranslation.fromLow[low];
}

void unpackLcmp(uint8_t* screen, const uint8_t* input, size_t size) {
    std::fill(screen + kAttributeOffset, screen + kScreenBytes, kAttributesBeforeUnpacking);
    const LcmpParameters p = lcmpParameters(input, size);
    BitReader in(input, size, p.stream);
    uint16_t destination = p.start;

    // Stores a byte at the destination; false when its screen offset is past the attributes,
    // which ends the unpacking.
    const auto put = [&](uint8_t value) {
        const size_t at = spectrumAddress(destination, p.bitmapLimit, p.attributeShift) % 8192u;
        if (at >= kScreenBytes) return false;
        screen[at] = value;
        ++destination;
        return true;
    };

    const uint8_t first = in.byte();
    if (in.overrun() || !put(first)) return;
    for (;;) {
        if (in.bit()) {
            const uint8_t literal = in.byte();
            if (in.overrun() || !put(literal)) return;
            continue;
        }
        // The copy moves bytes while an 8-bit counter counts up from n to 256.
        const uint8_t count = numberCode(in);
        uint8_t n = uint8_t(count - (count >= 0xFA));
        if (count == 0xF9) {
            const uint8_t explicitCount = in.byte();
            if (explicitCount == 0) return;  // the end code
            n = uint8_t(explicitCount - 1);
        }
        const uint8_t offsetHigh = numberCode(in);
        const bool backwards = in.bit() != 0;
        const uint8_t offsetLow = in.byte();
        if (in.overrun()) return;
        if (offsetHigh < 0xFD) --n;  // far offsets copy one byte more
        uint16_t from = uint16_t(destination + (offsetHigh << 8 | offsetLow));
        do {
            const int at =
                int(spectrumAddress(from, p.bitmapLimit, p.attributeShift)) - kScreenAddress;
            if (at < 0 || at >= int(kScreenBytes) || !put(screen[at])) return;
            from = uint16_t(backwards ? from - 1 : from + 1);
        } while (++n != 0);
    }
}

LcmpScreen::LcmpScreen(const uint8_t* bytes) : ScreenImage(bytes, kScreenBytes) {
    if (!ok()) return;
    unpack(bytes);
    renderNormal();
}

void LcmpScreen::unpack(const uint8_t* bytes) {
    unpackLcmp(source.get(), bytes, kInputBufferSize);
}

}  // namespace zx
