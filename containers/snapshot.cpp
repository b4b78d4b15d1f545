// SPDX-License-Identifier: GPL-2.0-or-later
// Snapshots, read by libspectrum: SNA, Z80, SZX, SP, SNP and ZXS; and gzip, bzip2 or zip files
// holding a snapshot or a tape.
//
// The screens a snapshot yields, the one the machine was showing first:
//   48K (and 16K)        the 6912 bytes at 0x4000 (page 5)             "48K screen"
//   128K and later       bank 5, or bank 7 when bit 3 of the last      "bank 5", "bank 7"
//                        write to port 0x7FFD is set; then the other
//   Timex video modes    by the last write to port 0xFF (bits 0-2):
//                        0 the screen at 0x4000; 1 the one at 0x6000   "Timex screen 1"
//                        2 hi-colour: the bitmap at 0x4000, one         "Timex hi-colour"
//                        attribute per 8 x 1 strip at 0x6000, yielded
//                        as a multicolor picture; 6 (hi-res): nothing
// Each keeps the border colour, bits 0-2 of the last write to port 0xFE (ContainedFile.border).
//
// A file is taken for a snapshot by its extension (or the SZX signature "ZXST") and checks made
// before libspectrum is loaded: an SNA is 49179, 131103 or 147487 bytes; a Z80 file's memory
// (version 1: 49152 bytes, compressed or not; versions 2 and 3: pages chained to the end) fills it
// exactly, each page given once; an SZX file's chunks chain to its end, each RAM page given once
// (libspectrum keeps the last of a page given twice and loses the other); SP begins "SP", ZXS
// "FORM", SNP is 49183 bytes. libspectrum must then read it.
//
// Z80 layout checked:
//   version 1 (PC at 6 not 0): 30-byte header, then 48K; compressed when bit 5 of byte 12 is set:
//       ED ED n b stands for n bytes b, anything else for itself, 00 ED ED 00 may end it
//   versions 2, 3 (PC 0): 30 bytes, a 2-byte length of 23, 54 or 55 and that header, then pages:
//       length (2; 0xFFFF: 16384 bytes stored whole), page number (1), the page's bytes
#include <bitset>
#include <iterator>
#include <string>

#include "containers/bytes.h"
#include "containers/parsers.h"
#include "containers/tape.h"
#include "image/screen.h"
#include "image/screen_image.h"

