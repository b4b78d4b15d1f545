// SPDX-License-Identifier: GPL-2.0-or-later
// A file's first picture as the library draws it, through the public API: its outcome, kind,
// size and pixels top row first, for tests that compare pictures with a reading of their own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zxconv/zxconv.h"

namespace zx::test {

struct Drawn {
    Outcome outcome = Outcome::notRecognised;
    std::string kind;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // top row first
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + size_t(x)]; }
};

inline Drawn drawFile(const std::string& name, std::span<const uint8_t> bytes,
                      const Settings& settings = {}, const Operations& operations = {}) {
    Drawn drawn;
    std::vector<Picture> pictures;
    drawn.outcome = openFile(name, bytes, settings, pictures);
    if (drawn.outcome != Outcome::ok) return drawn;
    drawn.kind = std::string(pictures.front().kind());
    Image image;
    drawn.outcome = pictures.front().draw(operations, image);
    if (drawn.outcome != Outcome::ok) return drawn;
    drawn.width = image.width();
    drawn.height = image.height();
    for (uint32_t y = 0; y < drawn.height; ++y) {
        const uint32_t* row = image.row(y);
        drawn.pixels.insert(drawn.pixels.end(), row, row + drawn.width);
    }
    return drawn;
}

}  // namespace zx::test
