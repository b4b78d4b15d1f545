// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/indexed_screen.h"

// A build that marks ZX_DRAWING_CLONES itself (empty: the baseline alone) gets no AVX-512 drawing.
#if !defined(ZX_DRAWING_CLONES) && defined(__x86_64__) && defined(__linux__) && \
    (defined(__GNUC__) || defined(__clang__))
#define ZX_INDEXED_BYTE_PLANES 1
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "image/drawing.h"
#include "image/palette.h"

namespace zx {
namespace {

size_t bytesOf(PictureSize size, int bits) {
    return size_t(std::max(size.width, 1)) * size_t(std::max(size.height, 1)) * size_t(bits) / 8;
}

// Eight index bytes as one word, byte k the k-th: one read where eight would fill the
// processor's load ports alongside the colours' lookups.
inline uint64_t eightBytes(const uint8_t* in) {
    uint64_t word;
    std::memcpy(&word, in, sizeof word);
    return word;
}

inline uint8_t byteOf(uint64_t word, int k) {
    return uint8_t(word >> (8 * k));
}

// Eight lookups made into one vector (GCC and Clang) and stored at once.
using EightColours = uint32_t __attribute__((vector_size(32)));

inline void lookUpEight(uint32_t* out, uint64_t indices, const uint32_t* colours) {
    const EightColours eight = {
        colours[byteOf(indices, 0)], colours[byteOf(indices, 1)], colours[byteOf(indices, 2)],
        colours[byteOf(indices, 3)], colours[byteOf(indices, 4)], colours[byteOf(indices, 5)],
        colours[byteOf(indices, 6)], colours[byteOf(indices, 7)]};
    std::memcpy(out, &eight, sizeof eight);
}

// Each row is drawn from the top, `out` its first pixel; a row of a column-ordered picture reads
// one byte of each column, `height` bytes apart.
// With `keep`, the bytes are copied there as they are read: the first drawing from the file.
template <bool copies>
inline void drawRows8Of(uint32_t* pixels, PictureSize size, const uint8_t* in,
                        const uint32_t* colours, uint8_t* keep) {
    for (int32_t y = 0; y < size.height; ++y, in += size.width) {
        uint32_t* out = pixels + pixelIndex(size, 0, y);
        if constexpr (copies) {
            std::memcpy(keep, in, size_t(size.width));
            keep += size.width;
        }
        int32_t x = 0;
        for (; x + 8 <= size.width; x += 8) lookUpEight(out + x, eightBytes(in + x), colours);
        for (; x < size.width; ++x) out[x] = colours[in[x]];
    }
}

ZX_DRAWING_CLONES void drawRows8Lookups(uint32_t* pixels, PictureSize size, const uint8_t* in,
                                        const uint32_t* colours) {
    drawRows8Of<false>(pixels, size, in, colours, nullptr);
}

ZX_DRAWING_CLONES void drawRows8LookupsKeeping(uint32_t* pixels, PictureSize size,
                                               const uint8_t* in, const uint32_t* colours,
                                               uint8_t* keep) {
    drawRows8Of<true>(pixels, size, in, colours, keep);
}

#ifdef ZX_INDEXED_BYTE_PLANES
// With AVX-512 VBMI, 64 pixels at a time from the palette split into its four byte planes
// (blue, green, red, byte 3), 256 bytes each: a plane's byte for 64 indices is two 128-byte
// lookups (index bits 0-6) and a choice by bit 7. The planes are then interleaved into the
// 64 words, four vectors of 16:
//
//     bytes  B G R 3  ->  B G | R 3 (16 bits)  ->  B G R 3 (32 bits)
//
// Interleaving works within each 128-bit lane, so vector k's lane L holds the pixels at index
// positions 16L + 4k .. 16L + 4k + 3; the indices are put in that order first (kLaneOrder), and
// vector k is then pixels 16k .. 16k + 15.
#define ZX_BYTE_PLANES_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Index position 16L + 4k + j takes pixel 16k + 4L + j.
constexpr std::array<uint8_t, 64> kLaneOrder = [] {
    std::array<uint8_t, 64> order{};
    for (int lane = 0; lane < 4; ++lane) {
        for (int k = 0; k < 4; ++k) {
            for (int j = 0; j < 4; ++j)
                order[size_t(16 * lane + 4 * k + j)] = uint8_t(16 * k + 4 * lane + j);
        }
    }
    return order;
}();

struct BytePlanes {
    __m512i table[4][4];  // plane p's entries 64q .. 64q + 63
};

// Plane p of sixteen entries is their byte p, each narrowed from its word.
ZX_BYTE_PLANES_TARGET inline void splitPalette(BytePlanes& planes, const uint32_t* colours) {
    alignas(64) uint8_t bytes[4][256];
    for (size_t i = 0; i < 256; i += 16) {
        const __m512i entries = _mm512_loadu_si512(colours + i);
        constexpr __mmask16 all = 0xFFFF;
        for (unsigned p = 0; p < 4; ++p) {
            const __m512i shifted = _mm512_maskz_srli_epi32(all, entries, 8 * p);
            _mm_store_si128(reinterpret_cast<__m128i*>(bytes[p] + i),
                            _mm512_maskz_cvtepi32_epi8(all, shifted));
        }
    }
    for (size_t p = 0; p < 4; ++p) {
        for (size_t q = 0; q < 4; ++q) planes.table[p][q] = _mm512_load_si512(bytes[p] + 64 * q);
    }
}

// One row of `width` pixels from its indices.
ZX_BYTE_PLANES_TARGET inline void drawRowPlanes(uint32_t* out, const uint8_t* in, int32_t width,
                                                const BytePlanes& planes, const uint32_t* colours) {
    const __m512i order = _mm512_loadu_si512(kLaneOrder.data());
    int32_t x = 0;
    for (; x + 64 <= width; x += 64) {
        const __m512i indices =
            _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, _mm512_loadu_si512(in + x));
        const __mmask64 upper = _mm512_movepi8_mask(indices);
        __m512i plane[4];
        for (size_t p = 0; p < 4; ++p) {
            const auto& table = planes.table[p];
            const __m512i low = _mm512_permutex2var_epi8(table[0], indices, table[1]);
            const __m512i high = _mm512_permutex2var_epi8(table[2], indices, table[3]);
            plane[p] = _mm512_mask_blend_epi8(upper, low, high);
        }
        const __m512i blueGreenLow = _mm512_unpacklo_epi8(plane[0], plane[1]);
        const __m512i blueGreenHigh = _mm512_unpackhi_epi8(plane[0], plane[1]);
        const __m512i redTopLow = _mm512_unpacklo_epi8(plane[2], plane[3]);
        const __m512i redTopHigh = _mm512_unpackhi_epi8(plane[2], plane[3]);
        _mm512_storeu_si512(out + x, _mm512_unpacklo_epi16(blueGreenLow, redTopLow));
        _mm512_storeu_si512(out + x + 16, _mm512_unpackhi_epi16(blueGreenLow, redTopLow));
        _mm512_storeu_si512(out + x + 32, _mm512_unpacklo_epi16(blueGreenHigh, redTopHigh));
        _mm512_storeu_si512(out + x + 48, _mm512_unpackhi_epi16(blueGreenHigh, redTopHigh));
    }
    for (; x < width; ++x) out[x] = colours[in[x]];
}

ZX_BYTE_PLANES_TARGET void drawRows8Planes(uint32_t* pixels, PictureSize size, const uint8_t* in,
                                           const uint32_t* colours, uint8_t* keep) {
    BytePlanes planes;
    splitPalette(planes, colours);
    for (int32_t y = 0; y < size.height; ++y, in += size.width) {
        if (keep) {
            std::memcpy(keep, in, size_t(size.width));
            keep += size.width;
        }
        drawRowPlanes(pixels + pixelIndex(size, 0, y), in, size.width, planes, colours);
    }
}

// Byte 8r + c of a tile of eight columns' eight bytes (column c's row r at 8c + r) is row r's
// column c.
constexpr std::array<uint8_t, 64> kTileTranspose = [] {
    std::array<uint8_t, 64> order{};
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) order[size_t(8 * r + c)] = uint8_t(8 * c + r);
    }
    return order;
}();

