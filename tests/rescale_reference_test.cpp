// The rescaler against a plain reference of its rules, pixel for pixel: the rounded-up steps, the
// limits at column 255 and row 191, the edge rule, and for bilinear the three interpolations each
// rounded toward minus infinity, vertical first. Random pictures (the fourth byte random too) at
// random and telling percentages, both modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "kinds/standard_screen.h"

namespace zx {
namespace {

class Canvas : public StandardScreen {
public:
    Canvas() : StandardScreen(zeros()) {}

private:
    static const std::array<uint8_t, kInputBufferSize>& zeros() {
        static const std::array<uint8_t, kInputBufferSize> buffer{};
        return buffer;
    }
};

// The rules written out one pixel at a time, as plainly as they read.
std::vector<uint32_t> referenceRescale(const std::vector<uint32_t>& source, int percent,
                                       bool bilinear) {
    const int width = percent * 256 / 100, height = percent * 192 / 100;
    int columnStep = 1048576 / width, rowStep = 786432 / height;
    if (columnStep * width != 1048576) ++columnStep;
    if (rowStep * height != 786432) ++rowStep;
    const auto at = [&](int r, int c) { return source[size_t(r) * 256 + size_t(c)]; };
    const auto floorDiv4096 = [](int value) {
        return value >= 0 ? value / 4096 : -((-value + 4095) / 4096);
    };
    const auto lerp = [&](int a, int b, int f) { return a + floorDiv4096((b - a) * f); };
    std::vector<uint32_t> out;
    out.reserve(size_t(width) * size_t(height));
    for (int i = 0; i < height; ++i) {
        const int y = i * rowStep;
        const int r = std::min(y / 4096, 191), fy = y % 4096;
        for (int j = 0; j < width; ++j) {
            const int x = j * columnStep;
            const int c = std::min(x / 4096, 255), fx = x % 4096;
            const uint32_t p = at(r, c);
            if (!bilinear) {
                out.push_back(p);
                continue;
            }
            uint32_t q = c < 255 ? at(r, c + 1) : p;
            uint32_t s = r < 191 ? at(r + 1, c) : p;
            uint32_t t = c < 255 && r < 191 ? at(r + 1, c + 1) : 0;
            if (c == 255) t = s;
            if (r == 191) {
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
std::vector<uint32_t> randomPicture(std::mt19937& random, bool smooth) {
    std::vector<uint32_t> picture(kImagePixels);
    const int phase = int(random() % 256);
    for (size_t k = 0; k < picture.size(); ++k) {
        const int r = int(k / 256), c = int(k % 256);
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
            const std::vector<uint32_t> expected = referenceRescale(source, percent, bilinear);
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

}  // namespace
}  // namespace zx
