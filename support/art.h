// SPDX-License-Identifier: GPL-2.0-or-later
// A dozen screens that look like the pictures people keep of the Spectrum, made in code from
// fixed seeds: what a picture writer has to compress in practice. Large flat areas of paper,
// ordered and error-diffusion dithering, text in a 5 x 7 font, tiles, line art, sparse dots,
// flashing cells, and one screen of pure noise (the worst case).
//
// Each is a 6912-byte screen: 6144 bitmap bytes in screen address order, then 24 rows of 32
// attributes (ink bits 0-2, paper bits 3-5, bright bit 6, flash bit 7).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "image/screen.h"

namespace zx::art {

using Screen = std::array<uint8_t, kScreenBytes>;

// Attribute bytes by their parts.
constexpr uint8_t attribute(int ink, int paper, bool bright = false, bool flash = false) {
    return uint8_t((flash ? 0x80 : 0) | (bright ? 0x40 : 0) | (paper & 7) << 3 | (ink & 7));
}
enum Colour { black, blue, red, magenta, green, cyan, yellow, white };

// xorshift32: the same sequence on every machine.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 1) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    uint32_t below(uint32_t n) { return next() % n; }

private:
    uint32_t state_;
};

// Drawing on a screen: pixels by image position, attributes by character cell.
class Canvas {
public:
    explicit Canvas(uint8_t allAttributes = attribute(white, black)) {
        for (size_t i = kAttributeOffset; i < kScreenBytes; ++i) screen[i] = allAttributes;
    }
    void set(int x, int y, bool ink = true) {
        if (x < 0 || x >= 256 || y < 0 || y >= 192) return;
        uint8_t& byte = screen[rowOffset(y, Layout::normal) + size_t(x / 8)];
        const uint8_t bit = uint8_t(0x80 >> (x % 8));
        byte = ink ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
    }
    void setByte(int column, int y, uint8_t bits) {
        screen[rowOffset(y, Layout::normal) + size_t(column)] = bits;
    }
    void cell(int column, int row, uint8_t value) {
        if (column < 0 || column >= 32 || row < 0 || row >= 24) return;
        screen[kAttributeOffset + size_t(row) * 32 + size_t(column)] = value;
    }
    void cells(int column, int row, int columns, int rows, uint8_t value) {
        for (int r = row; r < row + rows; ++r) {
            for (int c = column; c < column + columns; ++c) cell(c, r, value);
        }
    }
    void line(int x0, int y0, int x1, int y1) {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            set(x0, y0);
            if (x0 == x1 && y0 == y1) return;
            const int twice = 2 * error;
            if (twice >= dy) error += dy, x0 += sx;
            if (twice <= dx) error += dx, y0 += sy;
        }
    }
    void circle(int cx, int cy, int radius, bool filled) {
        for (int y = cy - radius; y <= cy + radius; ++y) {
            for (int x = cx - radius; x <= cx + radius; ++x) {
                const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (filled ? d <= radius * radius
                           : d <= radius * radius && d > (radius - 1) * (radius - 1)) {
                    set(x, y);
                }
            }
        }
    }
    // Text in the 5 x 7 font, each glyph in a box of 6 x 8 pixels times `scale`.
    void text(int x, int y, std::string_view words, int scale = 1);

    Screen screen{};
};

// The 5 x 7 font: seven rows of five bits (bit 4 leftmost) for each character that has a glyph.
struct Glyph {
    char c;
    uint8_t rows[7];
};
inline constexpr Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}},
};

inline void Canvas::text(int x, int y, std::string_view words, int scale) {
    for (char c : words) {
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        for (const Glyph& glyph : kFont) {
            if (glyph.c != c) continue;
            for (int row = 0; row < 7; ++row) {
                for (int column = 0; column < 5; ++column) {
                    if (!(glyph.rows[row] >> (4 - column) & 1)) continue;
                    for (int dy = 0; dy < scale; ++dy) {
                        for (int dx = 0; dx < scale; ++dx) {
                            set(x + column * scale + dx, y + row * scale + dy);
                        }
                    }
                }
            }
        }
        x += 6 * scale;
    }
}

// The 4 x 4 ordered-dither thresholds, 0 to 15.
inline constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// Ink where a level of 0 (none) to 16 (all) exceeds the threshold at (x, y).
inline bool ordered(int level, int x, int y) { return level > kBayer[y & 3][x & 3]; }

