// SPDX-License-Identifier: GPL-2.0-or-later
// Rescaling the finished picture by a percentage, nearest neighbour or bilinear.
//
// A W x H picture becomes w x h pixels, w = percent * W / 100 and h = percent * H / 100. Positions
// are 32-bit fixed point with 12 fraction bits (4096 = one source pixel). The steps are the exact
// quotients 4096 W / w and 4096 H / h rounded up (for a 256 x 192 screen 1048576 / w and
// 786432 / h); a source column past W - 1 or a row past H - 1 is taken as W - 1 or H - 1.
// Bilinear interpolation works channel by channel: first vertically in columns c and c + 1, then
// horizontally between the two, each step p + floor((s - p) * f / 4096). The right neighbour of
// column W - 1 and the upper neighbour of row H - 1 are the pixel itself. Rows are counted in
// storage order (row 0 is the picture's bottom).
//
// Sizes: a source side of up to 65536 pixels (a source column is held in 16 bits) and a scaled
// side of up to 2^30 keep every position below 2^31; a rescale past them is refused.
//
// How it is made fast, with the same results:
// - The source column and fraction of every destination column are worked out once per call.
// - Nearest: destination rows that sample the same source row are equal; each is copied.
// - Bilinear: the vertical interpolation depends only on the source column, so it is done once
//   for each of the W source columns of a destination row, a lane per channel byte. Then each
//   destination pixel takes its column's result and the right neighbour's, which lie side by
//   side, and is interpolated between them lane by lane. floor(d * f / 4096) is the high half
//   of the 16-bit product (16 d) * f, which the compiler turns into vector code: 16 d and f
//   both fit a signed 16-bit lane. For a 256-wide source (every Spectrum screen) the row of
//   vertical results has a length known when compiling; any other width has a general path.
// - Whole magnifications by 2 and 4 of a 256-wide source have exact steps (4096 / k):
//   destination column j samples column j / k with fraction (j % k) * 4096 / k, and rows
//   likewise. A destination row is then k rows of 256 pixels, one per fraction, interleaved pixel
//   by pixel: no lookup per pixel.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "image/screen_image.h"

