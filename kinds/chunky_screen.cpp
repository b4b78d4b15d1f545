// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/chunky_screen.h"

#include <algorithm>

#include "image/drawing.h"

namespace zx {
namespace {

constexpr uint8_t kBrightWhiteOnBlack = 0x47;

ChunkBlock firstBytes(const uint8_t* bytes) {
    ChunkBlock block;
    std::copy(bytes, bytes + kChunkBlockBytes, block.begin());
    return block;
}

// One level per byte, low nibble: two neighbouring chunks make one packed byte, left one high.
ChunkBlock packLevels(const uint8_t* bytes) {
    ChunkBlock block;
    for (size_t i = 0; i < kChunkBlockBytes; ++i) {
        block[i] = uint8_t((bytes[2 * i] & 0x0F) << 4 | (bytes[2 * i + 1] & 0x0F));
    }
    return block;
}

// Character row R takes chunk rows 2R (pixel lines 0-3 of its cells) and 2R + 1 (lines 4-7).
// Every bitmap byte is written once, so nothing of an earlier drawing is left. With `pixels`,
// each cell is also drawn as its bytes are made: the same pixels as drawing the screen after.
ZX_DRAWING_CLONES void fillFromChunks(uint8_t* screen, uint32_t* pixels, const ChunkBlock& block) {
    const ColourLanes colours = kColourLanes[0][kBrightWhiteOnBlack];
    for (size_t characterRow = 0; characterRow < 24; ++characterRow) {
        // The character row's top image row.
        const size_t out = pixelIndex(kScreenPicture, 0, 8 * int32_t(characterRow));
        const uint8_t* top = block.data() + characterRow * 64;
        const uint8_t* bottom = top + 32;
        uint8_t* cells = screen + rowOffset(8 * int(characterRow), Layout::normal);
        for (size_t x = 0; x < 32; ++x) {
            uint8_t lines[8];
            std::copy_n(kChunkBytes[top[x]].begin(), 4, lines);
            std::copy_n(kChunkBytes[bottom[x]].begin(), 4, lines + 4);
            for (size_t line = 0; line < 8; ++line) cells[x + line * 256] = lines[line];
            if (pixels) drawCell(pixels + out + 8 * x, kWidth, lines, 1, colours, writePixel);
        }
    }
    std::fill(screen + kAttributeOffset, screen + kScreenBytes, kBrightWhiteOnBlack);
}

}  // namespace

ChunkyScreen::ChunkyScreen(InputBytes input) : ChunkyScreen(firstBytes(input.data())) {}

// The first drawing fills the screen and draws it in one pass.
ChunkyScreen::ChunkyScreen(const ChunkBlock& block)
    : ScreenImage(SourceWrittenWhole{}, kScreenBytes), aux(block) {
    if (ok()) fillFromChunks(source.get(), pixels.get(), aux);
}

ChunkyByteScreen::ChunkyByteScreen(InputBytes input) : ChunkyScreen(packLevels(input.data())) {}

void ChunkyScreen::toggleFlash() {}

void ChunkyScreen::nextMode() {
    if (mode != 0) return;
    mode = 1;
    swapNibbles();
    drawChunks(aux);
    render();
}

void ChunkyScreen::prevMode() {
    if (mode == 0) return;
    mode = 0;
    swapNibbles();
    drawChunks(aux);
    render();
}

void ChunkyScreen::swapNibbles() {
    for (uint8_t& b : aux) b = uint8_t(b << 4 | b >> 4);
}

void ChunkyScreen::drawChunks(const ChunkBlock& block) {
    fillFromChunks(source.get(), nullptr, block);
}

}  // namespace zx
