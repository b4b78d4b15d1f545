// SPDX-License-Identifier: GPL-2.0-or-later
// A sprite file goes straight to the sprite a mode asks for: the picture is the one that
// stepping through every sprite before it gives, whatever the count of steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "packed/bit_sprite_file.h"
#include "support/input.h"
#include "support/packers.h"

namespace zx {
namespace {

using Bytes = std::vector<uint8_t>;

std::unique_ptr<ScreenImage> load(const Bytes& file) {
    std::unique_ptr<ScreenImage> image = build<BitSpriteFile>(test::inputOf(file));
    EXPECT_NE(image, nullptr);
    return image;
}

// `count` sprites of one cell each, every one its own lines and attribute (some flashing);
// every third sprite has no attribute byte, and one is wider than the screen (drawn blank).
Bytes oneCellSprites(int count) {
    std::vector<test::BitSprite> sprites;
    for (int k = 0; k < count; ++k) {
        const int width = k == 150 ? 40 : 1;
        test::BitSprite sprite{width, 1, k % 3 != 0, {}, {}};
        for (int cell = 0; cell < width; ++cell) {
            for (int line = 0; line < 8; ++line) {
                sprite.lines.push_back(uint8_t(k * 13 + line * 71 + cell));
            }
            sprite.attributeBytes.push_back(uint8_t(k * 29 + 7));
        }
        sprites.push_back(sprite);
    }
    return test::makeBitFile(sprites);
}

// The mode and the picture of `steps` calls of nextMode, stopping once a call changes nothing.
void stepThrough(ScreenImage& image, int32_t steps) {
    for (int32_t step = 0; step < steps; ++step) {
        const int32_t before = image.mode;
        image.nextMode();
        if (image.mode == before) return;
    }
}

bool samePicture(const ScreenImage& a, const ScreenImage& b) {
    return a.mode == b.mode && std::equal(a.pixels.get(), a.pixels.get() + kImagePixels,
                                          b.pixels.get());
}

TEST(BitSpriteShortcut, AdvancingEqualsSteppingThroughEverySprite) {
    const int32_t stepCounts[] = {0, 1, 2, 77, 149, 150, 151, 198, 199, 200, 1000, INT32_MAX};
    for (const int count : {0, 1, 2, 200, 255}) {
        const Bytes file = oneCellSprites(count);
        for (const int32_t steps : stepCounts) {
            SCOPED_TRACE(std::to_string(count) + " sprites, " + std::to_string(steps) + " steps");
            const auto stepped = load(file), advanced = load(file);
            ASSERT_TRUE(stepped && advanced);
            stepThrough(*stepped, steps);
            advanced->advanceMode(steps);
            EXPECT_EQ(advanced->mode, std::clamp(steps, 0, std::max(count - 1, 0)));
            EXPECT_TRUE(samePicture(*stepped, *advanced));
            // And from there on: a second advance, then the flash phase and the inversion.
            stepThrough(*stepped, 3);
            advanced->advanceMode(3);
            EXPECT_TRUE(samePicture(*stepped, *advanced));
            stepped->toggleFlash();
            advanced->toggleFlash();
            stepped->invert();
            advanced->invert();
            stepped->render();
            advanced->render();
            EXPECT_TRUE(samePicture(*stepped, *advanced));
        }
    }
}

// Whole sprites of a file as the benchmark has them (a full screen first, then smaller ones,
// with and without attributes), after the picture was inverted and its flash phase shown.
TEST(BitSpriteShortcut, LargeSpritesAfterOtherOperations) {
    std::vector<test::BitSprite> sprites;
    Bytes screen(6912);
    for (int k = 0; k < 12; ++k) {
        for (size_t i = 0; i < screen.size(); ++i) screen[i] = uint8_t(i * (k + 3) + k);
        sprites.push_back(k == 0 ? test::spriteFromScreen(screen.data(), 32, 24, true)
                                 : test::spriteFromScreen(screen.data(), 3 + k, 2 + k, k % 2 == 0));
    }
    const Bytes file = test::makeBitFile(sprites);
    for (const int32_t steps : {1, 5, 11, 12, INT32_MAX}) {
        SCOPED_TRACE(steps);
        const auto stepped = load(file), advanced = load(file);
        ASSERT_TRUE(stepped && advanced);
        for (ScreenImage* image : {stepped.get(), advanced.get()}) {
            image->toggleFlash();
            image->invert();
            image->render();
        }
        stepThrough(*stepped, steps);
        advanced->advanceMode(steps);
        EXPECT_TRUE(samePicture(*stepped, *advanced));
    }
}

}  // namespace
}  // namespace zx
