// SPDX-License-Identifier: GPL-2.0-or-later
// SCL: TR-DOS files packed one after the other.
//
//   offset  size     field
//   0       8        "SINCLAIR"
//   8       1        n, the number of files
//   9       14 x n   their catalogue entries (the first 14 bytes of a TR-DOS entry, trdos.h)
//   then             each file's sectors (its sector count x 256 bytes), in catalogue order
//   then    4        the checksum: the sum of all bytes before it, little-endian
//
// It is taken for an SCL file by the signature and sizes that add up: the entries and every
// file's sectors end exactly at the end of the file, or 4 bytes before it (the checksum; a
// wrong checksum marks every file damaged). Deleted entries (first byte 0x01) are skipped and an
// entry beginning with 0x00 ends the list.
#include "containers/bytes.h"
#include "containers/parsers.h"
#include "containers/trdos.h"

namespace zx {
namespace {

constexpr size_t kEntryBytes = 14;
constexpr size_t kHeaderBytes = kSclHeaderBytes;
constexpr size_t kChecksumBytes = 4;

}  // namespace

Opened sclOpen(ByteSpan whole, std::string_view, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    if (!startsWithAny(whole, kSclSignatures) || whole.size() < kHeaderBytes) {
        return Opened::notThis;
    }
    const size_t count = whole[8];
    const std::optional<ByteSpan> catalogue = within(whole, kHeaderBytes, count * kEntryBytes);
    if (!catalogue) return Opened::notThis;
    uint64_t end = kHeaderBytes + count * kEntryBytes;
    for (size_t i = 0; i < count; ++i) end += uint64_t((*catalogue)[i * kEntryBytes + 13]) * 256;
    bool damaged = false;
    if (whole.size() == end + kChecksumBytes) {
        uint32_t sum = 0;
        for (size_t i = 0; i < end; ++i) sum += whole[i];
        damaged = sum != le32(whole, size_t(end));
    } else if (whole.size() != end) {
        return Opened::notThis;
    }

    uint64_t at = kHeaderBytes + count * kEntryBytes;
    for (size_t i = 0; i < count; ++i) {
        const ByteSpan entry = catalogue->subspan(i * kEntryBytes, kEntryBytes);
        if (entry[0] == kTrdosEnd) break;
        const uint64_t size = uint64_t(entry[13]) * kTrdosSectorBytes;
        const ByteSpan data = upTo(whole, at, size);  // whole: the sizes were added up above
        at += size;
        if (entry[0] == kTrdosDeleted) continue;
        ContainedFile file;
        file.where = trdosWhere(entry);
        file.extension = trdosExtension(entry);
        file.bytes = copyOf(data);
        file.length = le16(entry, 11);
        file.damaged = damaged;
        files.push_back(std::move(file));
    }
    return Opened::files;
}

}  // namespace zx
