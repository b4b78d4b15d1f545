// Three 6144-byte bit planes drawn as the red, green and blue channels of the image: a set bit
// turns its channel fully on (FF), so the picture has the eight colours black, blue, red,
// magenta, green, cyan, yellow and white. Plane 0 (bytes 0-6143) is red, plane 1 green, plane 2
// blue; each is a bitmap in the normal or the linear layout, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

#include "image/screen.h"

namespace zx {

inline constexpr size_t kPlaneBytes = 6144;
inline constexpr size_t kPlanesBytes = 3 * kPlaneBytes;

void renderPlanes(uint32_t* pixels, const uint8_t* planes, Layout layout);

}  // namespace zx
