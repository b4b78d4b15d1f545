// SPDX-License-Identifier: GPL-2.0-or-later
// A drawn picture in the frame of a real display: the border, kBorderPixels wide on every side,
// in one colour around the picture, which is copied into the middle row by row:
//
//     +--------------------------------+
//     |            border              |   kBorderPixels rows
//     |     +--------------------+     |
//     |     |      picture       |     |
//     |     +--------------------+     |
//     |                                |   kBorderPixels rows
//     +--------------------------------+
//
// A 256 x 192 screen becomes 320 x 256.
#pragma once

#include <cstdint>
#include <memory>

#include "image/screen_image.h"

namespace zx {

inline constexpr int32_t kBorderPixels = 32;

// The framed copy of `picture` (a finished drawing), null when memory cannot be obtained or the
// framed size has no buffer. The copy is a finished drawing: drawing operations leave it as it is.
std::unique_ptr<ScreenImage> framed(const ScreenImage& picture, uint32_t colour);

}  // namespace zx
