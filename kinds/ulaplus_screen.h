// SPDX-License-Identifier: GPL-2.0-or-later
// ULAplus pictures: a screen followed by its 64-colour palette, one byte an entry, GGGRRRBB
// (image/palette.h). Each attribute byte picks one of four groups of 16 entries, ink from the
// first eight and paper from the last eight, in place of flash and bright:
//
//     bit    7  6      5  4  3     2  1  0        group g = bits 7-6
//         +--------+----------+----------+        ink   = entry[16g + ink]
//         | group  |  paper   |   ink    |        paper = entry[16g + 8 + paper]
//         +--------+----------+----------+
//
// UlaPlusScreen, 6976 bytes: 0-6911 a screen (image/screen.h), 6912-6975 the palette.
// UlaPlusHiColourScreen, 12352 bytes: 0-12287 a Timex hi-colour picture (kinds/timex_screen.h),
// 12288-12351 the palette.
// Nothing flashes. A palette chosen for the opening is drawn in place of the file's.
#pragma once

#include <memory>
#include <span>

#include "image/drawing.h"
#include "kinds/timex_screen.h"

namespace zx {

inline constexpr size_t kUlaPlusScreenBytes = 6976;
inline constexpr size_t kUlaPlusHiColourBytes = 12352;

class UlaPlusScreen : public ScreenImage {
public:
    explicit UlaPlusScreen(std::span<const uint8_t> file);
    void toggleFlash() override {}

private:
    std::unique_ptr<ColourTables> own_;
};

class UlaPlusHiColourScreen : public TimexHiColourScreen {
public:
    explicit UlaPlusHiColourScreen(std::span<const uint8_t> file);
    void toggleFlash() override {}

private:
    std::unique_ptr<ColourTables> own_;
};

}  // namespace zx
