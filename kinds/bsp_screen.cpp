// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/bsp_screen.h"

#include <algorithm>

#include "image/screen.h"
#include "kinds/blend.h"
#include "kinds/border_screen.h"

namespace zx {
namespace {

// The stored border from `at`, each pixel through `store`: run by run, each cut where the row
// or the part of it left of the picture ends.
template <class Store>
void drawRunBorder(uint32_t* pixels, const uint8_t* bytes, size_t at, Store store) {
    const auto next = [&] { return at < kInputBufferSize ? bytes[at++] : uint8_t{0}; };
    constexpr int kWidth = kBorderPicture.width, kLeft = kBorderOrigin.x, kRight = kLeft + 256;
    for (int y = 0; y < kBorderPicture.height; ++y) {
        uint32_t* row = pixels + pixelIndex(kBorderPicture, 0, y);
        const bool beside = insidePicture(kLeft, y);
        for (int x = 0; x < kWidth;) {
            if (beside && x == kLeft) x = kRight;
            const int stop = beside && x < kLeft ? kLeft : kWidth;
            const uint8_t run = next();
            const uint32_t colour = Palette16[run & 7];
            const int count = run >> 3;
            const int pairs = count == 0 ? kWidth : count == 1 ? next() : count == 2 ? 12 : count + 13;
            const int end = pairs == 0 ? stop : std::min(stop, x + 2 * pairs);
            for (; x < end; ++x) store(row[x], colour);
        }
    }
}

// A border of one colour around the picture.
template <class Store>
void drawPlainBorder(uint32_t* pixels, uint32_t colour, Store store) {
    for (int y = 0; y < kBorderPicture.height; ++y) {
        uint32_t* row = pixels + pixelIndex(kBorderPicture, 0, y);
        for (int x = 0; x < kBorderPicture.width; ++x) {
            if (!insidePicture(x, y)) store(row[x], colour);
        }
    }
}

template <class Store>
void drawFrame(uint32_t* pixels, const uint8_t* bytes, const BspScreen::Frame& frame,
               int flashPhase, Store store) {
    if (frame.border != 0) {
        drawRunBorder(pixels, bytes, frame.border, store);
    } else {
        drawPlainBorder(pixels, Palette16[frame.colour], store);
    }
    drawScreen(pixels, kBorderPicture, kBorderOrigin, bytes + frame.screen, flashPhase,
               Layout::normal, store);
}

ZX_DRAWING_CLONES void drawFrames(uint32_t* pixels, const uint8_t* bytes,
                                  const BspScreen::Layout& layout, int flashPhase) {
    drawFrame(pixels, bytes, layout.frames[0], flashPhase, writePixel);
    if (layout.count == 2) drawFrame(pixels, bytes, layout.frames[1], flashPhase, blendPixel);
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

void BspScreen::render() { drawFrames(pixels.get(), source.get(), layout_, flashPhase); }

void BspScreen::invert() {
    for (int f = 0; f < layout_.count; ++f) invertBytes(source.get() + layout_.frames[f].screen, kBitmapBytes);
}

}  // namespace zx
