// SPDX-License-Identifier: GPL-2.0-or-later
// The rescaler against a plain reference of its rules, pixel for pixel: the rounded-up steps, the
// limits at the last column and row (255 and 191 on a screen), the edge rule, and for bilinear the
// three interpolations each rounded toward minus infinity, vertical first. Random pictures (the
// fourth byte random too) at random and telling percentages, both modes: 256 x 192 screens, and
// pictures of other sizes, which take the general paths (and 256-wide ones of other heights, the
// fast paths).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "image/screen.h"
#include "kinds/standard_screen.h"

namespace zx {
namespace {

const std::array<uint8_t, kInputBufferSize>& zeros() {
    static const std::array<uint8_t, kInputBufferSize> buffer{};
    return buffer;
}

class Canvas : public StandardScreen {
public:
    Canvas() : StandardScreen(zeros()) {}
};

// A picture object of any size whose pixel buffer the test fills directly.
class SizedCanvas : public ScreenImage {
public:
    explicit SizedCanvas(PictureSize size) : ScreenImage(zeros(), kScreenBytes, size) {}
};

// The rules written out one pixel at a time, as plainly as they read, for a sourceWidth x
// sourceHeight picture stored row after row from the bottom.
std::vector<uint32_t> referenceRescale(const std::vector<uint32_t>& source, int sourceWidth,
                                       int sourceHeight, int percent, bool bilinear) {
    const int width = percent * sourceWidth / 100, height = percent * sourceHeight / 100;
    const int lastColumn = sourceWidth - 1, lastRow = sourceHeight - 1;
    int columnStep = sourceWidth * 4096 / width, rowStep = sourceHeight * 4096 / height;
    if (columnStep * width != sourceWidth * 4096) ++columnStep;
    if (rowStep * height != sourceHeight * 4096) ++rowStep;
    const auto at = [&](int r, int c) {
        return source[size_t(r) * size_t(sourceWidth) + size_t(c)];
    };
    const auto floorDiv4096 = [](int value) {
        return value >= 0 ? value / 4096 : -((-value + 4095) / 4096);
    };
    const auto lerp = [&](int a, int b, int f) { return a + floorDiv4096((b - a) * f); };
    std::vector<uint32_t> out;
    out.reserve(size_t(width) * size_t(height));
    for (int i = 0; i < height; ++i) {
        const int y = i * rowStep;
        const int r = std::min(y / 4096, lastRow), fy = y % 4096;
        for (int j = 0; j < width; ++j) {
            const int x = j * columnStep;
            const int c = std::min(x / 4096, lastColumn), fx = x % 4096;
            const uint32_t p = at(r, c);
            if (!bilinear) {
                out.push_back(p);
                continue;
            }
            uint32_t q = c < lastColumn ? at(r, c + 1) : p;
            uint32_t s = r < lastRow ? at(r + 1, c) : p;
            uint32_t t = c < lastColumn && r < lastRow ? at(r + 1, c + 1) : 0;
            if (c == lastColumn) t = s;
            if (r == lastRow) {
                s = p;
                t = q;
            }
            uint32_t result = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const auto channel = [&](uint32_t v) { return int(v >> shift & 0xFF); };
                const int left = lerp(channel(p), channel(s), fy);
                const int right = lerp(channel(q), channel(t), fy);
                result |= uint32_t(lerp(left, right, fx)) << shift;
            }
            out.push_back(result);
        }
    }
    return out;
}

// Smooth gradients with noise (small differences, where rounding shows) or plain noise.
std::vector<uint32_t> randomPicture(std::mt19937& random, bool smooth,
                                    PictureSize size = kScreenPicture) {
    std::vector<uint32_t> picture(size_t(size.width) * size_t(size.height));
    const int phase = int(random() % 256);
    for (size_t k = 0; k < picture.size(); ++k) {
        const int r = int(k / size_t(size.width)), c = int(k % size_t(size.width));
        uint32_t p = random();
        if (smooth) {
            const uint32_t blue = uint32_t(c + int(random() % 3)) & 0xFF;
            const uint32_t green = uint32_t(r + phase + int(random() % 5)) & 0xFF;
            const uint32_t red = uint32_t((c * r) / 97 + int(random() % 2)) & 0xFF;
            p = (random() & 0xFF000000u) | red << 16 | green << 8 | blue;
        }
        picture[k] = p;
    }
    return picture;
}

TEST(RescaleReference, MatchesThePlainRulesOnRandomPictures) {
    std::mt19937 random(20261222);
    std::vector<int> percents = {1,   2,   33,  50,  99,  100, 101, 150, 199, 800,
                                 200, 201, 333, 400, 412, 413, 471, 472, 1000};
    for (int k = 0; k < 30; ++k) percents.push_back(1 + int(random() % 700));
    for (const int percent : percents) {
        for (const bool bilinear : {false, true}) {
            const std::vector<uint32_t> source = randomPicture(random, random() % 2 == 0);
            Canvas canvas;
            std::memcpy(canvas.pixels.get(), source.data(), kImageBytes);
            ASSERT_TRUE(canvas.rescale(percent, bilinear));
            const std::vector<uint32_t> expected =
                referenceRescale(source, 256, 192, percent, bilinear);
            ASSERT_EQ(size_t(canvas.width()) * size_t(canvas.height()), expected.size());
            const std::vector<uint32_t> got(canvas.pixels.get(),
                                            canvas.pixels.get() + expected.size());
            const auto mismatch = std::mismatch(got.begin(), got.end(), expected.begin());
            ASSERT_TRUE(mismatch.first == got.end())
                << percent << "% " << (bilinear ? "bilinear" : "nearest") << ": pixel "
                << (mismatch.first - got.begin()) << " of width " << canvas.width() << " is "
                << std::hex << *mismatch.first << ", expected " << *mismatch.second;
        }
    }
}

// Every size with every percentage of its row, both modes. The rows take in the sizes of the
// coming formats, odd and single-pixel sides, and 256-wide pictures that are not 192 high; the
// percentages the exact magnifications, scales down to a 1-pixel result and scales just off the
// whole steps.
TEST(RescaleReference, MatchesThePlainRulesOnPicturesOfOtherSizes) {
    struct Case {
        PictureSize size;
        std::vector<int> percents;
    };
    const Case cases[] = {
        {{512, 192}, {1, 50, 99, 100, 101, 150, 200, 333, 400}},
        {{320, 256}, {1, 33, 100, 150, 200, 201, 400}},
        {{640, 256}, {1, 50, 100, 199, 200}},
        {{512, 240}, {1, 75, 100, 200}},
        {{352, 296}, {1, 100, 200, 413}},
        {{256, 240}, {1, 100, 101, 200, 400, 472}},  // the fast paths, another height
        {{256, 1}, {100, 150, 200, 400, 1000}},
        {{1, 1}, {100, 150, 199, 200, 400, 1000}},
        {{1, 5}, {100, 200, 401}},
        {{5, 1}, {100, 200, 401}},
        {{7, 3}, {34, 66, 67, 100, 142, 200, 400, 1000}},
        {{3, 3}, {34, 66, 67, 100, 200}},  // 34 and 66: one pixel
    };
    std::mt19937 random(20261226);
    for (const Case& c : cases) {
        for (const int percent : c.percents) {
            for (const bool bilinear : {false, true}) {
                const std::vector<uint32_t> source =
                    randomPicture(random, random() % 2 == 0, c.size);
                SizedCanvas canvas(c.size);
                ASSERT_TRUE(canvas.ok());
                std::copy(source.begin(), source.end(), canvas.pixels.get());
                const std::string what =
                    std::to_string(c.size.width) + "x" + std::to_string(c.size.height) + " at " +
                    std::to_string(percent) + "% " + (bilinear ? "bilinear" : "nearest");
                ASSERT_TRUE(canvas.rescale(percent, bilinear)) << what;
                ASSERT_EQ(canvas.width(), percent * c.size.width / 100) << what;
                ASSERT_EQ(canvas.height(), percent * c.size.height / 100) << what;
                const std::vector<uint32_t> expected =
                    referenceRescale(source, c.size.width, c.size.height, percent, bilinear);
                const std::vector<uint32_t> got(canvas.pixels.get(),
                                                canvas.pixels.get() + expected.size());
                const auto mismatch = std::mismatch(got.begin(), got.end(), expected.begin());
                ASSERT_TRUE(mismatch.first == got.end())
                    << what << ": pixel " << (mismatch.first - got.begin()) << " of width "
                    << canvas.width() << " is " << std::hex << *mismatch.first << ", expected "
                    << *mismatch.second;
            }
        }
    }
}

// A scale whose result has a side of 0, or a source side past the 65536 that the rescaler's
// positions hold, is refused and leaves the picture as it was; 65536 itself is rescaled.
TEST(RescaleReference, RefusesSizesItCannotHold) {
    struct Case {
        PictureSize size;
        int percent;
        bool rescaled;
    };
    const Case cases[] = {
        {{7, 3}, 20, false},       // 1 x 0
        {{7, 3}, 14, false},       // 0 x 0
        {{1, 1}, 99, false},       // 0 x 0
        {{65537, 1}, 100, false},  // a column past 16 bits
        {{1, 65537}, 100, false},  // a row past the positions
        {{65536, 1}, 100, true},   // the widest
    };
    for (const Case& c : cases) {
        for (const bool bilinear : {false, true}) {
            SizedCanvas canvas(c.size);
            ASSERT_TRUE(canvas.ok());
            const size_t count = size_t(c.size.width) * size_t(c.size.height);
            for (size_t k = 0; k < count; ++k) canvas.pixels[k] = uint32_t(k * 2654435761u);
            const uint32_t* before = canvas.pixels.get();
            EXPECT_EQ(canvas.rescale(c.percent, bilinear), c.rescaled)
                << c.size.width << "x" << c.size.height << " at " << c.percent << "%";
            if (c.rescaled) continue;
            EXPECT_EQ(canvas.pixels.get(), before);
            EXPECT_EQ(canvas.width(), c.size.width);
            EXPECT_EQ(canvas.height(), c.size.height);
            for (size_t k = 0; k < count; ++k) {
                ASSERT_EQ(canvas.pixels[k], uint32_t(k * 2654435761u));
            }
        }
    }
}

}  // namespace
}  // namespace zx
