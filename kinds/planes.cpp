#include "kinds/planes.h"

#include <array>
#include <cstring>

namespace zx {

// The eight pixels of a plane byte position are drawn at once, as 32 channel bytes: the three
// plane bytes are spread over each pixel's channels (red byte in the red channel, and so on), and
// each channel byte is FF where its pixel's bit is set. kPixelBits holds that bit for every
// channel byte of the eight pixels, bit 7 first; the fourth byte of each pixel, always zero in
// the spread bytes, is tested against bit 0 and so stays zero.
namespace {

constexpr std::array<uint32_t, 8> kPixelBits = [] {
    std::array<uint32_t, 8> bits{};
    for (int bit = 0; bit < 8; ++bit) bits[size_t(bit)] = 0x01000000u | 0x010101u << (7 - bit);
    return bits;
}();

}  // namespace

void renderPlanes(uint32_t* pixels, const uint8_t* planes, Layout layout) {
    const uint8_t* red = planes;
    const uint8_t* green = planes + kPlaneBytes;
    const uint8_t* blue = planes + 2 * kPlaneBytes;
    uint8_t pixelBits[32];
    std::memcpy(pixelBits, kPixelBits.data(), sizeof pixelBits);
    for (int y = 0; y < 192; ++y) {
        const size_t at = rowOffset(y, layout);
        uint32_t* out = pixels + size_t(191 - y) * 256;
        for (int c = 0; c < 32; ++c, out += 8) {
            const uint32_t spread =
                uint32_t(red[at + c]) << 16 | uint32_t(green[at + c]) << 8 | blue[at + c];
            std::array<uint32_t, 8> channels;
            channels.fill(spread);
            uint8_t bytes[32];
            std::memcpy(bytes, channels.data(), sizeof bytes);
            uint8_t colour[32];
            for (int k = 0; k < 32; ++k) {
                colour[k] = (bytes[k] & pixelBits[k]) == pixelBits[k] ? 0xFF : 0x00;
            }
            std::memcpy(out, colour, sizeof colour);
        }
    }
}

}  // namespace zx
