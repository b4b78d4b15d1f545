#include "kinds/planes.h"

#include <array>

namespace zx {

// The eight pixels of a plane byte position are drawn at once: each plane byte's eight pixel
// masks (all ones where its bit is set) keep their own channel only, and the three are joined.
ZX_DRAWING_CLONES void renderPlanes(uint32_t* pixels, const uint8_t* planes, Layout layout) {
    const uint8_t* red = planes;
    const uint8_t* green = planes + kPlaneBytes;
    const uint8_t* blue = planes + 2 * kPlaneBytes;
    for (int y = 0; y < 192; ++y) {
        const size_t at = rowOffset(y, layout);
        uint32_t* out = pixels + size_t(191 - y) * 256;
        for (int c = 0; c < 32; ++c, out += 8) {
            const std::array<uint32_t, 8>& r = kByteMasks[red[at + c]];
            const std::array<uint32_t, 8>& g = kByteMasks[green[at + c]];
            const std::array<uint32_t, 8>& b = kByteMasks[blue[at + c]];
            uint32_t colour[8];
            for (int bit = 0; bit < 8; ++bit) {
                colour[bit] = (r[bit] & 0xFF0000u) | (g[bit] & 0x00FF00u) | (b[bit] & 0x0000FFu);
            }
            for (int bit = 0; bit < 8; ++bit) out[bit] = colour[bit];
        }
    }
}

}  // namespace zx