// Sky, sun, mountains, a field and a lake: flat areas of paper, few cells with ink.
inline Screen landscape() {
    Canvas canvas(attribute(black, blue, true));
    canvas.cells(0, 15, 32, 9, attribute(green, green));
    canvas.cells(4, 18, 10, 3, attribute(white, cyan));
    canvas.circle(200, 36, 18, true);
    canvas.cells(22, 2, 5, 5, attribute(yellow, blue, true));
    for (int x = 0; x < 256; ++x) {
        const int top = 84 + int(18 * std::sin(x / 23.0) + 10 * std::sin(x / 7.0 + 1));
        for (int y = top; y < 120; ++y) canvas.set(x, y);
    }
    canvas.cells(0, 10, 32, 5, attribute(white, blue));
    canvas.cells(0, 15, 32, 1, attribute(white, green));
    return canvas.screen;
}

// Horizontal ramps dithered in 4 x 4 order, a colour to each band of three character rows.
inline Screen orderedRamps() {
    Canvas canvas;
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) canvas.set(x, y, ordered(x * 17 / 256, x, y));
    }
    for (int row = 0; row < 24; ++row) {
        canvas.cells(0, row, 32, 1, attribute(1 + row / 3 % 7, black, row / 3 % 2 == 1));
    }
    return canvas.screen;
}

// A text adventure: a title bar, a room description, a prompt.
inline Screen adventureText() {
    Canvas canvas(attribute(white, black));
    canvas.cells(0, 0, 32, 1, attribute(yellow, red, true));
    canvas.text(4, 0, "THE CAVES OF KARN - PART 1");
    constexpr std::string_view lines[] = {
        "YOU ARE IN A DAMP CAVE. WATER",  "DRIPS FROM THE ROOF AND A COLD",
        "WIND BLOWS FROM THE NORTH.",      "",
        "EXITS: NORTH, EAST, DOWN.",       "",
        "YOU CAN SEE: A LAMP, A ROPE,",    "AN OLD MAP.",
        "",                                "> TAKE LAMP",
        "TAKEN.",                          "> LIGHT LAMP",
        "THE CAVE IS BRIGHT NOW. ON THE", "WALL YOU SEE STRANGE MARKS.",
        "",                                "> READ MARKS",
        "THEY SAY: BEWARE THE 7 DOORS.",   "",
        "WHAT NOW?",
    };
    int y = 16;
    for (std::string_view line : lines) {
        canvas.text(2, y, line);
        y += 8;
    }
    canvas.cells(0, 10, 32, 1, attribute(green, black, true));
    canvas.cells(0, 12, 32, 1, attribute(green, black, true));
    canvas.cells(0, 16, 32, 1, attribute(green, black, true));
    canvas.cells(0, 18, 32, 4, attribute(cyan, black, true));
    return canvas.screen;
}

// Every bitmap byte and attribute at random: the worst case for any compressor.
inline Screen noise() {
    Screen screen{};
    Random random(20261224);
    for (uint8_t& byte : screen) byte = uint8_t(random.next() >> 24);
    return screen;
}

// Three shaded balls, lit from the top left, in ordered dither on black.
inline Screen shadedBalls() {
    Canvas canvas(attribute(black, black));
    struct Ball {
        int x, y, r, ink;
    };
    constexpr Ball balls[] = {{64, 80, 50, red}, {170, 60, 40, cyan}, {190, 150, 34, yellow}};
    for (const Ball& ball : balls) {
        for (int y = ball.y - ball.r; y <= ball.y + ball.r; ++y) {
            for (int x = ball.x - ball.r; x <= ball.x + ball.r; ++x) {
                const double dx = double(x - ball.x) / ball.r, dy = double(y - ball.y) / ball.r;
                const double d = dx * dx + dy * dy;
                if (d > 1) continue;
                const double light = std::max(0.0, (-dx - dy + std::sqrt(1 - d)) / 1.8);
                canvas.set(x, y, ordered(int(light * 16 + 1), x, y));
            }
        }
        for (int row = (ball.y - ball.r) / 8; row <= (ball.y + ball.r) / 8; ++row) {
            for (int column = (ball.x - ball.r) / 8; column <= (ball.x + ball.r) / 8; ++column) {
                canvas.cell(column, row, attribute(ball.ink, black, true));
            }
        }
    }
    return canvas.screen;
}

