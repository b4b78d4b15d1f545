// SPDX-License-Identifier: GPL-2.0-or-later
// A packed picture of three colour planes (red, green, blue; linear layout), cell by cell.
// The stream has no header: 768 cells of 8 x 8 pixels in row-major order, each a 3-bit code
//   0: raw, 24 whole bytes (red, green, blue of each line from the top)
//   1: repeat the current palette (a uniform cell if it holds one colour)
//   2: uniform, one 3-bit colour value
//   3-7: a palette of code - 1 colour values (first read is the highest entry), then 64 pixel
//        codes, each a prefix code choosing a palette entry
// A uniform cell's value gives green (bit 0), red (bit 1), blue (bit 2); a palette pixel's
// value gives blue (bit 0), red (bit 1), green (bit 2).
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/screen_image.h"

namespace zx {

// Unpacks the 768 cells read from the first `size` bytes of `input` into 18432 plane bytes.
// Before the first palette or uniform cell the current palette is one colour, value 0 (black).
void unpackPlanes(uint8_t* planes, const uint8_t* input, size_t size);

class Packed888Screen : public ScreenImage {
public:
    explicit Packed888Screen(InputBytes input);
    void toggleFlash() override;
    void render() override;
    void invert() override;
    // Unpacks the 49152-byte input buffer into `source`.
    void unpackPlanes(InputBytes input);
};

}  // namespace zx
