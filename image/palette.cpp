// SPDX-License-Identifier: GPL-2.0-or-later
#include "image/palette.h"

#include "image/ascii.h"
#include "image/screen.h"

namespace zx {
namespace {

// Names must differ by more than case, since the lookup stops at the first match.
constexpr PalettePreset kPresets[] = {
    {"classic", "the colours at C0, bright at FF", Palette16},
};

}  // namespace

std::span<const PalettePreset> palettePresets() { return kPresets; }

const PalettePreset* palettePreset(std::string_view name) {
    for (const PalettePreset& preset : kPresets) {
        // Points into the static table, so it stays valid for the whole run.
        if (sameIgnoringCase(preset.name, name)) return &preset;
    }
    return nullptr;
}

}  // namespace zx
