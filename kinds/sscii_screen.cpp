// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/sscii_screen.h"

#include "image/screen.h"

namespace zx {
namespace {

// Expands character numbers and their font into an ordinary screen of bitmap and attributes, once,
// in the constructor. The font is not needed after that, as drawing reads only the expanded
// screen.
constexpr size_t kFontAt = 12;
constexpr size_t kCharactersAt = 908;
constexpr size_t kAttributesAt = 1676;
constexpr int kFontCharacters = 112;

}  // namespace

SsciiScreen::SsciiScreen(InputBytes input) : ScreenImage(SourceWrittenWhole{}, kScreenBytes) {
    if (!ok()) return;
    const uint8_t* file = input.data();
    uint8_t* screen = source.get();
    for (int column = 0; column < 32; ++column) {
        for (int row = 0; row < 24; ++row) {
            // The file runs down columns while screen attributes run along rows: column 2, row 3
            // is read at 51 and its attribute stored at 98.
            const size_t cell = size_t(24 * column + row);
            const int character = file[kCharactersAt + cell];
            for (int line = 0; line < 8; ++line) {
                screen[rowOffset(8 * row + line, Layout::normal) + size_t(column)] =
                    character < kFontCharacters ? file[kFontAt + size_t(8 * character + line)] : 0;
            }
            screen[kAttributeOffset + size_t(32 * row + column)] = file[kAttributesAt + cell];
        }
    }
    renderNormal();
}

}  // namespace zx