constexpr int32_t kMostBandWidth = 1024;

// A column-ordered picture whose sides are multiples of 8, at most kMostBandWidth wide: eight rows
// at a time, their indices put in rows (tiles of eight columns by eight rows, each one byte
// permutation) and then drawn as rows.
ZX_BYTE_PLANES_TARGET void drawColumns8Planes(uint32_t* pixels, PictureSize size, const uint8_t* in,
                                              const uint32_t* colours) {
    BytePlanes planes;
    splitPalette(planes, colours);
    const __m512i transpose = _mm512_loadu_si512(kTileTranspose.data());
    const size_t step = size_t(size.height), width = size_t(size.width);
    alignas(64) uint8_t band[8 * kMostBandWidth];
    for (int32_t y0 = 0; y0 < size.height; y0 += 8) {
        for (size_t x0 = 0; x0 < width; x0 += 8) {
            const uint8_t* column = in + step * x0 + size_t(y0);
            uint64_t eight[8];
            for (size_t c = 0; c < 8; ++c) std::memcpy(&eight[c], column + step * c, 8);
            const __m512i tile =
                _mm512_maskz_permutexvar_epi8(~__mmask64{0}, transpose, _mm512_loadu_si512(eight));
            alignas(64) uint8_t rows[64];
            _mm512_store_si512(rows, tile);
            for (size_t r = 0; r < 8; ++r) std::memcpy(band + r * width + x0, rows + 8 * r, 8);
        }
        for (int32_t r = 0; r < 8; ++r) {
            drawRowPlanes(pixels + pixelIndex(size, 0, y0 + r), band + size_t(r) * width,
                          size.width, planes, colours);
        }
    }
}

