// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/indexed_screen.h"

#include <algorithm>
#include <cstring>

#include "image/drawing.h"
#include "image/palette.h"

namespace zx {
namespace {

size_t bytesOf(PictureSize size, int bits) {
    return size_t(std::max(size.width, 1)) * size_t(std::max(size.height, 1)) * size_t(bits) / 8;
}

// Eight lookups made into one vector (GCC and Clang) and stored at once.
using EightColours = uint32_t __attribute__((vector_size(32)));

inline void lookUpEight(uint32_t* out, const uint8_t* in, const uint32_t* colours) {
    const EightColours eight = {colours[in[0]], colours[in[1]], colours[in[2]], colours[in[3]],
                                colours[in[4]], colours[in[5]], colours[in[6]], colours[in[7]]};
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
        for (; x + 8 <= size.width; x += 8) lookUpEight(out + x, in + x, colours);
        for (; x < size.width; ++x) out[x] = colours[in[x]];
    }
}

ZX_DRAWING_CLONES void drawRows8(uint32_t* pixels, PictureSize size, const uint8_t* in,
                                 const uint32_t* colours) {
    drawRows8Of<false>(pixels, size, in, colours, nullptr);
}

ZX_DRAWING_CLONES void drawRows8Keeping(uint32_t* pixels, PictureSize size, const uint8_t* in,
                                        const uint32_t* colours, uint8_t* keep) {
    drawRows8Of<true>(pixels, size, in, colours, keep);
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

ZX_DRAWING_CLONES void drawColumns8(uint32_t* pixels, PictureSize size, const uint8_t* in,
                                    const uint32_t* colours) {
    // Sixteen columns at a time: their bytes (16 x H) stay in the cache while each row's 16
    // pixels, one cache line, are written whole.
    const size_t step = size_t(size.height);
    for (int32_t x0 = 0; x0 < size.width; x0 += 16) {
        const int32_t x1 = std::min(size.width, x0 + 16);
        for (int32_t y = 0; y < size.height; ++y) {
            uint32_t* out = pixels + pixelIndex(size, 0, y);
            const uint8_t* column = in + y;
            for (int32_t x = x0; x < x1; ++x) out[x] = colours[column[step * size_t(x)]];
        }
    }
}

ZX_DRAWING_CLONES void drawColumns4(uint32_t* pixels, PictureSize size, const uint8_t* in,
                                    const uint32_t* colours) {
    // Each byte's two pixels at once, from a table of the 256 pairs; eight columns (sixteen
    // pixels) at a time, as drawColumns8.
    uint64_t pairs[256];
    for (size_t b = 0; b < 256; ++b) pairs[b] = uint64_t(colours[b & 15]) << 32 | colours[b >> 4];
    const size_t step = size_t(size.height);
    const int32_t half = size.width / 2;
    for (int32_t c0 = 0; c0 < half; c0 += 8) {
        const int32_t c1 = std::min(half, c0 + 8);
        for (int32_t y = 0; y < size.height; ++y) {
            uint32_t* out = pixels + pixelIndex(size, 0, y);
            const uint8_t* column = in + y;
            for (int32_t c = c0; c < c1; ++c) {
                std::memcpy(out + 2 * c, &pairs[column[step * size_t(c)]], sizeof(uint64_t));
            }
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
