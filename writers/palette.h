// SPDX-License-Identifier: GPL-2.0-or-later
// The colours of a picture numbered for a palette file (PNG, GIF): at most 256, numbered in the
// order they first appear, reading the rows from the top and each row from the left. So a
// picture's palette is fixed by its pixels alone, and the first frame of a GIF keeps the numbers
// of its colours whatever the second frame adds.
//
// A colour is looked up in a small open-addressed table (1024 slots for at most 257 colours, so
// a probe rarely goes past its first slot), pixel by pixel: on a Spectrum picture, whose colours
// change every few pixels, one multiplication and one load a pixel cost less than the mispredicted
// branches of comparing each pixel with the one before it. A row equal to the row above it (all
// the repeated rows of a nearest-neighbour magnification) is not looked at again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "writers/writers.h"

namespace zx {

class ColourNumbers {
public:
    static constexpr uint32_t kMost = 256;

    // Numbers the colours of `image` not seen before; false as soon as a 257th appears.
    bool add(const ImageView& image) { return number(image, nullptr, 0); }

    // The same, writing the number of every pixel too, row y (from the top) at rows + y * stride
    // (unless `rows` is null). False as soon as a 257th colour appears.
    bool number(const ImageView& image, uint8_t* rows, size_t stride) {
        for (uint32_t y = 0; y < image.height; ++y) {
            const uint32_t* row = image.row(y);
            uint8_t* out = rows ? rows + y * stride : nullptr;
            if (y > 0 && std::memcmp(row, image.row(y - 1), size_t(image.width) * 4) == 0) {
                if (out) std::memcpy(out, out - stride, image.width);
                continue;
            }
            for (uint32_t x = 0; x < image.width; ++x) {
                const uint32_t key = row[x] | kUsed;
                uint32_t slot = home(row[x]);
                while (keys_[slot] != key) {
                    if (keys_[slot] == 0) {
                        if (count_ == kMost) return false;
                        keys_[slot] = key;
                        numbers_[slot] = uint8_t(count_);
                        colours_[count_++] = row[x];
                        break;
                    }
                    slot = (slot + 1) & (kSlots - 1);
                }
                if (out) out[x] = numbers_[slot];
            }
        }
        return true;
    }

    // The numbers of a row's pixels, every colour of which `add` has seen.
    void numberRow(const uint32_t* row, uint32_t width, uint8_t* numbers) const {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t key = row[x] | kUsed;
            uint32_t slot = home(row[x]);
            while (keys_[slot] != key) slot = (slot + 1) & (kSlots - 1);
            numbers[x] = numbers_[slot];
        }
    }

    uint32_t count() const { return count_; }
    // 0x00RRGGBB by number.
    const uint32_t* colours() const { return colours_; }

private:
    static constexpr uint32_t kSlotBits = 10;
    static constexpr uint32_t kSlots = 1u << kSlotBits;
    static constexpr uint32_t kUsed = 1u << 31;  // marks a slot in use: colours have byte 3 zero

    static uint32_t home(uint32_t colour) { return (colour * 0x9E3779B1u) >> (32 - kSlotBits); }

    uint32_t keys_[kSlots] = {};
    uint8_t numbers_[kSlots] = {};
    uint32_t colours_[kMost] = {};
    uint32_t count_ = 0;
};

}  // namespace zx
