#include "kinds/planes.h"

namespace zx {

void renderPlanes(uint32_t* pixels, const uint8_t* planes, Layout layout) {
    const uint8_t* red = planes;
    const uint8_t* green = planes + kPlaneBytes;
    const uint8_t* blue = planes + 2 * kPlaneBytes;
    for (int y = 0; y < 192; ++y) {
        const size_t at = rowOffset(y, layout);
        uint32_t* out = pixels + size_t(191 - y) * 256;
        for (int c = 0; c < 32; ++c) {
            const uint32_t r = red[at + c], g = green[at + c], b = blue[at + c];
            for (int bit = 0; bit < 8; ++bit) {
                const int shift = 7 - bit;
                out[8 * c + bit] = ((0u - ((r >> shift) & 1u)) & 0xFF0000u) |
                                   ((0u - ((g >> shift) & 1u)) & 0x00FF00u) |
                                   ((0u - ((b >> shift) & 1u)) & 0x0000FFu);
            }
        }
    }
}

}  // namespace zx
