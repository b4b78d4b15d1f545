// SPDX-License-Identifier: GPL-2.0-or-later
// A Profi picture (.grf) in its 16-colour hi-res mode: a 128-byte header, then each row from the
// top as pairs of a bitmap byte and its attribute byte, one pair for 8 pixels:
//     0-1     width (little-endian; 512 on a Profi)     2-3   height (240)
//     4       bits a pixel        5   attribute mode     6-7   bytes a row       8   header records
//     9       19: a palette follows in 10-25, 16 entries G G G R R R B B (the ULAplus form)
//     128-    rows: bitmap byte, attribute byte, bitmap byte, ... (width / 4 bytes a row)
// The bitmap byte is 8 pixels, bit 7 leftmost, 1 ink and 0 paper; its attribute byte:
//
//     bit    7              6            5  4  3     2  1  0
//         +--------------+------------+----------+----------+
//         | paper bright | ink bright |  paper   |   ink    |
//         +--------------+------------+----------+----------+
//
// The colour numbers (0 to 15, bit 0 blue, bit 1 red, bit 2 green, 8 bright) are drawn in the
// file's palette when it has one, else in the chosen or the classic colours; any palette chosen
// for the opening is drawn in place of the file's. The picture is drawn at its header's size (at
// most 1024 x 1024, the width a multiple of 8), bytes past the file's end 0. -i inverts the
// bitmap; nothing flashes.
#pragma once

#include <array>
#include <span>

#include "image/screen_image.h"

namespace zx {

inline constexpr size_t kProfiHeaderBytes = 128;
inline constexpr size_t kProfiMostBytes = kProfiHeaderBytes + 1024 * 1024 / 4;

class ProfiScreen : public ScreenImage {
public:
    explicit ProfiScreen(std::span<const uint8_t> file);
    void toggleFlash() override {}
    void render() override;
    void invert() override;

    std::array<uint32_t, 16> own{};  // the file's palette
    bool hasOwn = false;
};

}  // namespace zx
