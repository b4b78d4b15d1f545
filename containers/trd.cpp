// SPDX-License-Identifier: GPL-2.0-or-later
// TRD: a TR-DOS disk image, its 256-byte sectors in order, 16 to a (logical) track.
//
//   track 0, sectors 0-7   the catalogue: 128 entries of 16 bytes (see trdos.h)
//   track 0, sector 8      the disk-info sector:
//       0xE1  first free sector          0xE4  files on the disk, deleted ones included
//       0xE2  first free track           0xE5  free sectors (2 bytes)
//       0xE3  disk type: 0x16 80 tracks, two sides; 0x17 40, two; 0x18 80, one; 0x19 40, one
//       0xE7  0x10, the TR-DOS mark      0xF4  deleted files
//   a file's data: its sector count of sectors from (first track x 16 + first sector) x 256
//
// An image may stop after its last used track. It is taken for a disk when its name ends in .trd
// and the disk-info sector and the catalogue agree: the TR-DOS mark, a known disk type, at most
// 128 files, no more deleted than files, and exactly that many entries before the end of the
// catalogue. Every file but the deleted ones is yielded; one whose sectors reach past the end of
// the image yields what lies inside it, marked damaged (nothing when it starts past the end).
#include "containers/bytes.h"
#include "containers/parsers.h"
#include "containers/trdos.h"

namespace zx {
namespace {

constexpr size_t kEntryBytes = 16;
constexpr size_t kCatalogueEntries = 128;
constexpr size_t kInfoSector = 8;
constexpr size_t kSectorsPerTrack = 16;

}  // namespace

Opened trdOpen(ByteSpan whole, std::string_view, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    const std::optional<ByteSpan> info =
        within(whole, kInfoSector * kTrdosSectorBytes, kTrdosSectorBytes);
    if (!info) return Opened::notThis;
    const ByteSpan catalogue = whole.first(kCatalogueEntries * kEntryBytes);
    const uint8_t diskType = (*info)[0xE3];
    const size_t fileCount = (*info)[0xE4];
    if ((*info)[0xE7] != 0x10 || diskType < 0x16 || diskType > 0x19 ||
        fileCount > kCatalogueEntries || (*info)[0xF4] > fileCount) {
        return Opened::notThis;
    }
    size_t entries = 0;
    while (entries < kCatalogueEntries && catalogue[entries * kEntryBytes] != kTrdosEnd) ++entries;
    if (entries != fileCount) return Opened::notThis;

    for (size_t i = 0; i < entries; ++i) {
        const ByteSpan entry = catalogue.subspan(i * kEntryBytes, kEntryBytes);
        if (entry[0] == kTrdosDeleted) continue;
        const uint64_t firstSector = uint64_t(entry[15]) * kSectorsPerTrack + entry[14];
        const uint64_t size = uint64_t(entry[13]) * kTrdosSectorBytes;
        const ByteSpan data = upTo(whole, firstSector * kTrdosSectorBytes, size);
        if (data.empty() && size != 0) continue;
        ContainedFile file;
        file.where = trdosWhere(entry);
        file.extension = trdosExtension(entry);
        file.bytes = copyOf(data);
        file.length = le16(entry, 11);
        file.damaged = data.size() < size || entry[14] >= kSectorsPerTrack;
        files.push_back(std::move(file));
    }
    return Opened::files;
}

}  // namespace zx
