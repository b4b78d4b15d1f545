// SPDX-License-Identifier: GPL-2.0-or-later
// ZX-Paintbrush pictures (.zxp): a text file, its lines ended by LF or CR LF.
//
//     ZX-Paintbrush image                  the header: one attribute line per 8 pixel lines
//     ZX-Paintbrush extended image         or: one attribute line per pixel line (8 x 1), or per
//     (blank)                                  2 or 4 where there are half or a quarter as many
//     0110...                              pixel lines from the top, one character a pixel
//     0010...                              from the left: '1' ink, anything else paper
//     (blank)
//     38 38 47 ...                         attribute lines: a hex byte per 8 pixels across
//     (blank)
//     00 01 ... 3F                         a ULAplus palette, if any: 64 hex bytes, GGGRRRBB
//
//     pixel line y, characters 8c..8c+7  -> bitmap byte c of row y, bit 7 first
//     attribute line a, byte c           -> strips (c, na..na+n-1), n = 8, 4, 2 or 1
//
// The text states no size: the picture is as wide as its longest pixel line and as high as its
// pixel lines are many, at most 1024 x 1024 (characters and lines past that are not drawn); a
// text without pixel lines is the editor's blank page of 256 x 192. An extended picture's
// attributes are per 2 or 4 lines where its attribute lines number a half or a quarter of its
// pixel lines (rounded up), per 8 lines at an eighth, else per line. A cell of a width that is no
// multiple of 8 is drawn in part. Whatever a short or damaged file lacks is drawn as the editor's
// blank page: paper pixels, attribute 0x38 (black on white), also for a token that is no hex byte.
// Any other first line is read as the first header.
//
// A palette line (64 tokens of one or two hex digits, after the attribute lines and a blank line)
// draws the picture as ULAplus does (image/palette.h): an attribute's top two bits pick a group of
// 16 entries, ink from its first eight, paper from its last eight, and nothing flashes; a chosen
// palette is drawn in place of it. Without one the picture is drawn, inverted and flashed as a
// multicolour picture (kinds/multicolor_screen.h) of its size.
#pragma once

#include <memory>
#include <span>

#include "image/drawing.h"
#include "image/screen_image.h"

namespace zx {

inline constexpr int kZxpMostSide = 1024;
// The longest picture in CR LF lines (header, 1024 lines of 1024, 1024 attribute lines, a
// palette) is under 1.4 MiB; text past this is not read.
inline constexpr size_t kZxpBytes = size_t{2} << 20;
inline constexpr uint8_t kZxpBlankAttribute = 0x38;

struct ZxpText;

class ZxpScreen : public ScreenImage {
public:
    explicit ZxpScreen(std::span<const uint8_t> file);
    ~ZxpScreen() override;
    void render() override;
    void invert() override;
    void toggleFlash() override;

private:
    ZxpScreen(std::unique_ptr<ZxpText> text);

    size_t columns_ = 0;  // bitmap bytes a row
    std::unique_ptr<ColourTables> own_;
};

}  // namespace zx
