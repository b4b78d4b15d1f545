// SPDX-License-Identifier: GPL-2.0-or-later
// The input buffer a kind is built from, made from test bytes: the first 49152 bytes, zero (or
// `fill`) past their end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "image/screen_image.h"

namespace zx::test {

inline InputBuffer inputOf(std::span<const uint8_t> bytes, uint8_t fill = 0) {
    InputBuffer input;
    input.fill(fill);
    std::copy_n(bytes.begin(), std::min(bytes.size(), input.size()), input.begin());
    return input;
}

}  // namespace zx::test
