// SPDX-License-Identifier: GPL-2.0-or-later
// Encoders for the packed kinds, for tests, fuzz seeds and benchmarks: they make files that the
// converter's decoders must turn back into exactly the screen, planes or sprites they were made
// from. Header-only, no test framework inside.
//
//   packLcmp(screen6912, options)  an LCMP-packed screen, either container form, full or partial
//   pack888(planes18432)           a ".888" stream of three linear-layout planes
//   spriteFromScreen / makeBitFile a ".bit" sprite file
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zx::test {

// The writing side of the packed kinds' bit stream: bits go most significant first into a
// bit-buffer byte that takes its place in the output when its first bit is written; whole bytes
// are appended directly. A reader that fetches a bit-buffer byte only when it needs a bit then
// finds every byte where this writer put it.
class BitWriter {
public:
    void bit(unsigned b) {
        if (left_ == 0) {
            buffer_ = out.size();
            out.push_back(0);
            left_ = 8;
        }
        --left_;
        if (b & 1) out[buffer_] = uint8_t(out[buffer_] | 1u << left_);
    }
    void bits(unsigned value, int n) {
        for (int i = n - 1; i >= 0; --i) bit(value >> i & 1);
    }
    void byte(uint8_t b) { out.push_back(b); }

    std::vector<uint8_t> out;

private:
    size_t buffer_ = 0;
    int left_ = 0;
};

// ---- LCMP packed screen -------------------------------------------------------------------

struct LcmpPackOptions {
    bool selfUnpacking = false;  // the 154-byte code block form instead of "LCMP"
    int firstThird = 0;          // first screen third held (0-2)
    int thirdsLeftOut = 0;       // thirds left out at the bottom (0-2, firstThird + this <= 2)
    uint8_t parameterGap = 0;  // LCMP form: byte 7 (0 to 0xF7), the parameter byte lies at gap + 8
    bool endCode = true;       // a full screen also ends by itself without one
    int maxLength = 256;       // longest copy used (below 2: literals only)
    int window = 5888;         // farthest offset used (1 to 5888)
    bool backwardCopies = true;  // may copy with the source moving down
};

struct LcmpPackStats {
    int literals = 0;
    int forwardCopies = 0;
    int backwardCopies = 0;
    int shortCounts = 0;     // count in the number code alone
    int explicitCounts = 0;  // count code F9 and a count byte
    int nearCopies = 0;      // offset -1 to -768
    int farCopies = 0;       // offset -769 to -5888
    size_t bytes = 0;        // screen bytes in the stream
};

inline void putNumberCode(BitWriter& w, uint8_t value) {
    if (value == 0xFF) {
        w.bit(1);
    } else if (value >= 0xFD) {
        w.bits(0b001 | unsigned(value - 0xFD) << 1, 3);  // 0 a1 1
    } else if (value >= 0xF9) {
        const unsigned a = value - 0xF9u;  // 0 a1 0 a2 1
        w.bits((a >> 1) << 3 | (a & 1) << 1 | 1, 5);
    } else {
        const unsigned a = value - 0xE9u;  // 0 a1 0 a2 0 a3 a4
        w.bits((a >> 3 & 1) << 5 | (a >> 2 & 1) << 3 | (a & 3), 7);
    }
}

// The screen bytes a stream with these options holds, in packed order: the bitmap of each third
// column by column (character rows, then pixel lines, within a column), then their attributes.
inline std::vector<uint8_t> lcmpPackedOrder(const uint8_t* screen, int firstThird,
                                            int thirdsLeftOut) {
    std::vector<uint8_t> sequence;
    for (int t = firstThird; t <= 2 - thirdsLeftOut; ++t) {
        for (int k = 0; k < 32; ++k) {
            for (int r = 0; r < 8; ++r) {
                for (int p = 0; p < 8; ++p)
                    sequence.push_back(screen[t * 2048 + p * 256 + r * 32 + k]);
            }
        }
    }
    sequence.insert(sequence.end(), screen + 6144 + firstThird * 256,
                    screen + 6144 + (3 - thirdsLeftOut) * 256);
    return sequence;
}

inline std::vector<uint8_t> packLcmp(const uint8_t* screen6912, const LcmpPackOptions& options = {},
                                     LcmpPackStats* stats = nullptr) {
    const std::vector<uint8_t> seq =
        lcmpPackedOrder(screen6912, options.firstThird, options.thirdsLeftOut);
    const int n = int(seq.size());
    LcmpPackStats counted;
    counted.bytes = seq.size();
    BitWriter w;
    w.byte(seq[0]);
    ++counted.literals;
    for (int i = 1; i < n;) {
        // Longest match; on a tie the nearer offset, forwards before backwards.
        int bestLength = 0, bestDistance = 0;
        bool bestBackwards = false;
        const int reach = std::min(i, options.window);
        for (int d = 1; d <= reach; ++d) {
            for (int backwards = 0; backwards < 2; ++backwards) {
                if (backwards && !options.backwardCopies) continue;
                int length = 0;
                while (i + length < n && length < options.maxLength) {
                    const int from = backwards ? i - d - length : i - d + length;
                    if (from < 0 || seq[from] != seq[i + length]) break;
                    ++length;
                }
                if (length == 2 && d > 768) continue;  // a far copy moves 1 or at least 3 bytes
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = d;
                    bestBackwards = backwards != 0;
                }
            }
        }
        if (bestLength < 2) {
            w.bit(1);
            w.byte(seq[i]);
            ++counted.literals;
            ++i;
            continue;
        }
        const bool far = bestDistance > 768;
        const int len = bestLength;
        w.bit(0);
        // Counts: near 2-7 -> FF-FA, 8-23 -> F8-E9; far 3-8 -> FF-FA, 9-24 -> F8-E9; longer
        // ones F9 and a count byte X (near: 257 - X bytes, far: 258 - X bytes).
        const int shortFrom = far ? 3 : 2;
        if (len >= shortFrom && len < shortFrom + 6) {
            putNumberCode(w, uint8_t(257 + (far ? 1 : 0) - len));
            ++counted.shortCounts;
        } else if (len < shortFrom + 22) {
            putNumberCode(w, uint8_t(256 + (far ? 1 : 0) - len));
            ++counted.shortCounts;
        } else {
            putNumberCode(w, 0xF9);
            w.byte(uint8_t(257 + (far ? 1 : 0) - len));
            ++counted.explicitCounts;
        }
        const unsigned offset = 65536u - unsigned(bestDistance);
        putNumberCode(w, uint8_t(offset >> 8));
        w.bit(bestBackwards ? 1 : 0);
        w.byte(uint8_t(offset));
        ++(bestBackwards ? counted.backwardCopies : counted.forwardCopies);
        ++(far ? counted.farCopies : counted.nearCopies);
        i += len;
    }
    if (options.endCode) {
        w.bit(0);
        putNumberCode(w, 0xF9);
        w.byte(0);
    }

    const uint8_t c = uint8_t(options.firstThird + 8 * options.thirdsLeftOut);
    std::vector<uint8_t> file;
    if (options.selfUnpacking) {
        // Stands in for the Spectrum unpacking routine: only the parameter bytes and the bytes by
        // which the form is recognised matter.
        file.assign(154, 0x00);
        file[0] = 0xF3;  // di
        file[1] = 0x21;
        file[2] = uint8_t(0x40 + (c & 3) * 8);  // start address high byte
        file[3] = 0xD9;
        file[4] = 0x11;
        file[5] = 0x8E;
        file[6] = 0x00;
        file[96] = uint8_t((c ^ 0x58) & 0xFC);  // bitmap limit
        file[145] = c;                          // attribute shift
    } else {
        // Gaps up to 0xF7 only: a larger one would put the parameter byte inside the header.
        file.assign(size_t(options.parameterGap) + 9, 0);
        std::copy_n("LCMP", 4, file.begin());
        file[7] = options.parameterGap;
        file.back() = c;
    }
    file.insert(file.end(), w.out.begin(), w.out.end());
    if (stats) *stats = counted;
    return file;
}