// A platform game: brick floors, ladders, a score line, a few figures.
inline Screen platformLevel() {
    Canvas canvas(attribute(black, black));
    canvas.text(8, 0, "SCORE 001250   HI 010000");
    canvas.cells(0, 0, 32, 1, attribute(white, black, true));
    constexpr uint8_t brick[8] = {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08};
    constexpr uint8_t ladder[8] = {0x42, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x7E, 0x42};
    constexpr uint8_t figure[8] = {0x18, 0x18, 0x3C, 0x5A, 0x18, 0x24, 0x24, 0x66};
    for (int floor = 0; floor < 4; ++floor) {
        const int row = 5 + floor * 5;
        const int gap = 6 + floor * 7 % 20;
        for (int c = 0; c < 32; ++c) {
            if (c >= gap && c < gap + 3) continue;
            for (int k = 0; k < 8; ++k) canvas.setByte(c, row * 8 + k, brick[k]);
            canvas.cell(c, row, attribute(red, yellow));
        }
        const int ladderColumn = 26 - floor * 6;
        for (int r = row - 4; r < row; ++r) {
            for (int k = 0; k < 8; ++k) canvas.setByte(ladderColumn, r * 8 + k, ladder[k]);
            canvas.cell(ladderColumn, r, attribute(yellow, black, true));
        }
        const int figureColumn = 3 + floor * 7;
        for (int k = 0; k < 8; ++k) canvas.setByte(figureColumn, (row - 1) * 8 + k, figure[k]);
        canvas.cell(figureColumn, row - 1, attribute(floor % 2 ? green : magenta, black, true));
    }
    return canvas.screen;
}

// A loading screen: a framed title in big letters over rainbow stripes of attributes.
inline Screen loadingTitle() {
    Canvas canvas(attribute(white, black));
    for (int x = 4; x < 252; ++x) canvas.set(x, 4), canvas.set(x, 187);
    for (int y = 4; y < 188; ++y) canvas.set(4, y), canvas.set(251, y);
    canvas.text(20, 40, "ZX", 8);
    canvas.text(120, 56, "ART", 4);
    canvas.text(60, 140, "LOADING...", 2);
    for (int row = 4; row < 16; ++row) {
        canvas.cells(0, row, 32, 1, attribute(row % 7 + 1, black, row % 2 == 0));
    }
    canvas.cells(0, 17, 32, 2, attribute(white, blue, true));
    return canvas.screen;
}

// Line art: a lattice seen in perspective and a few circles, white and cyan on black.
inline Screen wireframe() {
    Canvas canvas(attribute(white, black, true));
    for (int k = 0; k <= 16; ++k) {
        canvas.line(128 + (k - 8) * 6, 70, 128 + (k - 8) * 40, 191);
    }
    for (int k = 0; k < 10; ++k) {
        const int y = 70 + k * k * 121 / 81;
        canvas.line(128 - 48 - (y - 70) * 272 / 121 / 2, y, 128 + 48 + (y - 70) * 272 / 121 / 2, y);
    }
    for (int r = 10; r < 60; r += 12) canvas.circle(128, 36, r, false);
    canvas.cells(0, 0, 32, 9, attribute(cyan, black, true));
    return canvas.screen;
}

// A face-like smooth picture in error-diffusion (Floyd-Steinberg) dither, white on black.
inline Screen diffusedPortrait() {
    Canvas canvas(attribute(white, black, true));
    std::vector<double> level(256 * 192);
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double dx = (x - 128) / 70.0, dy = (y - 90) / 90.0;
            const double face = std::max(0.0, 1 - dx * dx - dy * dy);
            const double eyes = std::exp(-((std::abs(dx) - 0.4) * (std::abs(dx) - 0.4) +
                                           (dy + 0.25) * (dy + 0.25)) * 60);
            level[size_t(y) * 256 + x] = std::clamp(0.15 + 0.8 * face - 0.9 * eyes +
                                                        0.05 * std::sin(x / 5.0), 0.0, 1.0);
        }
    }
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double old = level[size_t(y) * 256 + x];
            const bool ink = old > 0.5;
            canvas.set(x, y, ink);
            const double error = old - (ink ? 1.0 : 0.0);
            const auto spread = [&](int ax, int ay, double share) {
                if (ax >= 0 && ax < 256 && ay < 192) level[size_t(ay) * 256 + ax] += error * share;
            };
            spread(x + 1, y, 7 / 16.0);
            spread(x - 1, y + 1, 3 / 16.0);
            spread(x, y + 1, 5 / 16.0);
            spread(x + 1, y + 1, 1 / 16.0);
        }
    }
    canvas.cells(0, 0, 32, 2, attribute(yellow, black, true));
    return canvas.screen;
}

