// SPDX-License-Identifier: GPL-2.0-or-later
// The writers: one file each, each a free function from a picture to the bytes of a file.
// A writer sees only the picture value below; nothing outside a writer knows a format's fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "zxconv/zxconv.h"

// Formats whose library the build has (1) or lacks (0).
#ifndef ZXCONV_HAVE_PNG
#define ZXCONV_HAVE_PNG 0
#endif
#ifndef ZXCONV_HAVE_GIF
#define ZXCONV_HAVE_GIF 0
#endif

namespace zx {

// A picture as the writers read it: width × height pixels 0x00RRGGBB, rows stored bottom-up;
// the row y counted from the top starts at pixels + (height - 1 - y) * width.
struct ImageView {
    uint32_t width = 0;
    uint32_t height = 0;
    const uint32_t* pixels = nullptr;
    const uint32_t* row(uint32_t y) const { return pixels + size_t(height - 1 - y) * width; }
};

// BMP: the 58 bytes of headers of an image of this size (the pixels follow them unchanged on a
// little-endian host: a BMP stores the rows bottom-up, each pixel as blue, green, red, 0).
inline constexpr size_t kBmpHeaderBytes = 58;
void storeBmpHeader(uint32_t width, uint32_t height, uint8_t out[kBmpHeaderBytes]);
Outcome encodeBmp(const ImageView& image, std::vector<uint8_t>& out);

// PNG: a palette PNG at the smallest bit depth that holds the colours, RGB past 256 colours.
Outcome encodePng(const ImageView& image, std::vector<uint8_t>& out);

// GIF89a: one frame, or several (each shown 320 ms, looping forever) of the same size.
// Outcome::tooManyColours past 256 colours.
Outcome encodeGif(std::span<const ImageView> frames, std::vector<uint8_t>& out);

// The format an output name asks for by its ending (".bmp", ".png", ".gif", in any case).
std::optional<Format> formatOfEnding(std::string_view name);
// The same, bmp for any other name.
inline Format formatOfName(std::string_view name) {
    return formatOfEnding(name).value_or(Format::bmp);
}
// The ending of a format's files ("bmp", "png", "gif"), its title ("BMP") and MIME type
// ("image/bmp"); "" for a number that is no format.
std::string_view formatExtension(Format format);
std::string_view formatTitle(Format format);
std::string_view formatMimeType(Format format);
// Whether this build writes the format (PNG needs libdeflate, GIF giflib).
bool formatBuiltIn(Format format);

}  // namespace zx
