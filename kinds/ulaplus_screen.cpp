// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/ulaplus_screen.h"

#include <array>
#include <new>

#include "image/palette.h"

namespace zx {
namespace {

// The tables of the 64 palette bytes at `palette`; null when memory cannot be obtained.
std::unique_ptr<ColourTables> ownTables(const uint8_t* palette) {
    std::array<uint32_t, 64> entries;
    for (size_t i = 0; i < 64; ++i) entries[i] = ulaPlusColour(palette[i]);
    // A failed allocation gives null here instead of throwing, so both constructors must test the
    // result before using it.
    std::unique_ptr<ColourTables> tables(new (std::nothrow) ColourTables);
    if (tables) *tables = ulaPlusTables(entries);
    return tables;
}

}  // namespace

UlaPlusScreen::UlaPlusScreen(std::span<const uint8_t> file)
    : ScreenImage(SourceWrittenWhole{}, kUlaPlusScreenBytes) {
    if (!ok()) return;
    copyFile(source.get(), file, kUlaPlusScreenBytes);
    own_ = ownTables(source.get() + kScreenBytes);
    if (!own_) {
        source.reset();
        return;
    }
    // colours only points into the tables that own_ holds, so own_ must stay in place while
    // anything draws. It is set before the first drawing, which would otherwise use other colours.
    colours = own_.get();
    renderNormal();
}

// The base constructor taking a length copies the file without drawing, so the first render can
// wait until the palette's tables are in place.
UlaPlusHiColourScreen::UlaPlusHiColourScreen(std::span<const uint8_t> file)
    : TimexHiColourScreen(file, kUlaPlusHiColourBytes) {
    if (!ok()) return;
    own_ = ownTables(source.get() + kTimexHiColourBytes);
    if (!own_) {
        source.reset();
        return;
    }
    colours = own_.get();
    render();
}

}  // namespace zx
