// SPDX-License-Identifier: GPL-2.0-or-later
// NEX: a ZX Spectrum Next program, its header, its loading screens, then its 16K banks.
//
//   offset  size  field
//   0       4     "Next"
//   4       4     the version: "V1.0", "V1.1" or "V1.2"
//   8       1     RAM needed (0: 768K, 1: 1792K)     9  1  banks to load
//   10      1     the loading screens held: 1 Layer 2, 2 ULA, 4 LoRes, 8 Timex hi-res,
//                 16 Timex hi-colour; 64: a screen of a further mode (byte 138), 128: no palette
//   11      1     border colour                      12 2  SP     14 2  PC
//   16 …    496   the rest of the header (bank flags, loading bar, entry bank …)
//   512           the screens the flags name, in this order:
//
//     palette          512     before Layer 2 or LoRes, unless flag 128: 256 entries of 2 bytes
//     Layer 2          49152   256 x 192, a byte a pixel
//     ULA              6912    the Spectrum's own screen
//     LoRes            12288   128 x 96, a byte a pixel
//     Timex hi-res     12288   the bitmaps at 0x4000 and 0x6000 (512 x 192), screen order
//     Timex hi-colour  12288   the bitmap at 0x4000, its 8 x 1 attributes at 0x6000
//
// The ULA screen is yielded as a screen; the hi-colour one as the multicolor picture a snapshot
// in that mode gives (snapshot.cpp). Layer 2 (with its palette, as one file), LoRes and hi-res
// are yielded by the extensions their files are given (.nxi, .slr, .shr) when a kind reads such
// files, and are left out otherwise (a 12288-byte file of neither is no other kind's picture).
// A screen of a further mode follows these; it and the banks are not looked at. A screen the file
// stops inside of is yielded as far as it goes, marked damaged.
#include <algorithm>

#include "containers/bytes.h"
#include "containers/parsers.h"
#include "containers/tape.h"
#include "kinds/registry.h"

namespace zx {
namespace {

constexpr size_t kPaletteBytes = 512;

enum Flag : uint8_t {
    kLayer2 = 1,
    kUla = 2,
    kLoRes = 4,
    kHiRes = 8,
    kHiColour = 16,
    kNoPalette = 128,
};

struct Screen {
    uint8_t flag;
    size_t bytes;
    const char* where;
    const char* extension;  // null: yielded as the picture of its own row
};

// In the order they are stored.
constexpr Screen kScreens[] = {
    {kLayer2, 49152, "Layer 2 screen", ".nxi"},
    {kUla, 6912, "ULA screen", ".scr"},
    {kLoRes, 12288, "LoRes screen", ".slr"},
    {kHiRes, 12288, "Timex hi-res screen", ".shr"},
    {kHiColour, 12288, "Timex hi-colour", nullptr},
};

// Whether a kind recognises files by `extension`.
bool aKindReads(std::string_view extension) {
    const auto rules = recognitionRules();
    return std::any_of(rules.begin(), rules.end(), [&](const RecognitionRule& rule) {
        return !rule.extension.empty() && sameExtension(rule.extension, extension);
    });
}

// The hi-colour screen as a 16K page with its bitmap at 0 and its attributes at 0x2000.
std::vector<uint8_t> hiColourPage(ByteSpan screen) {
    std::vector<uint8_t> page(0x4000, 0);
    const size_t half = std::min<size_t>(screen.size(), 6144);
    std::copy_n(screen.begin(), half, page.begin());
    std::copy(screen.begin() + long(half), screen.end(), page.begin() + 0x2000);
    return page;
}

void yieldScreen(const Screen& s, ByteSpan palette, ByteSpan data,
                 std::vector<ContainedFile>& files) {
    const bool cut = data.size() < s.bytes;
    if (!s.extension) {
        yieldShownScreen(hiColourPage(data), s.where, 2, files);
        files.back().damaged = cut;
        return;
    }
    if (s.extension != std::string_view(".scr") && !aKindReads(s.extension)) return;
    ContainedFile file;
    file.where = s.where;
    file.extension = s.extension;
    if (s.flag == kLayer2) file.bytes = copyOf(palette);
    file.bytes.insert(file.bytes.end(), data.begin(), data.end());
    file.length = (s.flag == kLayer2 ? palette.size() : 0) + s.bytes;
    file.damaged = cut;
    files.push_back(std::move(file));
}

}  // namespace

Opened nexOpen(ByteSpan whole, std::string_view, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    const std::optional<ByteSpan> header = within(whole, 0, kNexHeaderBytes);
    if (!header || !startsWithAny(*header, kNexSignatures) || !startsWith(header->subspan(4), "V1.")) {
        return Opened::notThis;
    }
    const uint8_t flags = (*header)[10];
    uint64_t at = kNexHeaderBytes;
    ByteSpan palette;
    if ((flags & (kLayer2 | kLoRes)) && !(flags & kNoPalette)) {
        palette = upTo(whole, at, kPaletteBytes);
        at += kPaletteBytes;
    }
    for (const Screen& s : kScreens) {
        if (!(flags & s.flag)) continue;
        const ByteSpan data = upTo(whole, at, s.bytes);
        at += s.bytes;
        if (data.empty()) break;
        yieldScreen(s, palette, data, files);
    }
    return Opened::files;
}

}  // namespace zx
