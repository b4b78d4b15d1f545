// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/bsp_screen.h"

#include <algorithm>

#include "image/screen.h"
#include "kinds/blend.h"
#include "kinds/border_screen.h"

namespace zx {
namespace {

constexpr int kWidth = kBorderPicture.width, kLeft = kBorderOrigin.x, kRight = kLeft + 256;

// A run of one colour in a border row: it ends before pixel `end`.
struct Run {
    int end;
    uint32_t colour;
};

// One frame's border, row by row: a stored border read on from where the last row ended, or one
// colour.
struct BorderRows {
    const uint8_t* bytes;
    size_t at;  // 0: not stored
    uint32_t colour;

    uint8_t next() { return at < kInputBufferSize ? bytes[at++] : uint8_t{0}; }

    // The run that starts at pixel x of a row (`beside`: the row passes the picture, which the
    // border stops at): cut where the row, or the part of it left of the picture, ends.
    Run runAt(int x, bool beside) {
        const int stop = beside && x < kLeft ? kLeft : kWidth;
        if (at == 0) return {stop, colour};
        const uint8_t run = next();
        const int count = run >> 3;
        const int pairs = count == 0 ? kWidth : count == 1 ? next() : count == 2 ? 12 : count + 13;
        return {pairs == 0 ? stop : std::min(stop, x + 2 * pairs), Palette16[run & 7]};
    }
};

// Where the run after one that ended at x starts: past the picture, if the row passes it.
int resume(int x, bool beside) {
    return beside && x == kLeft ? kRight : x;
}

// The border pixels of row y into `row` (384 pixels; the picture's are left as they are).
void drawBorderRow(int y, uint32_t* row, BorderRows& border) {
    const bool beside = insidePicture(kLeft, y);
    for (int x = 0; x < kWidth;) {
        const Run run = border.runAt(x, beside);
        std::fill(row + x, row + run.end, run.colour);
        x = resume(run.end, beside);
    }
}

// The same for two frames' borders, the second blended into the first: the row is cut where
// either frame's run ends, and each piece is filled once with its two colours' blend. (Both
// frames' runs end where the part left of the picture does, so both resume past it together.)
void drawBorderRowPair(int y, uint32_t* row, BorderRows& first, BorderRows& second) {
    const bool beside = insidePicture(kLeft, y);
    Run a = first.runAt(0, beside), b = second.runAt(0, beside);
    for (int x = 0; x < kWidth;) {
        const int end = std::min(a.end, b.end);
        uint32_t colour = a.colour;
        blendPaletteColour(colour, b.colour);
        std::fill(row + x, row + end, colour);
        x = resume(end, beside);
        if (x >= kWidth) break;
        if (a.end == end) a = first.runAt(x, beside);
        if (b.end == end) b = second.runAt(x, beside);
    }
}

BorderRows rowsOf(const uint8_t* bytes, const BspScreen::Frame& frame) {
    return {bytes, frame.border, Palette16[frame.colour]};
}

// One frame: its border straight into the picture, then its screen.
ZX_DRAWING_CLONES void drawOne(uint32_t* pixels, const uint8_t* bytes, const BspScreen::Frame& frame,
                               int flashPhase) {
    BorderRows border = rowsOf(bytes, frame);
    for (int y = 0; y < kBorderPicture.height; ++y) {
        drawBorderRow(y, pixels + pixelIndex(kBorderPicture, 0, y), border);
    }
    drawScreen(pixels, kBorderPicture, kBorderOrigin, bytes + frame.screen, flashPhase,
               Layout::normal, writePixel);
}

// Two frames: each row of the two borders blended, each pixel stored once, then the two screens
// blended cell by cell.
ZX_DRAWING_CLONES void drawBspPair(uint32_t* pixels, const uint8_t* bytes, const BspScreen::Layout& layout,
                                int flashPhase) {
    BorderRows first = rowsOf(bytes, layout.frames[0]), second = rowsOf(bytes, layout.frames[1]);
    for (int y = 0; y < kBorderPicture.height; ++y) {
        drawBorderRowPair(y, pixels + pixelIndex(kBorderPicture, 0, y), first, second);
    }
    drawScreenPair(pixels, kBorderPicture, kBorderOrigin, bytes + layout.frames[0].screen,
                   bytes + layout.frames[1].screen, flashPhase, Layout::normal, blendPixel);
}

}  // namespace

BspScreen::Layout BspScreen::layoutOf(InputBytes input) {
    const bool two = input[3] & 0x80, stored = input[3] & 0x40;
    const uint8_t colours = input[5];
    if (!stored) {
        return {{{70, 0, uint8_t(colours & 7)}, {70 + kScreenBytes, 0, uint8_t((colours >> 3) & 7)}},
                two ? 2 : 1};
    }
    if (!two) return {{{70, 70 + kScreenBytes}, {}}, 1};
    const size_t second = size_t(input[70] | input[71] << 8);
    return {{{72, 72 + 2 * kScreenBytes}, {72 + kScreenBytes, std::max<size_t>(second, 1)}}, 2};
}

BspScreen::BspScreen(InputBytes input) : BspScreen(input, layoutOf(input)) {}

BspScreen::BspScreen(InputBytes input, Layout layout)
    : ScreenImage(input, kInputBufferSize, kBorderPicture), layout_(layout) {
    if (ok()) render();
}

void BspScreen::render() {
    if (layout_.count == 2) {
        drawBspPair(pixels.get(), source.get(), layout_, flashPhase);
    } else {
        drawOne(pixels.get(), source.get(), layout_.frames[0], flashPhase);
    }
}

void BspScreen::invert() {
    for (int f = 0; f < layout_.count; ++f) invertBytes(source.get() + layout_.frames[f].screen, kBitmapBytes);
}

}  // namespace zx
