// SPDX-License-Identifier: GPL-2.0-or-later
#include "image/framed.h"

#include <algorithm>
#include <limits>
#include <new>

namespace zx {
namespace {

// A finished drawing that operations no longer change: it has no source to draw from.
class FramedImage : public ScreenImage {
public:
    explicit FramedImage(PictureSize size) : ScreenImage(SourceWrittenWhole{}, 1, size) {}
    void toggleFlash() override {}
    void render() override {}
    void invert() override {}
};

}  // namespace

std::unique_ptr<ScreenImage> framed(const ScreenImage& picture, uint32_t colour) {
    // The largest side that can still grow by a border at both ends without overflowing int32_t:
    // 2147483647 - 64 = 2147483583.
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max() - 2 * kBorderPixels;
    if (picture.width() > kMost || picture.height() > kMost) return nullptr;
    const PictureSize size{picture.width() + 2 * kBorderPixels,
                           picture.height() + 2 * kBorderPixels};
    std::unique_ptr<ScreenImage> frame(new (std::nothrow) FramedImage(size));
    // The object can exist without its pixel buffer, so both are checked before the fill writes
    // through it.
    if (!frame || !frame->ok()) return nullptr;
    uint32_t* out = frame->pixels.get();
    std::fill(out, out + size_t(size.width) * size_t(size.height), colour);
    const size_t inWidth = size_t(picture.width());
    for (int32_t y = 0; y < picture.height(); ++y) {
        // y counts down from the top in both pictures, but their heights differ, so each needs its
        // own storage row: for 256 x 192, row 0 is copied from storage row 191 to 223.
        const uint32_t* row = picture.pixels.get() + pixelIndex(picture.size(), 0, y);
        std::copy(row, row + inWidth,
                  out + pixelIndex(size, kBorderPixels, y + kBorderPixels));
    }
    return frame;
}

}  // namespace zx