namespace zx {
namespace {

constexpr size_t kPageBytes = 16384;

// The snapshot formats, checked here before libspectrum reads them.
struct SnapshotType {
    std::string_view extension;
    SnapshotFormat format;
};

constexpr SnapshotType kTypes[] = {
    {".sna", SnapshotFormat::sna}, {".z80", SnapshotFormat::z80}, {".szx", SnapshotFormat::szx},
    {".sp", SnapshotFormat::sp},   {".snp", SnapshotFormat::snp}, {".zxs", SnapshotFormat::zxs},
};

// The row is tried for the same extensions as are read here.
constexpr bool sameExtensions() {
    if (std::size(kTypes) != std::size(kSnapshotExtensions)) return false;
    for (size_t i = 0; i < std::size(kTypes); ++i) {
        if (kTypes[i].extension != kSnapshotExtensions[i]) return false;
    }
    return true;
}
static_assert(sameExtensions());

std::optional<SnapshotFormat> typeOf(const std::optional<std::string>& extension, ByteSpan head) {
    if (startsWith(head, kSzxSignature)) return SnapshotFormat::szx;
    for (const SnapshotType& t : kTypes) {
        if (hasExtension(extension, t.extension)) return t.format;
    }
    return std::nullopt;
}

// Version 1 memory: exactly 48K once unpacked.
bool z80Version1Fits(ByteSpan memory, bool compressed) {
    if (!compressed) return memory.size() == 3 * kPageBytes;
    uint64_t unpacked = 0;
    size_t at = 0;
    while (at < memory.size() && unpacked < 3 * kPageBytes) {
        if (memory[at] == 0xED && at + 3 < memory.size() && memory[at + 1] == 0xED) {
            unpacked += memory[at + 2];
            at += 4;
        } else {
            ++unpacked;
            ++at;
        }
    }
    const ByteSpan rest = memory.subspan(at);
    const bool ends = rest.empty() || (rest.size() == 4 && rest[0] == 0x00 && rest[1] == 0xED &&
                                       rest[2] == 0xED && rest[3] == 0x00);
    return unpacked == 3 * kPageBytes && ends;
}

bool z80Fits(ByteSpan whole) {
    const std::optional<ByteSpan> header = within(whole, 0, 30);
    if (!header) return false;
    if (le16(*header, 6) != 0) {
        const bool compressed = (*header)[12] != 0xFF && ((*header)[12] & 0x20) != 0;
        return z80Version1Fits(whole.subspan(30), compressed);
    }
    const std::optional<ByteSpan> extra = within(whole, 30, 2);
    if (!extra) return false;
    const uint16_t extraLength = le16(*extra, 0);
    if (extraLength != 23 && extraLength != 54 && extraLength != 55) return false;
    uint64_t at = 32 + uint64_t(extraLength);
    std::bitset<256> seen;
    while (at < whole.size()) {
        const std::optional<ByteSpan> page = within(whole, at, 3);
        if (!page || seen[(*page)[2]]) return false;
        seen[(*page)[2]] = true;
        const uint16_t length = le16(*page, 0);
        at += 3 + (length == 0xFFFF ? kPageBytes : length);
    }
    return at == whole.size() && seen.any();
}

// SZX: "ZXST", version, machine, flags, then chunks (id (4), size (4), data) chained to the end;
// each RAM page ("RAMP": flags (2), page number (1), data) given once.
bool szxFits(ByteSpan whole) {
    if (!startsWith(whole, kSzxSignature) || whole.size() < 8) return false;
    uint64_t at = 8;
    std::bitset<256> seen;
    while (at < whole.size()) {
        const std::optional<ByteSpan> chunk = within(whole, at, 8);
        if (!chunk) return false;
        const uint32_t size = le32(*chunk, 4);
        const std::optional<ByteSpan> data = within(whole, at + 8, size);
        if (!data) return false;
        if (startsWith(*chunk, "RAMP")) {
            if (size < 3 || seen[(*data)[2]]) return false;
            seen[(*data)[2]] = true;
        }
        at += 8 + uint64_t(size);
    }
    return true;
}

bool fits(SnapshotFormat format, ByteSpan whole) {
    switch (format) {
        case SnapshotFormat::sna:
            return whole.size() == 49179 || whole.size() == 131103 || whole.size() == 147487;
        case SnapshotFormat::z80:
            return z80Fits(whole);
        case SnapshotFormat::szx:
            return szxFits(whole);
        case SnapshotFormat::sp:
            return startsWith(whole, "SP");
        case SnapshotFormat::snp:
            return whole.size() == 49183;
        case SnapshotFormat::zxs:
            return startsWith(whole, "FORM");
    }
    return false;
}

constexpr size_t kTimexSecondScreen = 0x2000;

// Timex hi-colour: both halves in screen address order, made into the multicolor layout (rows
// in order).
std::vector<uint8_t> hiColour(ByteSpan page) {
    std::vector<uint8_t> picture(2 * kBitmapBytes);
    for (int y = 0; y < kHeight; ++y) {
        const size_t from = rowOffset(y, Layout::normal);
        const size_t to = size_t(y) * 32;
        for (size_t x = 0; x < 32; ++x) {
            picture[to + x] = page[from + x];
            picture[kBitmapBytes + to + x] = page[kTimexSecondScreen + from + x];
        }
    }
    return picture;
}

}  // namespace

void yieldShownScreen(ByteSpan page, std::string where, int timexMode,
                      std::vector<ContainedFile>& files) {
    ContainedFile file;
    file.where = std::move(where);
    if (timexMode == 0) {
        file.bytes = copyOf(page.first(kScreenBytes));
    } else if (timexMode == 1) {
        file.where = "Timex screen 1";
        file.bytes = copyOf(page.subspan(kTimexSecondScreen, kScreenBytes));
    } else if (timexMode == 2) {
        file.where = "Timex hi-colour";
        file.extension = ".mc";
        file.bytes = hiColour(page);
    } else {
        return;  // hi-res: no picture kind shows it
    }
    file.length = file.bytes.size();
    files.push_back(std::move(file));
}

void yieldSnapshotScreens(const ShownMemory& memory, std::vector<ContainedFile>& files) {
    const size_t before = files.size();
    if (memory.banked) {
        // Both screens, the shown one first (in the Timex mode set, if any).
        const int shown = (memory.memoryPort & 0x08) ? 7 : 5;
        for (const int bank : {shown, 12 - shown}) {
            const uint8_t* page = bank == 5 ? memory.bank5 : memory.bank7;
            if (!page) continue;
            yieldShownScreen(ByteSpan(page, kPageBytes), "bank " + std::to_string(bank),
                             bank == shown ? memory.timexMode : 0, files);
        }
    } else if (memory.bank5) {
        yieldShownScreen(ByteSpan(memory.bank5, kPageBytes), "48K screen", memory.timexMode,
                         files);
    }
    for (size_t i = before; i < files.size(); ++i) files[i].border = memory.border;
}

Opened snapshotOpen(ByteSpan whole, std::string_view name,
                    const std::optional<std::string>& extension,
                    std::vector<ContainedFile>& files) {
    const std::optional<SnapshotFormat> type = typeOf(extension, whole);
    if (!type || !fits(*type, whole)) return Opened::notThis;
    return readSnapshot(whole, *type, name, files);
}

// Compressed files: unpacked within kMaxContainerBytes (libspectrum/unpacking.h), then each file
// they hold is opened as a file of its own (libspectrum/reading.cpp): by the containers, as what
// libspectrum names by its content and inner name (game.z80.gz: a Z80 snapshot), or as a picture.
Opened compressedOpen(ByteSpan whole, std::string_view name,
                      const std::optional<std::string>& extension,
                      std::vector<ContainedFile>& files) {
    if (!startsWithAny(whole, kCompressedSignatures)) return Opened::notThis;
    return readCompressed(whole, name, extension, files);
}

}  // namespace zx
