// Rescaling the finished picture by a percentage, nearest neighbour or bilinear.
//
// Positions are 32-bit fixed point with 12 fraction bits (4096 = one source pixel). The steps are
// the exact quotients 1048576 / W and 786432 / H rounded up; a source column past 255 or a row
// past 191 is taken as 255 or 191. Bilinear interpolation works channel by channel: first
// vertically in columns c and c + 1, then horizontally between the two, each step
// p + floor((s - p) * f / 4096). The right neighbour of column 255 and the upper neighbour of
// row 191 are the pixel itself. Rows are counted in storage order (row 0 is the picture's bottom).
#include <algorithm>
#include <new>

#include "image/screen_image.h"

namespace zx {
namespace {

constexpr int32_t kSourceWidthFixed = kWidth << 12;    // 1048576
constexpr int32_t kSourceHeightFixed = kHeight << 12;  // 786432

int32_t stepFor(int32_t sourceFixed, int32_t size) {
    const int32_t step = sourceFixed / size;
    return step * size != sourceFixed ? step + 1 : step;
}

inline int32_t lerp(int32_t a, int32_t b, int32_t fraction) {
    return a + (((b - a) * fraction) >> 12);  // arithmetic shift: rounds toward minus infinity
}

inline uint32_t blend(uint32_t p, uint32_t q, uint32_t s, uint32_t t, int32_t fx, int32_t fy) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t left = lerp(int32_t((p >> shift) & 0xFF), int32_t((s >> shift) & 0xFF), fy);
        const int32_t right = lerp(int32_t((q >> shift) & 0xFF), int32_t((t >> shift) & 0xFF), fy);
        result |= uint32_t(lerp(left, right, fx)) << shift;
    }
    return result;
}

}  // namespace

bool ScreenImage::rescale(int percent, int bilinear) {
    const int32_t width = percent * kWidth / 100;
    const int32_t height = percent * kHeight / 100;
    if (width < 1 || height < 1) return false;
    const size_t count = size_t(width) * size_t(height);
    scaledPixels.reset(new (std::nothrow) uint32_t[count]());
    if (!scaledPixels) return false;
    scaledInfo = BmpInfo::forSize(width, height);

    const int32_t columnStep = stepFor(kSourceWidthFixed, width);
    const int32_t rowStep = stepFor(kSourceHeightFixed, height);
    const uint32_t* from = pixels.get();
    uint32_t* out = scaledPixels.get();
    int32_t y = 0;
    for (int32_t i = 0; i < height; ++i, y += rowStep) {
        const int32_t r = std::min(y >> 12, kHeight - 1);
        const int32_t fy = y & 4095;
        const uint32_t* row = from + size_t(r) * kWidth;
        const uint32_t* above = r == kHeight - 1 ? row : row + kWidth;
        int32_t x = 0;
        for (int32_t j = 0; j < width; ++j, x += columnStep) {
            const int32_t c = std::min(x >> 12, kWidth - 1);
            if (!bilinear) {
                *out++ = row[c];
                continue;
            }
            const int32_t next = c == kWidth - 1 ? c : c + 1;
            *out++ = blend(row[c], row[next], above[c], above[next], x & 4095, fy);
        }
    }

    pixels = std::move(scaledPixels);
    info = scaledInfo;
    return true;
}

}  // namespace zx
