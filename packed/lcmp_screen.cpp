// SPDX-License-Identifier: GPL-2.0-or-later
#include "packed/lcmp_screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "image/screen.h"
#include "packed/bit_reader.h"

namespace zx {
namespace {

constexpr uint16_t kScreenAddress = 0x4000;
constexpr uint8_t kAttributesBeforeUnpacking = 0x47;  // bright white ink on black

// The number code of the grammar (lcmp_screen.h) as a table by the next seven bits: the number
// and the length of its code. No code is longer, and no whole byte is read within one, so a peek
// of seven bits reads what seven bits would.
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

[[gnu::always_inline]] inline uint8_t numberCode(BitReader& in) {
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

namespace {

// A copy's length: its 8-bit counter runs from n up to 256, so 256 less the counter, 256 from 0.
size_t copyLength(uint8_t n) { return 256u - n; }

// A copy, read after its 0 flag: count code, [count byte], offset code, direction bit and offset
// low byte, as the grammar has them.
struct Copy {
    size_t length;
    uint16_t offset;
    bool backwards;
};

// False at the end code or where the stream runs out.
[[gnu::always_inline]] inline bool readCopy(BitReader& in, Copy& copy) {
    const uint8_t count = numberCode(in);
    uint8_t n = uint8_t(count - (count >= 0xFA));
    if (count == 0xF9) {
        const uint8_t explicitCount = in.byte();
        if (explicitCount == 0) return false;  // the end code
        n = uint8_t(explicitCount - 1);
    }
    const uint8_t offsetHigh = numberCode(in);
    copy.backwards = in.bit() != 0;
    const uint8_t offsetLow = in.byte();
    if (in.overrun()) return false;
    if (offsetHigh < 0xFD) --n;  // far offsets copy one byte more
    copy.length = copyLength(n);
    copy.offset = uint16_t(offsetHigh << 8 | offsetLow);
    return true;
}

// Where every packer starts: at the top of screen third t, through the bitmap up to the limit,
// then on into the attributes of third t and after. Every byte written then has a screen offset
// of its own, and a copy reading packed address a reads the (a - start)th byte written or, while
// that is not written yet, the screen as it was. So the bytes are unpacked into one line in
// packed order, literals and copies move along it without translating an address, and the line
// is put in place at the end.
struct PackedOrder {
    bool usable = false;
    size_t third = 0;        // of the first byte
    size_t bitmapBytes = 0;  // written before the attributes
    size_t total = 0;        // the write after these would fall past the screen
};

PackedOrder packedOrder(const LcmpParameters& p) {
    PackedOrder order;
    const unsigned high = p.start >> 8;
    if ((p.start & 0x07FF) != 0 || high < 0x40 || high >= 0x58 || p.bitmapLimit % 8 != 0 ||
        p.bitmapLimit <= high || p.bitmapLimit > 0x58) {
        return order;
    }
    order.third = (high - 0x40) / 8;
    if (uint8_t(p.bitmapLimit + p.attributeShift) != 0x58 + order.third) return order;
    order.usable = true;
    order.bitmapBytes = (size_t(p.bitmapLimit) << 8) - p.start;
    order.total = order.bitmapBytes + kScreenBytes - kBitmapBytes - 256 * order.third;
    return order;
}

// The bytes in packed order, with 8 bytes of slack for whole-word moves.
using PackedLine = std::array<uint8_t, kScreenBytes + 8>;

// The ways of making a copy in the line: `n` bytes to line[k] on, the first read at line[j].
// Each returns how many bytes it moved; the words write up to 7 bytes past the n, into what the
// next item writes over (or the slack).

// Forward, the source already written (j < k): the reads stay behind the writes, also where the
// copy repeats bytes it has just written. Distance k - j of 8 or more: whole words; closer: byte
// by byte, in fixed runs of eight.
[[gnu::always_inline]] inline size_t copyForwardInLine(PackedLine& line, size_t k, size_t j,
                                                      size_t n) {
    size_t i = 0;
    if (k - j >= 8) {
        do {
            std::memcpy(&line[k + i], &line[j + i], 8);
        } while ((i += 8) < n);
    } else {
        do {
            for (size_t b = 0; b < 8; ++b) line[k + i + b] = line[j + i + b];
        } while ((i += 8) < n);
    }
    return n;
}

// Backward, the source already written (j < k) with n rounded up to whole words reaching no
// further down than byte 0 (j + 1 >= that): words with their bytes reversed.
[[gnu::always_inline]] inline size_t copyBackwardWordsInLine(PackedLine& line, size_t k, size_t j,
                                                            size_t n) {
    for (size_t i = 0; i < n; i += 8) {
        uint64_t word;
        std::memcpy(&word, &line[j - i - 7], 8);
        word = reversedBytes(word);
        std::memcpy(&line[k + i], &word, 8);
    }
    return n;
}

// Backward, the source already written (j < k) and the n bytes reaching no further down than
// byte 0 (j + 1 >= n): byte by byte.
[[gnu::always_inline]] inline size_t copyBackwardInLine(PackedLine& line, size_t k, size_t j,
                                                       size_t n) {
    for (size_t i = 0; i < n; ++i) line[k + i] = line[j - i];
    return n;
}

// Unpacks into `line` and returns how many bytes were written; `screen` is read where a copy
// reads what the stream has not written.
size_t unpackInPackedOrder(PackedLine& line, const uint8_t* screen, const uint8_t* input,
                           size_t size, const LcmpParameters& p, const PackedOrder& order) {
    BitReader in(input, size, p.stream);
    const size_t total = order.total;
    size_t k = 0;  // bytes written

    // A run of literals: the 1 bits at the front of the bit buffer are literal flags, and with
    // no bit taken between them their bytes stand one after another in the stream. False when
    // the run is cut short by the end of the stream or of the screen.
    const auto literals = [&](int ones) {
        const size_t n = std::min({size_t(ones), in.bytesLeft(), total - k});
        in.skipBits(int(n));
        in.takeBytes(line.data() + k, n);
        k += n;
        return n == size_t(ones);
    };

    // Anything else (the source not yet written, or backward reaching below byte 0): byte by
    // byte through the address rule, from the line where the byte is written by then and from
    // the screen as it was where it is not; stops at the first read outside the screen.
    const auto copyByAddress = [&](uint16_t from, bool backwards, size_t n) {
        size_t moved = 0;
        for (; moved < n; ++moved) {
            const size_t j = uint16_t(from - p.start);
            if (j < k + moved) {
                line[k + moved] = line[j];
            } else {
                const int at =
                    int(spectrumAddress(from, p.bitmapLimit, p.attributeShift)) - kScreenAddress;
                if (at < 0 || at >= int(kScreenBytes)) break;
                line[k + moved] = screen[at];
            }
            from = uint16_t(backwards ? from - 1 : from + 1);
        }
        return moved;
    };

    // One copy, its bytes cut at the end of the screen. False at the end code, where the stream
    // runs out and where the copy is cut short.
    const auto copy = [&] {
        in.skipBits(1);
        Copy c;
        if (!readCopy(in, c)) return false;
        const uint16_t from = uint16_t(p.start + k + c.offset);
        const size_t j = uint16_t(from - p.start);  // the line byte the first read is from
        const size_t n = std::min(c.length, total - k);
        const bool written = j < k;
        size_t moved;
        if (written && !c.backwards) {
            moved = copyForwardInLine(line, k, j, n);
        } else if (written && c.backwards && j + 1 >= (n + 7) / 8 * 8) {
            moved = copyBackwardWordsInLine(line, k, j, n);
        } else if (written && c.backwards && j + 1 >= n) {
            moved = copyBackwardInLine(line, k, j, n);
        } else {
            moved = copyByAddress(from, c.backwards, n);
        }
        k += moved;
        return moved == c.length;
    };

    const uint8_t first = in.byte();
    if (in.overrun()) return 0;
    line[k++] = first;
    // Item by item until one ends the unpacking.
    for (;;) {
        if (const int ones = in.leadingOnes(); ones > 0) {
            if (!literals(ones)) break;
        } else if (!copy()) {
            break;
        }
    }
    return k;
}

// Puts the first `bitmap` bytes of the line in place, a cell's eight bytes at a time.
void placeCellByCell(uint8_t* thirds, const uint8_t* line, size_t bitmap) {
    size_t j = 0;
    for (; j + 8 <= bitmap; j += 8) {
        uint8_t* cell = thirds + (j >> 11) * 2048 + (j >> 3 & 7) * 32 + (j >> 6 & 31);
#pragma GCC unroll 8
        for (size_t pixelLine = 0; pixelLine < 8; ++pixelLine) cell[256 * pixelLine] = line[j + pixelLine];
    }
    for (; j < bitmap; ++j) {
        thirds[(j >> 11) * 2048 + (j & 7) * 256 + (j >> 3 & 7) * 32 + (j >> 6 & 31)] = line[j];
    }
}

// Puts whole thirds in place eight cells at a time: the eight cells of a character row from
// column c on are eight words, each holding a cell's lines 0 to 7 from its lowest byte up;
// transposed as an 8 x 8 matrix of bytes, word l holds pixel line l of the eight columns, which
// is eight consecutive screen bytes. (For hosts that store words from the lowest byte.)
void placeWholeThirds(uint8_t* thirds, const uint8_t* line, size_t count) {
    const auto swap = [](uint64_t& x, uint64_t& y, int shift, uint64_t mask) {
        const uint64_t t = ((x >> shift) ^ y) & mask;
        y ^= t;
        x ^= t << shift;
    };
    for (size_t third = 0; third < count; ++third) {
        for (size_t row = 0; row < 8; ++row) {
            for (size_t column = 0; column < 32; column += 8) {
                uint64_t w[8];
                for (size_t i = 0; i < 8; ++i) {
                    std::memcpy(&w[i], line + third * 2048 + (column + i) * 64 + row * 8, 8);
                }
                for (size_t i = 0; i < 8; i += 2) swap(w[i], w[i + 1], 8, 0x00FF00FF00FF00FFu);
                for (size_t i : {0, 1, 4, 5}) swap(w[i], w[i + 2], 16, 0x0000FFFF0000FFFFu);
                for (size_t i = 0; i < 4; ++i) swap(w[i], w[i + 4], 32, 0x00000000FFFFFFFFu);
                uint8_t* at = thirds + third * 2048 + row * 32 + column;
                for (size_t l = 0; l < 8; ++l) std::memcpy(at + 256 * l, &w[l], 8);
            }
        }
    }
}

// Bitmap byte j of the line is pixel line j % 8 of the cell in character row (j / 8) % 8 and
// column (j / 64) % 32 of screen third t + j / 2048; the attributes follow those of third t.
void placeInScreen(uint8_t* screen, const PackedLine& line, size_t written,
                   const PackedOrder& order) {
    const size_t bitmap = std::min(written, order.bitmapBytes);
    uint8_t* thirds = screen + 2048 * order.third;
    if (std::endian::native == std::endian::little && bitmap == order.bitmapBytes) {
        placeWholeThirds(thirds, line.data(), bitmap / 2048);
    } else {
        placeCellByCell(thirds, line.data(), bitmap);
    }
    if (written > order.bitmapBytes) {
        std::memcpy(screen + kAttributeOffset + 256 * order.third, &line[order.bitmapBytes],
                    written - order.bitmapBytes);
    }
}

}  // namespace

// The definition: the grammar read item by item, each byte written at its translated address
// and each copied byte read at one.
void unpackLcmpByAddress(uint8_t* screen, const uint8_t* input, size_t size) {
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
        Copy copy;
        if (!readCopy(in, copy)) return;
        uint16_t from = uint16_t(destination + copy.offset);
        for (size_t moved = 0; moved < copy.length; ++moved) {
            const int at =
                int(spectrumAddress(from, p.bitmapLimit, p.attributeShift)) - kScreenAddress;
            if (at < 0 || at >= int(kScreenBytes) || !put(screen[at])) return;
            from = uint16_t(copy.backwards ? from - 1 : from + 1);
        }
    }
}

// The fast way, where the parameters allow it; the same screen as the definition.
void unpackLcmp(uint8_t* screen, const uint8_t* input, size_t size) {
    const LcmpParameters p = lcmpParameters(input, size);
    const PackedOrder order = packedOrder(p);
    if (!order.usable) {
        unpackLcmpByAddress(screen, input, size);
        return;
    }
    std::fill(screen + kAttributeOffset, screen + kScreenBytes, kAttributesBeforeUnpacking);
    PackedLine line;
    placeInScreen(screen, line, unpackInPackedOrder(line, screen, input, size, p, order), order);
}

LcmpScreen::LcmpScreen(InputBytes input) : ScreenImage(input, kScreenBytes) {
    if (!ok()) return;
    unpack(input);
    renderNormal();
}

void LcmpScreen::unpack(InputBytes input) {
    unpackLcmp(source.get(), input.data(), input.size());
}

}  // namespace zx
