// SPDX-License-Identifier: GPL-2.0-or-later
// A character set of 256 characters, 8 bytes each (2048 bytes): byte 8c + k is pixel line k of
// character c, bit 7 the leftmost pixel. A 768-byte set of characters 32-127 arrives already
// widened to 2048 bytes. It is shown as a screen, white ink on black paper:
//   top third      the set's raw bytes as bitmap bytes in screen address order
//   middle third   empty
//   bottom third   the sheet: 8 character rows of 32 characters, line k of character c at
//                  bitmap offset 4096 + k * 256 + c, so every character fills one cell whole
#pragma once

#include "image/screen_image.h"

namespace zx {

inline constexpr size_t kCharacterSetBytes = 2048;

class FontSheet : public ScreenImage {
public:
    explicit FontSheet(InputBytes input);
    void toggleFlash() override;  // the sheet has no flashing cells: nothing, 0
};

}  // namespace zx
