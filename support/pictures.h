// SPDX-License-Identifier: GPL-2.0-or-later
// Busy pictures for the benchmarks: what a real screen holds for a decoder, a mixture of flat
// cells, repeated patterns and noise, with varied attributes (bright and flashing cells among
// them), and packed files of such pictures. Made from fixed seeds, so every run measures the same
// bytes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "image/screen.h"
#include "kinds/planes.h"
#include "support/packers.h"

namespace zx::bench {

// xorshift32: a small, fixed pseudo-random sequence.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    uint8_t byte() { return uint8_t(next() >> 24); }

private:
    uint32_t state_;
};

// A 6912-byte screen: per character cell either paper only, rings around the screen's centre,
// or noise, about a third each; attributes random, one cell in eight flashing.
inline std::array<uint8_t, kScreenBytes> makeBusyScreen(uint32_t seed) {
    std::array<uint8_t, kScreenBytes> screen{};
    Noise noise(seed);
    std::array<uint8_t, 768> cellKind{};
    for (uint8_t& kind : cellKind) kind = uint8_t(noise.next() % 3);
    for (int y = 0; y < 192; ++y) {
        uint8_t* row = screen.data() + rowOffset(y, Layout::normal);
        for (int c = 0; c < 32; ++c) {
            const int kind = cellKind[size_t(y / 8) * 32 + c];
            uint8_t bits = 0;
            if (kind == 1) {
                for (int bit = 0; bit < 8; ++bit) {
                    const int dx = 8 * c + bit - 128, dy = y - 96;
                    if (((dx * dx + dy * dy) / 96) & 1) bits |= uint8_t(0x80 >> bit);
                }
            } else if (kind == 2) {
                bits = noise.byte();
            }
            row[c] = bits;
        }
    }
    for (size_t i = kAttributeOffset; i < kScreenBytes; ++i) {
        uint8_t attribute = uint8_t(noise.byte() & 0x7F);
        if (noise.next() % 8 == 0) attribute |= 0x80;
        screen[i] = attribute;
    }
    return screen;
}

// `count` bytes of busy screens one after another, each of its own seed: the input of the kinds
// made of several screens or bitmaps.
template <size_t count>
std::array<uint8_t, count> makeBusyBytes(uint32_t seed) {
    std::array<uint8_t, count> bytes{};
    for (size_t at = 0; at < count; at += kScreenBytes) {
        const auto screen = makeBusyScreen(seed + uint32_t(at));
        for (size_t i = 0; i < kScreenBytes && at + i < count; ++i) bytes[at + i] = screen[i];
    }
    return bytes;
}

// Three bit planes (red, green, blue) of a colour picture: the colours of a busy screen, each
// channel that is on setting its plane's bit, the planes in the given layout. Like a real
// picture, a cell has few colours.
inline std::array<uint8_t, kPlanesBytes> makeBusyPlanes(uint32_t seed, Layout layout) {
    const auto screen = makeBusyScreen(seed);
    std::array<uint8_t, kPlanesBytes> planes{};
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int bit = screen[rowOffset(y, Layout::normal) + size_t(x / 8)] >> (7 - x % 8) & 1;
            const uint8_t attribute = screen[kAttributeOffset + size_t(y / 8) * 32 + size_t(x / 8)];
            const int colour =
                bit ? attribute & 7 : attribute >> 3 & 7;  // bit 0 blue, 1 red, 2 green
            const int on[3] = {colour >> 1 & 1, colour >> 2 & 1, colour & 1};
            for (int plane = 0; plane < 3; ++plane) {
                if (on[plane]) {
                    planes[size_t(plane) * kPlaneBytes + rowOffset(y, layout) + size_t(x / 8)] |=
                        uint8_t(0x80 >> (x % 8));
                }
            }
        }
    }
    return planes;
}

// A packed file of a busy picture for each packed kind.
inline std::vector<uint8_t> busyLcmpFile() {
    return test::packLcmp(makeBusyScreen(9).data());
}

inline std::vector<uint8_t> busy888File() {
    return test::pack888(makeBusyPlanes(10, Layout::linear).data());
}

// Sixteen sprites: first a whole screen with attributes, then smaller ones of other screens.
inline std::vector<uint8_t> busyBitFile() {
    std::vector<test::BitSprite> sprites;
    for (int k = 0; k < 16; ++k) {
        const auto screen = makeBusyScreen(uint32_t(11 + k));
        sprites.push_back(k == 0 ? test::spriteFromScreen(screen.data(), 32, 24, true)
                                 : test::spriteFromScreen(screen.data(), 4 + k, 3 + k, k % 2 == 0));
    }
    return test::makeBitFile(sprites);
}

}  // namespace zx::bench
