// SPDX-License-Identifier: GPL-2.0-or-later
#include "image/palette.h"

#include <new>
#include <utility>

#include "image/ascii.h"
#include "image/screen.h"

namespace zx {
namespace {

// The sixteen colours with each channel of a colour number at `normal`, or at `bright` with bright.
constexpr std::array<uint32_t, 16> levels(uint32_t normal, uint32_t bright) {
    std::array<uint32_t, 16> colours{};
    for (uint32_t n = 0; n < 16; ++n) {
        const uint32_t level = n < 8 ? normal : bright;
        colours[n] =
            ((n >> 1) & 1) * (level << 16) | ((n >> 2) & 1) * (level << 8) | (n & 1) * level;
    }
    return colours;
}

// The classic colours as the grey of their luma, 0.299 R + 0.587 G + 0.114 B.
constexpr std::array<uint32_t, 16> greys() {
    std::array<uint32_t, 16> colours{};
    for (size_t n = 0; n < 16; ++n) {
        const uint32_t c = Palette16[n];
        const uint32_t grey = (299 * (c >> 16) + 587 * (c >> 8 & 0xFF) + 114 * (c & 0xFF)) / 1000;
        colours[n] = grey << 16 | grey << 8 | grey;
    }
    return colours;
}

constexpr PalettePreset kPresets[] = {
    {"classic", "the colours at C0, bright at FF", Palette16},
    {"d7", "the colours at D7, bright at FF, the levels many emulators draw", levels(0xD7, 0xFF)},
    {"full", "every colour at full intensity FF, bright or not", levels(0xFF, 0xFF)},
    {"grey", "the classic colours as greys of their luma, a monochrome display", greys()},
};

// How an attribute byte picks its ink and paper entries (image/palette.h).
enum class AttributeRule { sixteen, ulaPlus, next };

InkPaper attributeEntries(const std::vector<uint32_t>& e, AttributeRule rule, uint8_t a,
                          int phase) {
    const size_t ink = a & 7, paper = (a >> 3) & 7, bright = (a & 0x40) ? 8 : 0;
    const bool swap = (a & 0x80) && (phase & 1);
    InkPaper colours{};
    switch (rule) {
        case AttributeRule::sixteen:
            colours = {e[ink + bright], e[paper + bright]};
            break;
        case AttributeRule::ulaPlus: {
            const size_t group = size_t(a >> 6) * 16;
            return {e[group + ink], e[group + 8 + paper]};
        }
        case AttributeRule::next:
            colours = {e[ink + bright], e[16 + paper + bright]};
            break;
    }
    if (swap) std::swap(colours.ink, colours.paper);
    return colours;
}

void fillTables(Palette& p, AttributeRule rule) {
    for (int phase = 0; phase < 2; ++phase) {
        for (int a = 0; a < 256; ++a) {
            const InkPaper colours = attributeEntries(p.entries, rule, uint8_t(a), phase);
            p.tables.attributes.entry[phase][a] = colours;
            p.tables.lanes[phase][a] = {colours.paper, colours.ink ^ colours.paper};
        }
    }
    for (size_t n = 0; n < 8; ++n) {
        p.borders[n] = p.tables.attributes.entry[0][n << 3].paper;
        p.numbers[n] = p.tables.attributes.entry[0][n].ink;
        p.numbers[n + 8] = p.tables.attributes.entry[0][0x40 | n].ink;
    }
}

std::shared_ptr<Palette> newPalette(std::vector<uint32_t> entries, bool fromFile) {
    std::shared_ptr<Palette> p(new (std::nothrow) Palette);
    if (!p) return nullptr;
    p->entries = std::move(entries);
    p->fromFile = fromFile;
    const size_t count = p->entries.size();
    fillTables(*p, count == 16   ? AttributeRule::sixteen
                   : count == 64 ? AttributeRule::ulaPlus
                                 : AttributeRule::next);
    return p;
}

bool isNextName(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = name.substr(dot);
    return sameIgnoringCase(extension, ".npl") || sameIgnoringCase(extension, ".nxp");
}

}  // namespace

std::span<const PalettePreset> palettePresets() {
    return kPresets;
}

const PalettePreset* palettePreset(std::string_view name) {
    for (const PalettePreset& preset : kPresets) {
        if (sameIgnoringCase(preset.name, name)) return &preset;
    }
    return nullptr;
}

ColourTables ulaPlusTables(std::span<const uint32_t, 64> entries) {
    ColourTables tables{};
    for (int phase = 0; phase < 2; ++phase) {
        for (int a = 0; a < 256; ++a) {
            const size_t group = size_t(a >> 6) * 16;
            const InkPaper colours{entries[group + size_t(a & 7)],
                                   entries[group + 8 + size_t((a >> 3) & 7)]};
            tables.attributes.entry[phase][a] = colours;
            tables.lanes[phase][a] = {colours.paper, colours.ink ^ colours.paper};
        }
    }
    return tables;
}

std::shared_ptr<const Palette> presetPalette(const PalettePreset& preset) {
    return newPalette(std::vector<uint32_t>(preset.colours.begin(), preset.colours.end()), false);
}

bool isPaletteFile(size_t length, std::string_view name) {
    if (isNextName(name)) return length == 256 || length == 512;
    return length == 48 || length == 64 || length == 256 || length == 512;
}

std::shared_ptr<const Palette> paletteFromFile(std::span<const uint8_t> bytes,
                                               std::string_view name) {
    std::vector<uint32_t> entries;
    const size_t length = bytes.size();
    if (!isPaletteFile(length, name)) return nullptr;
    if (length == 48) {
        for (size_t i = 0; i < 48; i += 3) {
            entries.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 |
                              bytes[i + 2]);
        }
    } else if (length == 64) {
        for (uint8_t b : bytes) entries.push_back(ulaPlusColour(b));
    } else if (length == 256) {
        for (uint8_t b : bytes) entries.push_back(nextColour(b));
    } else if (length == 512) {
        for (size_t i = 0; i < 512; i += 2) entries.push_back(nextColour(bytes[i], bytes[i + 1]));
    } else {
        return nullptr;
    }
    return newPalette(std::move(entries), true);
}

}  // namespace zx
