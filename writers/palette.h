// The colours of a picture numbered for a palette file (PNG, GIF): at most 256, numbered in the
// order they first appear, reading the rows from the top and each row from the left. So a
// picture's palette is fixed by its pixels alone, and the first frame of a GIF keeps the numbers
// of its colours whatever the second frame adds.
//
// A colour is looked up in a small open-addressed table (1024 slots for at most 257 colours, so
// a probe rarely goes past its first slot); a pixel equal to the one before it, and a row equal
// to the row above it, are not looked up at all, which is most of a Spectrum picture and all of
// the repeated rows and columns of a nearest-neighbour magnification.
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
    bool add(const ImageView& image) {
        for (uint32_t y = 0; y < image.height; ++y) {
            const uint32_t* row = image.row(y);
            if (y > 0 && std::memcmp(row, image.row(y - 1), size_t(image.width) * 4) == 0) continue;
            uint32_t previous = ~row[0];
            for (uint32_t x = 0; x < image.width; ++x) {
                if (row[x] == previous) continue;
                previous = row[x];
                if (slotOf(previous) < 0 && !insert(previous)) return false;
            }
        }
        return true;
    }

    // The numbers of a row's pixels, every colour of which `add` has seen.
    void numberRow(const uint32_t* row, uint32_t width, uint8_t* numbers) const {
        uint32_t previous = ~row[0];
        uint8_t number = 0;
        for (uint32_t x = 0; x < width; ++x) {
            if (row[x] != previous) {
                previous = row[x];
                number = numbers_[size_t(slotOf(previous))];
            }
            numbers[x] = number;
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

    // The slot holding `colour`, or -1.
    int slotOf(uint32_t colour) const {
        for (uint32_t slot = home(colour);; slot = (slot + 1) & (kSlots - 1)) {
            if (keys_[slot] == (colour | kUsed)) return int(slot);
            if (keys_[slot] == 0) return -1;
        }
    }

    bool insert(uint32_t colour) {
        if (count_ == kMost) return false;
        uint32_t slot = home(colour);
        while (keys_[slot] != 0) slot = (slot + 1) & (kSlots - 1);
        keys_[slot] = colour | kUsed;
        numbers_[slot] = uint8_t(count_);
        colours_[count_++] = colour;
        return true;
    }

    uint32_t keys_[kSlots] = {};
    uint8_t numbers_[kSlots] = {};
    uint32_t colours_[kMost] = {};
    uint32_t count_ = 0;
};

}  // namespace zx