bool hasBytePlanes() {
    static const bool has = __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
}
#endif

void drawRows8(uint32_t* pixels, PictureSize size, const uint8_t* in, const uint32_t* colours) {
#ifdef ZX_INDEXED_BYTE_PLANES
    if (hasBytePlanes()) return drawRows8Planes(pixels, size, in, colours, nullptr);
#endif
    drawRows8Lookups(pixels, size, in, colours);
}

void drawRows8Keeping(uint32_t* pixels, PictureSize size, const uint8_t* in,
                      const uint32_t* colours, uint8_t* keep) {
#ifdef ZX_INDEXED_BYTE_PLANES
    if (hasBytePlanes()) return drawRows8Planes(pixels, size, in, colours, keep);
#endif
    drawRows8LookupsKeeping(pixels, size, in, colours, keep);
}

ZX_DRAWING_CLONES void drawRows4(uint32_t* pixels, PictureSize size, const uint8_t* in,
                                 const uint32_t* colours) {
    uint64_t pairs[256];
    for (size_t b = 0; b < 256; ++b) pairs[b] = uint64_t(colours[b & 15]) << 32 | colours[b >> 4];
    const int32_t half = size.width / 2;
    for (int32_t y = 0; y < size.height; ++y, in += half) {
        uint32_t* out = pixels + pixelIndex(size, 0, y);
        for (int32_t c = 0; c < half; ++c)
            std::memcpy(out + 2 * c, &pairs[in[c]], sizeof(uint64_t));
    }
}

// A column-ordered picture is drawn eight rows at a time: each column's eight bytes of them are
// one read, and the eight rows are written in order, a vector of lookups at a time, so that the
// stores go along rows (not down columns, a cache line a row) and the reads along columns.
//
//     column x, rows y0 .. y0 + 7:  bytes H * x + y0 .. H * x + y0 + 7  ->  one word, row r
//                                   in byte r
constexpr int32_t kBandRows = 8;

// The rows of a band, from the top.
struct BandRows {
    uint32_t* out[kBandRows];
    BandRows(uint32_t* pixels, PictureSize size, int32_t y0) {
        for (int r = 0; r < kBandRows; ++r) out[r] = pixels + pixelIndex(size, 0, y0 + r);
    }
};

ZX_DRAWING_CLONES void drawColumns8Lookups(uint32_t* pixels, PictureSize size, const uint8_t* in,
                                           const uint32_t* colours) {
    const size_t step = size_t(size.height);
    int32_t y0 = 0;
    for (; y0 + kBandRows <= size.height; y0 += kBandRows) {
        const BandRows band(pixels, size, y0);
        const uint8_t* column = in + y0;
        int32_t x = 0;
        for (; x + 8 <= size.width; x += 8) {
            uint64_t word[8];
            for (size_t k = 0; k < 8; ++k) {
                word[k] = eightBytes(column + step * size_t(x + int32_t(k)));
            }
#pragma GCC unroll 8
            for (int r = 0; r < kBandRows; ++r) {
                const EightColours eight = {
                    colours[byteOf(word[0], r)], colours[byteOf(word[1], r)],
                    colours[byteOf(word[2], r)], colours[byteOf(word[3], r)],
                    colours[byteOf(word[4], r)], colours[byteOf(word[5], r)],
                    colours[byteOf(word[6], r)], colours[byteOf(word[7], r)]};
                std::memcpy(band.out[r] + x, &eight, sizeof eight);
            }
        }
        for (; x < size.width; ++x) {
            const uint64_t word = eightBytes(column + step * size_t(x));
            for (int r = 0; r < kBandRows; ++r) band.out[r][x] = colours[byteOf(word, r)];
        }
    }
    for (; y0 < size.height; ++y0) {
        uint32_t* out = pixels + pixelIndex(size, 0, y0);
        for (int32_t x = 0; x < size.width; ++x) {
            out[x] = colours[in[step * size_t(x) + size_t(y0)]];
        }
    }
}