// ---- Packed 888 picture -------------------------------------------------------------------

struct Pack888Stats {
    int raw = 0;
    int uniform = 0;
    int repeats = 0;
    std::array<int, 7> palettes{};  // by number of colours, 2 to 6
};

// Pixel codes by number of colours, entry 0 first.
// clang-format off
inline constexpr std::string_view kPack888PixelCodes[7][6] = {
    {}, {},
    {"0", "1"},
    {"0", "10", "11"},
    {"00", "01", "10", "11"},
    {"00", "01", "10", "110", "111"},
    {"00", "01", "100", "101", "110", "111"},
};
// clang-format on

// `planes18432`: red, green and blue planes of 6144 bytes, linear layout.
inline std::vector<uint8_t> pack888(const uint8_t* planes18432, Pack888Stats* stats = nullptr) {
    BitWriter w;
    Pack888Stats counted;
    std::array<uint8_t, 6> palette{};  // the decoder's state before any palette: black, 1 colour
    int colours = 1;
    for (int cell = 0; cell < 768; ++cell) {
        const size_t at = size_t(cell / 32) * 256 + size_t(cell % 32);
        // Each pixel's colour value as a palette pixel reads it: bit 0 blue, 1 red, 2 green.
        std::array<uint8_t, 64> pixel{};
        std::array<int, 8> frequency{};
        for (int line = 0; line < 8; ++line) {
            const uint8_t r = planes18432[at + 32 * line];
            const uint8_t g = planes18432[6144 + at + 32 * line];
            const uint8_t b = planes18432[12288 + at + 32 * line];
            for (int x = 0; x < 8; ++x) {
                const int s = 7 - x;
                const uint8_t v = uint8_t((b >> s & 1) | (r >> s & 1) << 1 | (g >> s & 1) << 2);
                pixel[8 * line + x] = v;
                ++frequency[v];
            }
        }
        std::array<uint8_t, 8> byFrequency = {0, 1, 2, 3, 4, 5, 6, 7};
        std::stable_sort(byFrequency.begin(), byFrequency.end(),
                         [&](uint8_t a, uint8_t b) { return frequency[a] > frequency[b]; });
        const int distinct =
            int(std::count_if(frequency.begin(), frequency.end(), [](int f) { return f > 0; }));

        if (distinct == 1) {
            // The same colour as a uniform cell reads it: bit 0 green, 1 red, 2 blue.
            const uint8_t v = byFrequency[0];
            const uint8_t uniform = uint8_t((v >> 2 & 1) | (v >> 1 & 1) << 1 | (v & 1) << 2);
            if (colours == 1 && palette[0] == uniform) {
                w.bits(1, 3);
                ++counted.repeats;
            } else {
                w.bits(2, 3);
                w.bits(uniform, 3);
                palette[0] = uniform;
                colours = 1;
                ++counted.uniform;
            }
            continue;
        }

        // Bits of the pixel codes with a given palette, or -1 if a colour is missing from it.
        const auto pixelBits = [&](const std::array<uint8_t, 6>& entries, int count) {
            int total = 0;
            for (int v = 0; v < 8; ++v) {
                if (!frequency[v]) continue;
                const auto found = std::find(entries.begin(), entries.begin() + count, uint8_t(v));
                if (found == entries.begin() + count) return -1;
                total +=
                    frequency[v] * int(kPack888PixelCodes[count][found - entries.begin()].size());
            }
            return total;
        };
        const int rawCost = 3 + 192;
        const int repeatBits = colours >= 2 ? pixelBits(palette, colours) : -1;
        std::array<uint8_t, 6> fresh{};
        int freshCost = 1 << 30;
        if (distinct <= 6) {
            std::copy(byFrequency.begin(), byFrequency.begin() + distinct, fresh.begin());
            freshCost = 3 + 3 * distinct + pixelBits(fresh, distinct);
        }
        const int repeatCost = repeatBits < 0 ? 1 << 30 : 3 + repeatBits;
        const auto writePixels = [&](const std::array<uint8_t, 6>& entries, int count) {
            for (uint8_t v : pixel) {
                const auto e =
                    std::find(entries.begin(), entries.begin() + count, v) - entries.begin();
                for (char bit : kPack888PixelCodes[count][e]) w.bit(bit == '1');
            }
        };
        if (repeatCost <= freshCost && repeatCost <= rawCost) {
            w.bits(1, 3);
            writePixels(palette, colours);
            ++counted.repeats;
        } else if (freshCost <= rawCost) {
            w.bits(unsigned(distinct + 1), 3);
            for (int e = distinct - 1; e >= 0; --e) w.bits(fresh[e], 3);  // highest entry first
            palette = fresh;
            colours = distinct;
            writePixels(palette, colours);
            ++counted.palettes[distinct];
        } else {
            w.bits(0, 3);
            for (int line = 0; line < 8; ++line) {
                for (int plane = 0; plane < 3; ++plane)
                    w.byte(planes18432[plane * 6144 + at + 32 * line]);
            }
            ++counted.raw;
        }
    }
    if (stats) *stats = counted;
    return w.out;
}

