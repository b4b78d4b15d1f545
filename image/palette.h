// SPDX-License-Identifier: GPL-2.0-or-later
// The palette presets: the sixteen colours a picture's colour numbers (0 to 7, and 8 to 15 with
// bright) are drawn in, by name. "classic" is Palette16 (image/screen.h), the default.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zx {

struct PalettePreset {
    std::string_view name;   // as --palette=NAME and zxconv_palette_name give it
    std::string_view title;  // what it is, for people
    std::array<uint32_t, 16> colours;
};

std::span<const PalettePreset> palettePresets();
// The preset of that name (compared ignoring case), or null.
const PalettePreset* palettePreset(std::string_view name);

}  // namespace zx
