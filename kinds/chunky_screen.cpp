#include "kinds/chunky_screen.h"

#include <algorithm>

#include "image/screen.h"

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

}  // namespace

ChunkyScreen::ChunkyScreen(const uint8_t* bytes) : ChunkyScreen(bytes, firstBytes(bytes)) {}

ChunkyScreen::ChunkyScreen(const uint8_t* bytes, const ChunkBlock& block)
    : ScreenImage(bytes, kScreenBytes), aux(block) {
    if (!ok()) return;
    drawChunks(aux);
    renderNormal();
}

ChunkyByteScreen::ChunkyByteScreen(const uint8_t* bytes) : ChunkyScreen(bytes, packLevels(bytes)) {}

int ChunkyScreen::toggleFlash() { return 0; }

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

// Character row R takes chunk rows 2R (pixel lines 0-3 of its cells) and 2R + 1 (lines 4-7).
// Every bitmap byte is written once, so nothing of an earlier drawing is left.
void ChunkyScreen::drawChunks(const ChunkBlock& block) {
    uint8_t* screen = source.get();
    for (size_t third = 0; third < 3; ++third) {
        for (size_t row = 0; row < 8; ++row) {
            const size_t characterRow = third * 8 + row;
            const uint8_t* top = block.data() + characterRow * 64;
            const uint8_t* bottom = top + 32;
            uint8_t* cell = screen + third * 2048 + row * 32;
            for (size_t x = 0; x < 32; ++x) {
                const std::array<uint8_t, 4>& upper = kChunkBytes[top[x]];
                const std::array<uint8_t, 4>& lower = kChunkBytes[bottom[x]];
                for (size_t k = 0; k < 4; ++k) {
                    cell[x + k * 256] = upper[k];
                    cell[x + (4 + k) * 256] = lower[k];
                }
            }
        }
    }
    std::fill(screen + kAttributeOffset, screen + kScreenBytes, kBrightWhiteOnBlack);
}

}  // namespace zx
