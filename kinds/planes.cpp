#include "kinds/planes.h"

#include <cstring>

namespace zx {
namespace {

// Eight pixels as one vector of the compiler's (GCC and Clang): one AVX2 operation, or two of
// SSE2, per step.
using PixelLanes = uint32_t __attribute__((vector_size(32)));
constexpr PixelLanes kPixelShifts = {0, 1, 2, 3, 4, 5, 6, 7};

}  // namespace

// The eight pixels of a plane byte position are made at once. The three plane bytes stand side
// by side as the channels of one word, 00 RR GG BB; pixel k's copy of it is shifted left by k,
// which brings pixel k's bit of each plane to the top bit of its channel byte; the top bits kept,
// each byte becomes FF where its bit is set and 00 where it is not.
ZX_DRAWING_CLONES void renderPlanes(uint32_t* pixels, const uint8_t* planes, Layout layout) {
    const uint8_t* red = planes;
    const uint8_t* green = planes + kPlaneBytes;
    const uint8_t* blue = planes + 2 * kPlaneBytes;
    for (int y = 0; y < 192; ++y) {
        const size_t at = rowOffset(y, layout);
        uint32_t* out = pixels + size_t(191 - y) * 256;
        // The row's words first, then its pixels: its loads all come before its stores.
        uint32_t channels[32];
        for (int c = 0; c < 32; ++c) {
            channels[c] = uint32_t(red[at + c]) << 16 | uint32_t(green[at + c]) << 8 | blue[at + c];
        }
        for (int c = 0; c < 32; ++c, out += 8) {
            const PixelLanes tops = (PixelLanes{} + channels[c]) << kPixelShifts & 0x808080u;
            const PixelLanes colour = (tops - (tops >> 7)) | tops;  // 80 -> FF in each byte
            std::memcpy(out, &colour, sizeof colour);
        }
    }
}

}  // namespace zx
