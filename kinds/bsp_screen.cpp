// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/bsp_screen.h"

#include <algorithm>

#include "image/screen.h"
#include "kinds/blend.h"
#include "kinds/border_screen.h"

namespace zx {
namespace {

constexpr int kWidth = kBorderPicture.width, kLeft = kBorderOrigin.x, kRight = kLeft + 256;

// One frame's border, row by row: a stored border read on from where the last row ended, or one
// colour.
struct BorderRows {
    const uint8_t* bytes;
    size_t at;  // 0: not stored
    uint32_t colour;

    uint8_t next() { return at < kInputBufferSize ? bytes[at++] : uint8_t{0}; }

    // The border pixels of row y into `row` (384 pixels; the picture's are left as they are):
    // run by run, each cut where the row, or the part of it left of the picture, ends.
    template <class Store>
    void draw(int y, uint32_t* row, Store store) {
        const bool beside = insidePicture(kLeft, y);
        const auto span = [&](int from, int to, uint32_t c) {
            for (int x = from; x < to; ++x) store(row[x], c);
        };
        if (at == 0) {
            span(0, beside ? kLeft : kWidth, colour);
            if (beside) span(kRight, kWidth, colour);
            return;
        }
        for (int x = 0; x < kWidth;) {
            if (beside && x == kLeft) x = kRight;
            const int stop = beside && x < kLeft ? kLeft : kWidth;
            const uint8_t run = next();
            const int count = run >> 3;
            const int pairs = count == 0 ? kWidth : count == 1 ? next() : count == 2 ? 12 : count + 13;
            const int end = pairs == 0 ? stop : std::min(stop, x + 2 * pairs);
            span(x, end, Palette16[run & 7]);
            x = end;
        }
    }
};

BorderRows rowsOf(const uint8_t* bytes, const BspScreen::Frame& frame) {
    return {bytes, frame.border, Palette16[frame.colour]};
}

// One frame: its border straight into the picture, then its screen.
ZX_DRAWING_CLONES void drawOne(uint32_t* pixels, const uint8_t* bytes, const BspScreen::Frame& frame,
                               int flashPhase) {
    BorderRows border = rowsOf(bytes, frame);
    for (int y = 0; y < kBorderPicture.height; ++y) {
        border.draw(y, pixels + pixelIndex(kBorderPicture, 0, y), writePixel);
    }
    drawScreen(pixels, kBorderPicture, kBorderOrigin, bytes + frame.screen, flashPhase,
               Layout::normal, writePixel);
}

// Two frames: each row of the first border stored, the second's blended into it, then the two
// screens blended cell by cell.
ZX_DRAWING_CLONES void drawBspPair(uint32_t* pixels, const uint8_t* bytes, const BspScreen::Layout& layout,
                                int flashPhase) {
    BorderRows first = rowsOf(bytes, layout.frames[0]), second = rowsOf(bytes, layout.frames[1]);
    for (int y = 0; y < kBorderPicture.height; ++y) {
        uint32_t* row = pixels + pixelIndex(kBorderPicture, 0, y);
        first.draw(y, row, writePixel);
        second.draw(y, row, blendPaletteColour);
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