void drawColumns8(uint32_t* pixels, PictureSize size, const uint8_t* in, const uint32_t* colours) {
#ifdef ZX_INDEXED_BYTE_PLANES
    if (hasBytePlanes() && size.width % 8 == 0 && size.height % 8 == 0 &&
        size.width <= kMostBandWidth) {
        return drawColumns8Planes(pixels, size, in, colours);
    }
#endif
    drawColumns8Lookups(pixels, size, in, colours);
}

// Four pixel pairs made into one vector (GCC and Clang).
using FourPairs = uint64_t __attribute__((vector_size(32)));

ZX_DRAWING_CLONES void drawColumns4(uint32_t* pixels, PictureSize size, const uint8_t* in,
                                    const uint32_t* colours) {
    // Each byte's two pixels at once, from a table of the 256 pairs; eight rows at a time, as
    // drawColumns8Lookups, four columns' pairs (eight pixels) a store.
    uint64_t pairs[256];
    for (size_t b = 0; b < 256; ++b) pairs[b] = uint64_t(colours[b & 15]) << 32 | colours[b >> 4];
    const size_t step = size_t(size.height);
    const int32_t half = size.width / 2;
    int32_t y0 = 0;
    for (; y0 + kBandRows <= size.height; y0 += kBandRows) {
        const BandRows band(pixels, size, y0);
        const uint8_t* column = in + y0;
        int32_t c = 0;
        for (; c + 4 <= half; c += 4) {
            uint64_t word[4];
            for (size_t k = 0; k < 4; ++k) {
                word[k] = eightBytes(column + step * size_t(c + int32_t(k)));
            }
#pragma GCC unroll 8
            for (int r = 0; r < kBandRows; ++r) {
                const FourPairs four = {pairs[byteOf(word[0], r)], pairs[byteOf(word[1], r)],
                                        pairs[byteOf(word[2], r)], pairs[byteOf(word[3], r)]};
                std::memcpy(band.out[r] + 2 * c, &four, sizeof four);
            }
        }
        for (; c < half; ++c) {
            const uint64_t word = eightBytes(column + step * size_t(c));
            for (int r = 0; r < kBandRows; ++r) {
                std::memcpy(band.out[r] + 2 * c, &pairs[byteOf(word, r)], sizeof(uint64_t));
            }
        }
    }
    for (; y0 < size.height; ++y0) {
        uint32_t* out = pixels + pixelIndex(size, 0, y0);
        for (int32_t c = 0; c < half; ++c) {
            std::memcpy(out + 2 * c, &pairs[in[step * size_t(c) + size_t(y0)]], sizeof(uint64_t));
        }
    }
}

}  // namespace

IndexedScreen::IndexedScreen(PictureSize size, int bits, IndexOrder order)
    : ScreenImage(SourceWrittenWhole{}, bytesOf(size, bits), size), bits_(bits), order_(order) {}

size_t IndexedScreen::indexBytes() const {
    return bytesOf(size(), bits_);
}

void IndexedScreen::readIndices(std::span<const uint8_t> file, size_t at) {
    const size_t count = indexBytes();
    const size_t have = at < file.size() ? std::min(count, file.size() - at) : 0;
    std::copy_n(file.begin() + std::ptrdiff_t(at < file.size() ? at : 0), have, source.get());
    std::fill(source.get() + have, source.get() + count, 0);
}

void IndexedScreen::drawFirst(std::span<const uint8_t> file, size_t at) {
    const bool whole = at <= file.size() && file.size() - at >= indexBytes();
    if (whole && bits_ == 8 && order_ == IndexOrder::rows) {
        drawRows8Keeping(pixels.get(), size(), file.data() + at, colours256.data(), source.get());
        return;
    }
    readIndices(file, at);
    render();
}

void IndexedScreen::render() {
    const bool rows = order_ == IndexOrder::rows;
    if (bits_ == 8) {
        (rows ? drawRows8 : drawColumns8)(pixels.get(), size(), source.get(), colours256.data());
    } else {
        (rows ? drawRows4 : drawColumns4)(pixels.get(), size(), source.get(), colours256.data());
    }
}

void IndexedScreen::invert() {
    invertBytes(source.get(), indexBytes());
}

void IndexedScreen::usePalette(std::shared_ptr<const Palette> chosen) {
    palette = std::move(chosen);
    if (palette->fromFile) {
        std::copy_n(palette->entries.begin(), std::min<size_t>(palette->entries.size(), 256),
                    colours256.begin());
    }
    render();
}

}  // namespace zx