// ---- BIT sprite file ----------------------------------------------------------------------

struct BitSprite {
    int width = 0;   // in cells
    int height = 0;  // in cells
    bool attributes = false;
    std::vector<uint8_t> lines;           // cell (r, c) line k at ((r * width) + c) * 8 + k
    std::vector<uint8_t> attributeBytes;  // cell (r, c) at r * width + c
};

// The top-left width x height cells of a screen as a sprite.
inline BitSprite spriteFromScreen(const uint8_t* screen6912, int width, int height,
                                  bool attributes) {
    BitSprite sprite{width, height, attributes, {}, {}};
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            for (int k = 0; k < 8; ++k)
                sprite.lines.push_back(screen6912[(r / 8) * 2048 + k * 256 + (r % 8) * 32 + c]);
            sprite.attributeBytes.push_back(screen6912[6144 + r * 32 + c]);
        }
    }
    return sprite;
}

// A sprite file: "BIT", the count, four zero bytes, the table, then each sprite's cell records
// (line mask, the deltas that change, the attribute byte if the sprite has them).
inline std::vector<uint8_t> makeBitFile(const std::vector<BitSprite>& sprites) {
    std::vector<uint8_t> file = {'B', 'I', 'T', uint8_t(sprites.size()), 0, 0, 0, 0};
    file.resize(8 + 4 * sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        const BitSprite& s = sprites[i];
        const unsigned location = unsigned(file.size()) | (s.attributes ? 0x8000u : 0u);
        file[8 + 4 * i] = uint8_t(s.width);
        file[9 + 4 * i] = uint8_t(s.height);
        file[10 + 4 * i] = uint8_t(location);
        file[11 + 4 * i] = uint8_t(location >> 8);
        for (size_t cell = 0; cell < size_t(s.width) * size_t(s.height); ++cell) {
            const size_t maskAt = file.size();
            file.push_back(0);
            uint8_t above = 0, delta = 0;
            for (int k = 0; k < 8; ++k) {
                const uint8_t line = s.lines[cell * 8 + size_t(k)];
                if (uint8_t(above ^ line) != delta) {
                    delta = uint8_t(above ^ line);
                    file[maskAt] = uint8_t(file[maskAt] | 1u << k);
                    file.push_back(delta);
                }
                above = line;
            }
            if (s.attributes) file.push_back(s.attributeBytes[cell]);
        }
    }
    return file;
}

}  // namespace zx::test