namespace zx {
namespace {

constexpr int kLanes = 4;                   // the four bytes of a pixel
constexpr int32_t kScreenColumns = kWidth;  // the source width with the fast paths
constexpr int kRowLanes = kScreenColumns * kLanes;
constexpr int64_t kMostSourceSide = int64_t{1} << 16;
constexpr int64_t kMostScaledSide = int64_t{1} << 30;
constexpr int kFourthByte = std::endian::native == std::endian::little ? 3 : 0;  // bits 24-31

// Two pixels' bytes in memory order with the fourth byte of each cleared.
constexpr uint64_t kColourBytes = [] {
    std::array<uint8_t, 8> keep{};
    for (int k = 0; k < 8; ++k) keep[k] = k % kLanes == kFourthByte ? 0x00 : 0xFF;
    return std::bit_cast<uint64_t>(keep);
}();

// The picture being rescaled: rows bottom-up, `width` pixels apart.
struct Source {
    const uint32_t* pixels;
    int32_t width;
    int32_t height;
    const uint32_t* row(int32_t r) const { return pixels + size_t(r) * size_t(width); }
};

// The step over a source side of `sourceSide` pixels for `size` destination pixels.
int32_t stepFor(int32_t sourceSide, int32_t size) {
    const int32_t sourceFixed = sourceSide << 12;
    const int32_t step = sourceFixed / size;
    return step * size != sourceFixed ? step + 1 : step;
}

// Whether a source side of `sourceSide` pixels scales to `scaledSide` within the positions.
bool withinPositions(int64_t sourceSide, int64_t scaledSide) {
    return sourceSide <= kMostSourceSide && scaledSide >= 1 && scaledSide <= kMostScaledSide;
}

// floor(d * f / 4096) for -255 <= d <= 255 and 0 <= f <= 4095, given 16 d: the high 16 bits of
// the product.
inline int16_t scaledDifference(int16_t sixteenD, int16_t f) {
    return int16_t((int32_t(sixteenD) * f) >> 16);
}

// Where each destination column samples: its source column (limited to the last) and fraction.
struct Columns {
    int32_t width = 0;
    int32_t sourceWidth = 0;
    std::unique_ptr<uint16_t[]> column;
    std::unique_ptr<int16_t[]> fraction;  // one per lane: 4 per destination column
};

bool columnsFor(int32_t sourceWidth, int32_t width, Columns& columns) {
    columns.width = width;
    columns.sourceWidth = sourceWidth;
    columns.column.reset(new (std::nothrow) uint16_t[size_t(width)]);
    columns.fraction.reset(new (std::nothrow) int16_t[size_t(width) * kLanes]);
    if (!columns.column || !columns.fraction) return false;
    const int32_t step = stepFor(sourceWidth, width);
    int32_t x = 0;
    for (int32_t j = 0; j < width; ++j, x += step) {
        columns.column[j] = uint16_t(std::min(x >> 12, sourceWidth - 1));
        for (int k = 0; k < kLanes; ++k)
            columns.fraction[size_t(j) * kLanes + k] = int16_t(x & 4095);
    }
    return true;
}

void rescaleNearest(Source from, uint32_t* out, int32_t height, const Columns& columns) {
    const int32_t width = columns.width;
    const uint16_t* column = columns.column.get();
    const int32_t rowStep = stepFor(from.height, height);
    int32_t previous = -1;
    int32_t y = 0;
    for (int32_t i = 0; i < height; ++i, y += rowStep, out += width) {
        const int32_t r = std::min(y >> 12, from.height - 1);
        if (r == previous) {
            std::memcpy(out, out - width, size_t(width) * 4);
            continue;
        }
        previous = r;
        const uint32_t* row = from.row(r);
        for (int32_t j = 0; j < width; ++j) out[j] = row[column[j]];
    }
}

// One destination row of the bilinear mode, from storage rows `row` and `above` (the same row at
// the top edge) with row fraction `fy`; `pairs` is scratch of 8 bytes per destination pixel.
// `kColumns` is the source width, or 0 for any width: then `scratch` holds 4 bytes per source
// column and 4 more for the vertical results.
template <int32_t kColumns>
void bilinearRow(const uint8_t* row, const uint8_t* above, int16_t fy, uint8_t* out,
                 const Columns& columns, uint8_t* pairs, uint8_t* scratch) {
    // Vertical interpolation of all source columns, a byte lane per channel; then the last
    // column once more, as its own right neighbour.
    const int32_t rowLanes = (kColumns != 0 ? kColumns : columns.sourceWidth) * kLanes;
    uint8_t fixedVertical[kColumns != 0 ? kColumns * kLanes + kLanes : 1];
    uint8_t* vertical = kColumns != 0 ? fixedVertical : scratch;
    for (int32_t k = 0; k < rowLanes; ++k) {
        vertical[k] = uint8_t(row[k] + scaledDifference(int16_t((above[k] - row[k]) * 16), fy));
    }
    std::memcpy(vertical + rowLanes, vertical + rowLanes - kLanes, kLanes);

    // Each destination pixel's two vertical results side by side, the fourth bytes cleared: its
    // source column's and the right neighbour's, which follow each other in `vertical`.
    const int32_t width = columns.width;
    const uint16_t* column = columns.column.get();
    for (int32_t j = 0; j < width; ++j) {
        uint64_t pair;
        std::memcpy(&pair, vertical + size_t(column[j]) * kLanes, sizeof pair);
        pair &= kColourBytes;
        std::memcpy(pairs + size_t(j) * sizeof pair, &pair, sizeof pair);
    }
    // Horizontal interpolation between the two, lane by lane.
    const int16_t* fraction = columns.fraction.get();
    for (int32_t j = 0; j < width; ++j) {
        const uint8_t* pair = pairs + size_t(j) * 2 * kLanes;
        for (int k = 0; k < kLanes; ++k) {
            const int16_t sixteenD = int16_t((pair[kLanes + k] - pair[k]) * 16);
            out[j * kLanes + k] =
                uint8_t(pair[k] + scaledDifference(sixteenD, fraction[j * kLanes + k]));
        }
    }
}

template <int32_t kColumns>
bool rescaleBilinear(Source from, uint32_t* out, int32_t height, const Columns& columns) {
    const size_t pairBytes = size_t(columns.width) * 2 * kLanes;
    const size_t scratchBytes = kColumns != 0 ? 0 : (size_t(from.width) + 1) * kLanes;
    std::unique_ptr<uint8_t[]> pairs(new (std::nothrow) uint8_t[pairBytes + scratchBytes]);
    if (!pairs) return false;
    const int32_t rowStep = stepFor(from.height, height);
    int32_t y = 0;
    for (int32_t i = 0; i < height; ++i, y += rowStep, out += columns.width) {
        const int32_t r = std::min(y >> 12, from.height - 1);
        const uint32_t* row = from.row(r);
        const uint32_t* above = r == from.height - 1 ? row : row + from.width;
        bilinearRow<kColumns>(reinterpret_cast<const uint8_t*>(row),
                              reinterpret_cast<const uint8_t*>(above), int16_t(y & 4095),
                              reinterpret_cast<uint8_t*>(out), columns, pairs.get(),
                              pairs.get() + pairBytes);
    }
    return true;
}

// The exact whole magnifications of a 256-wide source, each source pixel becoming a k x k block.
bool exactMagnification(Source from, int32_t width, int32_t height, int32_t k) {
    return from.width == kScreenColumns && width == k * from.width && height == k * from.height &&
           stepFor(from.width, width) * k == 4096 && stepFor(from.height, height) * k == 4096;
}

// Destination pixel k c + n is pixel c of phase n, its fourth byte (bits 24-31) cleared.
template <int32_t k>
void interleave(const std::array<std::array<uint32_t, kScreenColumns>, size_t(k)>& phase,
                uint32_t* out) {
    for (int c = 0; c < kScreenColumns; ++c) {
        for (int32_t n = 0; n < k; ++n) out[k * c + n] = phase[size_t(n)][size_t(c)] & 0x00FFFFFFu;
    }
}

template <int32_t k>
void magnifyNearest(Source from, uint32_t* out) {
    const int32_t width = k * kScreenColumns;
    for (int32_t r = 0; r < from.height; ++r, out += k * width) {
        const uint32_t* row = from.row(r);
        for (int c = 0; c < kScreenColumns; ++c) {
            for (int32_t n = 0; n < k; ++n) out[k * c + n] = row[c];
        }
        for (int32_t n = 1; n < k; ++n) std::memcpy(out + n * width, out, size_t(width) * 4);
    }
}

template <int32_t k>
void magnifyBilinear(Source from, uint32_t* out) {
    const int32_t width = k * kScreenColumns;
    const int32_t rowStep = stepFor(from.height, k * from.height);
    int32_t y = 0;
    for (int32_t i = 0; i < k * from.height; ++i, y += rowStep, out += width) {
        const int32_t r = y >> 12;
        const uint8_t* row = reinterpret_cast<const uint8_t*>(from.row(r));
        const uint8_t* above = r == from.height - 1 ? row : row + kScreenColumns * kLanes;
        // The fraction from the running position, as everywhere: written as (i % k) * 4096 / k, its
        // known small range leads the compiler to a slower 32-bit multiply.
        const int16_t fy = int16_t(y & 4095);
        // Vertical interpolation of every source column, and column 255 once more as its own
        // right neighbour.
        int16_t vertical[kRowLanes + kLanes];
        for (int q = 0; q < kRowLanes; ++q) {
            vertical[q] = int16_t(row[q] + scaledDifference(int16_t((above[q] - row[q]) * 16), fy));
        }
        std::memcpy(vertical + kRowLanes, vertical + kRowLanes - kLanes, sizeof(int16_t) * kLanes);
        // Horizontal interpolation towards the right neighbour at each of the k fractions.
        std::array<std::array<uint32_t, kScreenColumns>, size_t(k)> phase;
        for (int q = 0; q < kRowLanes; ++q) {
            const int16_t sixteenD = int16_t((vertical[q + kLanes] - vertical[q]) * 16);
            for (int32_t n = 0; n < k; ++n) {
                reinterpret_cast<uint8_t*>(phase[size_t(n)].data())[q] =
                    uint8_t(vertical[q] + scaledDifference(sixteenD, int16_t(n * (4096 / k))));
            }
        }
        interleave<k>(phase, out);
    }
}

}  // namespace

bool ScreenImage::rescale(int percent, bool bilinear) {
    const int64_t scaledWidth = int64_t{percent} * width_ / 100;
    const int64_t scaledHeight = int64_t{percent} * height_ / 100;
    if (!withinPositions(width_, scaledWidth) || !withinPositions(height_, scaledHeight)) {
        return false;
    }
    const int32_t width = int32_t(scaledWidth);
    const int32_t height = int32_t(scaledHeight);
    if (size_t(width) > std::numeric_limits<size_t>::max() / sizeof(uint32_t) / size_t(height)) {
        return false;
    }
    const size_t count = size_t(width) * size_t(height);
    // Every destination pixel is written below, so the buffer needs no clearing first.
    std::unique_ptr<uint32_t[]> scaled(new (std::nothrow) uint32_t[count]);
    Columns columns;
    if (!scaled || !columnsFor(width_, width, columns)) return false;
    const Source from{pixels.get(), width_, height_};
    if (exactMagnification(from, width, height, 2)) {
        bilinear ? magnifyBilinear<2>(from, scaled.get()) : magnifyNearest<2>(from, scaled.get());
    } else if (exactMagnification(from, width, height, 4)) {
        bilinear ? magnifyBilinear<4>(from, scaled.get()) : magnifyNearest<4>(from, scaled.get());
    } else if (!bilinear) {
        rescaleNearest(from, scaled.get(), height, columns);
    } else if (from.width == kScreenColumns
                   ? !rescaleBilinear<kScreenColumns>(from, scaled.get(), height, columns)
                   : !rescaleBilinear<0>(from, scaled.get(), height, columns)) {
        return false;
    }
    pixels = std::move(scaled);
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace zx
