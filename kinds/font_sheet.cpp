// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/font_sheet.h"

#include <algorithm>

#include "image/screen.h"

namespace zx {
namespace {

constexpr size_t kMiddleThird = 2048;
constexpr size_t kBottomThird = 4096;
constexpr uint8_t kWhiteOnBlack = 0x07;

}  // namespace

FontSheet::FontSheet(InputBytes input) : ScreenImage(input, kScreenBytes) {
    if (!ok()) return;
    uint8_t* screen = source.get();
    // Byte i is line i % 8 of character i / 8; the bottom third's cell of character c holds its
    // line k at pixel line k of that cell. Reads the top third only, writes the bottom only.
    for (size_t i = 0; i < kCharacterSetBytes; ++i) {
        screen[kBottomThird + (i % 8) * 256 + i / 8] = screen[i];
    }
    std::fill(screen + kMiddleThird, screen + kBottomThird, 0);
    std::fill(screen + kAttributeOffset, screen + kScreenBytes, kWhiteOnBlack);
    renderNormal();
}

void FontSheet::toggleFlash() {}

}  // namespace zx
