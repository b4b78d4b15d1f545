// SPDX-License-Identifier: GPL-2.0-or-later
// ZX-Paintbrush pictures (.zxp): a text file, its lines ended by LF or CR LF.
//
//     ZX-Paintbrush image                  the header: one attribute line per 8 pixel lines
//     ZX-Paintbrush extended image         or: one attribute line per pixel line (8 x 1)
//     (blank)
//     0110...                              pixel lines from the top, one character a pixel
//     0010...                              from the left: '1' ink, anything else paper
//     (blank)
//     38 38 47 ...                         attribute lines: a hex byte per 8 pixels across
//     (blank)
//     00 01 ...                            a ULAplus palette of 64 bytes, if any: not drawn
//
//     pixel line y, characters 8c..8c+7  -> bitmap byte 32y + c, bit 7 first
//     attribute line a, byte c           -> strips (c, 8a..8a+7), or (c, a) extended
//
// Drawn as a Spectrum screen, 256 x 192, the picture from its top-left: characters past 256 and
// lines past 192 are not drawn. Whatever a short or damaged file lacks is drawn as the editor's
// blank page: paper pixels, attribute 0x38 (black on white), also for a token that is no hex byte.
// Any other first line is read as the first header. The text is read into a multicolour picture
// (kinds/multicolor_screen.h), which is drawn, inverted and flashed as such.
#pragma once

#include <span>

#include "image/screen_image.h"

namespace zx {

// The longest picture in CR LF lines (header, 192 lines of 256, 192 attribute lines, a palette)
// is under 69 KiB; text past this is not read.
inline constexpr size_t kZxpBytes = 96 * 1024;
inline constexpr uint8_t kZxpBlankAttribute = 0x38;

class ZxpScreen : public ScreenImage {
public:
    explicit ZxpScreen(std::span<const uint8_t> file);
    void render() override;
};

}  // namespace zx
