// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/next_screen.h"

#include <algorithm>

#include "image/palette.h"

namespace zx {
namespace {

// How a Layer 2 file of one length is laid out.
struct Layer2Layout {
    size_t length;
    PictureSize size;
    int bits;
    bool columns;         // column by column (else row by row)
    size_t pixelsAt;      // where the indices start
    size_t paletteBytes;  // 0 (the default palette), or one or two bytes an entry
};

constexpr size_t kLayer2Small = 256 * 192, kLayer2Large = 320 * 256;

// clang-format off
constexpr Layer2Layout kLayer2Layouts[] = {
    // length               size          bits columns at   palette
    {kLayer2Small,          {256, 192},   8,   false,  0,   0},
    {kLayer2Small + 256,    {256, 192},   8,   false,  0,   1},
    {kLayer2Small + 512,    {256, 192},   8,   false,  0,   2},
    {kLayer2Small + 128,    {256, 192},   8,   false,  128, 0},
    {kLayer2Large,          {320, 256},   8,   true,   0,   0},
    {kLayer2Large + 256,    {320, 256},   8,   true,   0,   1},
    {kLayer2Large + 512,    {320, 256},   8,   true,   0,   2},
    {kLayer2Large + 16,     {640, 256},   4,   true,   0,   1},
    {kLayer2Large + 32,     {640, 256},   4,   true,   0,   2},
};
// clang-format on

const Layer2Layout& layer2Layout(size_t length) {
    for (const Layer2Layout& layout : kLayer2Layouts) {
        if (layout.length == length) return layout;
    }
    return kLayer2Layouts[0];
}

// The Next's default palette: entry i is the 8-bit colour i.
constexpr std::array<uint32_t, 256> kDefaultPalette = [] {
    std::array<uint32_t, 256> colours{};
    for (size_t i = 0; i < 256; ++i) colours[i] = nextColour(uint8_t(i));
    return colours;
}();

void defaultPalette(std::array<uint32_t, 256>& colours) { colours = kDefaultPalette; }

// The 9-bit colours: entry 2 * rrrgggbb + b is rrrgggbb with blue's low bit b.
constexpr std::array<uint32_t, 512> kNineBitColours = [] {
    std::array<uint32_t, 512> colours{};
    for (size_t i = 0; i < 512; ++i) colours[i] = nextColour(uint8_t(i >> 1), uint32_t(i & 1));
    return colours;
}();

// `entries` palette entries at `at`, of `entryBytes` bytes each (1 or 2); those past the file's
// end read as zeros.
void readPalette(std::array<uint32_t, 256>& colours, std::span<const uint8_t> file, size_t at,
                 size_t entries, size_t entryBytes) {
    const size_t have = at < file.size() ? std::min(entries, (file.size() - at) / entryBytes) : 0;
    const uint8_t* in = file.data() + at;
    if (entryBytes == 2) {
        for (size_t i = 0; i < have; ++i) {
            colours[i] = kNineBitColours[size_t(in[2 * i]) << 1 | (in[2 * i + 1] & 1u)];
        }
    } else {
        for (size_t i = 0; i < have; ++i) colours[i] = kDefaultPalette[in[i]];
    }
    for (size_t i = have; i < entries; ++i) {
        const size_t entry = at + i * entryBytes;
        colours[i] = entryBytes == 2 ? nextColour(byteAt(file, entry), byteAt(file, entry + 1))
                                     : nextColour(byteAt(file, entry));
    }
}

}  // namespace

NextImage::NextImage(std::span<const uint8_t> file)
    : IndexedScreen({256, 192}, 8, IndexOrder::rows) {
    if (!ok()) return;
    defaultPalette(colours256);
    const bool ownPalette = file.size() >= kNextImageBytes;
    if (ownPalette) readPalette(colours256, file, 0, 256, 2);
    drawFirst(file, ownPalette ? 512 : 0);
}

NextLayer2::NextLayer2(std::span<const uint8_t> file)
    : IndexedScreen(layer2Layout(file.size()).size, layer2Layout(file.size()).bits,
                    layer2Layout(file.size()).columns ? IndexOrder::columns : IndexOrder::rows) {
    if (!ok()) return;
    const Layer2Layout& layout = layer2Layout(file.size());
    defaultPalette(colours256);
    if (layout.paletteBytes) {
        readPalette(colours256, file, layout.pixelsAt + indexBytes(), layout.bits == 4 ? 16 : 256,
                    layout.paletteBytes);
    }
    drawFirst(file, layout.pixelsAt);
}

NextLoRes::NextLoRes(std::span<const uint8_t> file)
    : IndexedScreen({128, 96}, 8, IndexOrder::rows) {
    if (!ok()) return;
    defaultPalette(colours256);
    const size_t rest = file.size() > indexBytes() ? file.size() - indexBytes() : 0;
    if (rest >= 256) readPalette(colours256, file, indexBytes(), 256, rest >= 512 ? 2 : 1);
    drawFirst(file, 0);
}

}  // namespace zx
