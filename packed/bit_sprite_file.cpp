// SPDX-License-Identifier: GPL-2.0-or-later
#include "packed/bit_sprite_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/screen.h"

namespace zx {
namespace {

constexpr uint8_t kClearAttribute = 0x47;  // bright white ink on black paper
constexpr int kMaxWidth = 32;
constexpr int kMaxHeight = 24;

// By line mask and pixel line: how many of the cell's delta bytes have been taken up to that
// line, which is the number of the delta in use there (0: none yet, the line is XORed with 0).
constexpr std::array<std::array<uint8_t, 8>, 256> kDeltaOfLine = [] {
    std::array<std::array<uint8_t, 8>, 256> table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        uint8_t taken = 0;
        for (int line = 0; line < 8; ++line) {
            taken = uint8_t(taken + (mask >> line & 1));
            table[mask][line] = taken;
        }
    }
    return table;
}();

}  // namespace

BitSpriteFile::BitSpriteFile(InputBytes input)
    : ScreenImage(SourceWrittenWhole{}, kScreenBytes) {
    if (!ok()) return;
    std::memcpy(aux.data(), input.data(), kSpriteFileBytes);
    decodeSprite(0);
    renderNormal();
}

void BitSpriteFile::decodeSprite(int index) {
    uint8_t* screen = source.get();
    std::fill(screen, screen + kBitmapBytes, 0);
    std::fill(screen + kAttributeOffset, screen + kScreenBytes, kClearAttribute);

    const auto at = [this](size_t p) -> uint8_t { return p < aux.size() ? aux[p] : 0; };
    const size_t entry = 8 + 4 * size_t(index);
    const int width = at(entry);
    const int height = at(entry + 1);
    const unsigned location = at(entry + 2) | unsigned(at(entry + 3)) << 8;
    // An entry larger than the screen is not drawn; one of width or height 0 has no cells.
    if (width > kMaxWidth || height > kMaxHeight) return;
    const bool attributes = (location & 0x8000) != 0;
    size_t p = location & 0x3FFF;

    for (int row = 0; row < height; ++row) {
        // Cell row r, pixel line k, column c is screen byte (r / 8) 2048 + k 256 + (r % 8) 32 + c.
        uint8_t* cellRow = screen + size_t(row / 8) * 2048 + size_t(row % 8) * 32;
        for (int column = 0; column < width; ++column) {
            const uint8_t mask = at(p++);
            // deltas[0] is the zero the first line is XORed onto, then the cell's data bytes.
            uint8_t deltas[9] = {};
            if (p + 8 <= aux.size()) {
                std::memcpy(deltas + 1, aux.data() + p, 8);
            } else {
                for (size_t k = 0; k < 8; ++k) deltas[k + 1] = at(p + k);
            }
            uint8_t value = 0;
            for (int line = 0; line < 8; ++line) {
                value ^= deltas[kDeltaOfLine[mask][line]];
                cellRow[line * 256 + column] = value;
            }
            p += kDeltaOfLine[mask][7];
            if (attributes) screen[kAttributeOffset + size_t(row) * 32 + column] = at(p++);
        }
    }
}

void BitSpriteFile::nextMode() {
    const int count = aux[3];
    if (mode >= count - 1) return;
    decodeSprite(++mode);
    render();
}

void BitSpriteFile::advanceMode(int32_t steps) {
    const int64_t last = int64_t(aux[3]) - 1;
    if (steps <= 0 || mode >= last) return;
    mode = int32_t(std::min(int64_t(mode) + steps, last));
    decodeSprite(mode);
    render();
}

void BitSpriteFile::prevMode() {
    if (mode <= 0) return;
    decodeSprite(--mode);
    render();
}

}  // namespace zx