// A maze on the character grid: walls of a hatched tile in magenta, paths black.
inline Screen maze() {
    Canvas canvas(attribute(black, black));
    bool wall[24][32];
    for (auto& row : wall) {
        for (bool& w : row) w = true;
    }
    // Depth-first carving from cell (1, 1) on the odd grid.
    Random random(77);
    std::vector<std::pair<int, int>> stack = {{1, 1}};
    wall[1][1] = false;
    while (!stack.empty()) {
        const auto [r, c] = stack.back();
        constexpr int steps[4][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};
        int options[4], count = 0;
        for (int k = 0; k < 4; ++k) {
            const int nr = r + steps[k][0], nc = c + steps[k][1];
            if (nr > 0 && nr < 23 && nc > 0 && nc < 31 && wall[nr][nc]) options[count++] = k;
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const int k = options[random.below(uint32_t(count))];
        wall[r + steps[k][0] / 2][c + steps[k][1] / 2] = false;
        wall[r + steps[k][0]][c + steps[k][1]] = false;
        stack.push_back({r + steps[k][0], c + steps[k][1]});
    }
    for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < 32; ++c) {
            if (!wall[r][c]) continue;
            for (int k = 0; k < 8; ++k) canvas.setByte(c, r * 8 + k, k % 2 ? 0x55 : 0xAA);
            canvas.cell(c, r, attribute(magenta, blue, true));
        }
    }
    return canvas.screen;
}

// A game menu: options in colour and a flashing "press any key".
inline Screen flashingMenu() {
    Canvas canvas(attribute(white, blue));
    canvas.text(64, 16, "MAIN MENU", 2);
    canvas.cells(0, 2, 32, 2, attribute(yellow, blue, true));
    constexpr std::string_view items[] = {"1. KEYBOARD", "2. KEMPSTON", "3. SINCLAIR", "4. REDEFINE KEYS"};
    for (int k = 0; k < 4; ++k) {
        canvas.text(72, 64 + k * 16, items[k]);
        canvas.cells(8, 8 + k * 2, 16, 1, attribute(k + 3, blue, true));
    }
    canvas.text(88, 160, "PRESS ANY KEY");
    canvas.cells(10, 20, 13, 1, attribute(white, red, true, true));
    canvas.cells(0, 23, 32, 1, attribute(black, white));
    canvas.text(16, 184, "C 1987 SOFTWARE HOUSE");
    return canvas.screen;
}

// Space: sparse stars of every colour and a dithered planet with a ring.
inline Screen starfield() {
    Canvas canvas(attribute(white, black));
    Random random(4242);
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 32; ++column) {
            canvas.cell(column, row, attribute(int(random.below(7)) + 1, black, random.below(2) == 1));
        }
    }
    for (int k = 0; k < 220; ++k) canvas.set(int(random.below(256)), int(random.below(192)));
    for (int y = 60; y < 160; ++y) {
        for (int x = 80; x < 180; ++x) {
            const int dx = x - 130, dy = y - 110;
            if (dx * dx + dy * dy <= 45 * 45) canvas.set(x, y, ordered(16 - (dx + 45) * 16 / 90, x, y));
        }
    }
    for (int x = 60; x < 200; ++x) canvas.set(x, 110 + (x - 130) * (x - 130) / 200 - 12);
    canvas.cells(10, 7, 13, 13, attribute(green, black, true));
    return canvas.screen;
}

struct Piece {
    const char* name;
    Screen (*make)();
};

// The set, in a fixed order.
inline constexpr Piece kPieces[] = {
    {"landscape", landscape},       {"ordered-ramps", orderedRamps},
    {"adventure-text", adventureText}, {"noise", noise},
    {"shaded-balls", shadedBalls},  {"platform-level", platformLevel},
    {"loading-title", loadingTitle}, {"wireframe", wireframe},
    {"diffused-portrait", diffusedPortrait}, {"maze", maze},
    {"flashing-menu", flashingMenu}, {"starfield", starfield},
};

}  // namespace zx::art
