// SPDX-License-Identifier: GPL-2.0-or-later
// Palettes: the colours a picture is drawn in when one is chosen.
//
// A preset names sixteen colours, those of the colour numbers 0 to 7 and, with bright, 8 to 15
// (bit 0 blue, bit 1 red, bit 2 green). "classic" is Palette16 (image/screen.h), the default.
//
// A palette file holds the colours of a palette's entries, told by its length:
//
//     length  entries  each entry                                          made for
//     48      16       R, G, B (one byte each)                             any kind
//     64      64       G G G R R R B B  (ULAplus: 3 bits green, red, 2 blue)  ULAplus
//     256     256      R R R G G G B B  (Next 8-bit; blue's third bit = B1 | B0)  Next
//     512     256      R R R G G G B B, then . . . . . . . B0  (Next 9-bit)     Next
//
// A 3-bit level L is (L * 73) / 2 rounded down (0, 36, 73, 109, 146, 182, 219, 255); a 2-bit level
// (ULAplus blue) is L * 85. The .npl and .nxp names are Next palettes: 256 or 512 bytes only.
//
// How an attribute byte (flash, bright, paper, ink) takes its two colours from each:
//   16 entries   ink = entry[ink + 8 * bright], paper = entry[paper + 8 * bright], flash swaps
//   64 entries   the ULAplus rule: group g = flash * 2 + bright, ink = entry[16g + ink],
//                paper = entry[16g + 8 + paper]; no flash
//   256 entries  the Next ULA rule: ink = entry[ink + 8 * bright],
//                paper = entry[16 + paper + 8 * bright]; flash swaps
// The border of colour n is the paper colour n without bright; a colour number n of a kind
// drawn in full colours (bit planes) is ink n, with bright.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "image/drawing.h"

namespace zx {

struct PalettePreset {
    std::string_view name;   // as --palette=NAME and zxconv_palette_name give it
    std::string_view title;  // what it is, for people
    std::array<uint32_t, 16> colours;
};

std::span<const PalettePreset> palettePresets();
// The preset of that name (compared ignoring case), or null.
const PalettePreset* palettePreset(std::string_view name);

// A chosen palette, made once for every picture of a file.
struct Palette {
    std::vector<uint32_t> entries;     // a palette's colours by index: 16, 64 or 256 of them
    bool fromFile = false;             // a palette file's, not a preset's
    std::array<uint32_t, 16> numbers;  // the colour numbers' colours, ink with bright for 8 to 15
    std::array<uint32_t, 8> borders;   // the border colours 0 to 7
    ColourTables tables;               // the attribute rule of its entries, for the drawing kit
};

// The colour of 3-bit level `level` as a channel byte.
constexpr uint32_t level3(uint32_t level) {
    return (level & 7) * 73 >> 1;
}

// A Next palette entry (RRRGGGBB and blue's low bit) as 0x00RRGGBB.
constexpr uint32_t nextColour(uint8_t rrrgggbb, uint32_t blueLow) {
    const uint32_t blue = uint32_t(rrrgggbb & 3) << 1 | (blueLow & 1);
    return level3(rrrgggbb >> 5) << 16 | level3(rrrgggbb >> 2 & 7) << 8 | level3(blue);
}

// An 8-bit Next entry: blue's third bit is the OR of its two.
constexpr uint32_t nextColour(uint8_t rrrgggbb) {
    return nextColour(rrrgggbb, (rrrgggbb & 3) != 0 ? 1 : 0);
}

// A ULAplus entry, GGGRRRBB, as 0x00RRGGBB.
constexpr uint32_t ulaPlusColour(uint8_t gggrrrbb) {
    return level3(gggrrrbb >> 2 & 7) << 16 | level3(gggrrrbb >> 5) << 8 |
           uint32_t(gggrrrbb & 3) * 85;
}

// The attribute tables of a 64-entry ULAplus palette, the same for both flash phases.
ColourTables ulaPlusTables(std::span<const uint32_t, 64> entries);

// The palette of a preset; null when memory cannot be obtained.
std::shared_ptr<const Palette> presetPalette(const PalettePreset& preset);
// Whether bytes of this length, by this name, are a palette file.
bool isPaletteFile(size_t length, std::string_view name);
// The palette of a palette file's bytes (its name tells the .npl and .nxp names); null for bytes
// that are no palette file.
std::shared_ptr<const Palette> paletteFromFile(std::span<const uint8_t> bytes,
                                               std::string_view name);

}  // namespace zx
