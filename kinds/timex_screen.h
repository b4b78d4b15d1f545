// SPDX-License-Identifier: GPL-2.0-or-later
// The Timex (TC 2048, TS 2068) screen modes, as their dumps hold them.
//
// TimexHiColour (.shc), 12288 bytes: a bitmap and an attribute byte for each bitmap byte, both in
// screen address order (image/screen.h), so that row y's bitmap starts at rowOffset(y) and its
// attributes at 6144 + rowOffset(y): one attribute per 8 x 1 strip.
//     0-6143       bitmap of screen 0 (0x4000)
//     6144-12287   attributes, the bitmap of screen 1 (0x6000)
// Ink, paper, bright and flash mean what they mean on a screen.
//
// TimexHiRes (.shr), 12289 bytes, 512 x 192 in two colours: two bitmaps in screen address order
// whose byte columns interleave, then the colour byte.
//     0-6143       screen 0: byte columns 0, 2, 4, ... 62 of each row
//     6144-12287   screen 1: byte columns 1, 3, 5, ... 63
//     12288        colour: bits 3-5 the ink, the paper its complement (7 - ink), both bright
//
//     row y, r = rowOffset(y):
//     | s0[r+0] | s1[r+0] | s0[r+1] | s1[r+1] | ... | s0[r+31] | s1[r+31] |
//      8 pixels  8 pixels
//
// TimexHiResGiga (.hrg), 24578 bytes: two hi-res pictures, 0-12288 and 12289-24577, the second
// blended into the first as a gigascreen's (kinds/blend.h).
// -i inverts the bitmaps; the hi-res pictures do not flash.
#pragma once

#include <span>

#include "image/screen_image.h"

namespace zx {

inline constexpr size_t kTimexHiColourBytes = 12288;
inline constexpr size_t kTimexHiResBytes = 12289;
inline constexpr size_t kTimexHiResGigaBytes = 2 * kTimexHiResBytes;
inline constexpr PictureSize kTimexHiResPicture{512, 192};

class TimexHiColourScreen : public ScreenImage {
public:
    explicit TimexHiColourScreen(std::span<const uint8_t> file);
    void render() override;

protected:
    TimexHiColourScreen(std::span<const uint8_t> file, size_t length);
};

class TimexHiResScreen : public ScreenImage {
public:
    explicit TimexHiResScreen(std::span<const uint8_t> file);
    void toggleFlash() override {}
    void render() override;
    void invert() override;

protected:
    TimexHiResScreen(std::span<const uint8_t> file, size_t length);
};

class TimexHiResGigaScreen : public TimexHiResScreen {
public:
    explicit TimexHiResGigaScreen(std::span<const uint8_t> file);
    void render() override;
    void invert() override;
};

// Copies the first `length` bytes of `file` into `to`, zero past the file's end.
void copyFile(uint8_t* to, std::span<const uint8_t> file, size_t length);

}  // namespace zx
