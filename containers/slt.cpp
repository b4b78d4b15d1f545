// SPDX-License-Identifier: GPL-2.0-or-later
// SLT: a Z80 snapshot (version 2 or 3) of a game whose levels load apart, with its levels and a
// loading screen after the snapshot's last page:
//
//   30 + 2 + n   the Z80 header and its extension (n = 23, 54 or 55 bytes)
//   …            the pages: length (2; 0xFFFF: 16384 stored whole), page number (1), its bytes
//   6            00 00 00 "SLT": a page of length 0, numbered 0, and the signature
//   8 x k        the table: type (2: 0 ends it, 1 a level's data, 3 the loading screen),
//                level (2), length of its data (4)
//   …            each entry's data, in table order, to the end of the file
//
// The loading screen is 6912 bytes, or packed as a Z80 page is (ED ED n b: n bytes b; any other
// byte stands for itself) when its length is anything else. A file named .slt is read as such
// when its pages lead to that signature, and as a plain Z80 snapshot when they run to its end.
// It yields the loading screen ("SLT loading screen"; damaged when its data pass the end of the
// file or do not unpack to 6912 bytes), then the snapshot's own screen (snapshot.cpp, through
// libspectrum; a build without it yields the loading screen alone). The levels are not pictures.
#include <algorithm>

#include "containers/bytes.h"
#include "containers/parsers.h"

namespace zx {
namespace {

constexpr size_t kHeaderBytes = 30;
constexpr size_t kPageBytes = 16384;
constexpr size_t kScreenBytes = 6912;
constexpr std::string_view kTrailer("\0\0\0SLT", 6);
constexpr size_t kEntryBytes = 8;
enum EntryType : uint16_t { kEnd = 0, kLevel = 1, kScreen = 3 };

// Where the trailer begins, when the pages lead to it; nothing for a file that is no version 2
// or 3 snapshot, or whose pages run to its end.
std::optional<uint64_t> trailerAt(ByteSpan whole) {
    const std::optional<ByteSpan> header = within(whole, 0, kHeaderBytes + 2);
    if (!header || le16(*header, 6) != 0) return std::nullopt;
    uint64_t at = kHeaderBytes + 2 + uint64_t(le16(*header, kHeaderBytes));
    while (const std::optional<ByteSpan> page = within(whole, at, 3)) {
        if (startsWith(whole.subspan(size_t(at)), kTrailer)) return at;
        const uint16_t length = le16(*page, 0);
        at += 3 + (length == 0xFFFF ? kPageBytes : length);
    }
    return std::nullopt;
}

// A Z80 page's packing undone, up to 6912 bytes.
std::vector<uint8_t> unpacked(ByteSpan packed) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < packed.size() && out.size() < kScreenBytes;) {
        if (at + 3 < packed.size() && packed[at] == 0xED && packed[at + 1] == 0xED) {
            out.insert(out.end(), std::min<size_t>(packed[at + 2], kScreenBytes - out.size()),
                       packed[at + 3]);
            at += 4;
        } else {
            out.push_back(packed[at++]);
        }
    }
    return out;
}

// The loading screen the table names, when it names one.
std::optional<ContainedFile> loadingScreen(ByteSpan trailer) {
    uint64_t data = kTrailer.size();
    for (uint64_t at = kTrailer.size(); const auto entry = within(trailer, at, kEntryBytes);
         at += kEntryBytes) {
        data += kEntryBytes;
        if (le16(*entry, 0) == kEnd) break;
    }
    uint64_t offset = data;
    for (uint64_t at = kTrailer.size(); at + kEntryBytes <= data; at += kEntryBytes) {
        const ByteSpan entry = trailer.subspan(size_t(at), kEntryBytes);
        const uint32_t length = le32(entry, 4);
        if (le16(entry, 0) == kScreen) {
            const ByteSpan packed = upTo(trailer, offset, length);
            ContainedFile file;
            file.where = "SLT loading screen";
            file.bytes = length == kScreenBytes ? copyOf(packed) : unpacked(packed);
            file.length = kScreenBytes;
            file.damaged = packed.size() < length || file.bytes.size() < kScreenBytes;
            if (file.bytes.empty()) return std::nullopt;
            return file;
        }
        offset += length;
    }
    return std::nullopt;
}

}  // namespace

Opened sltOpen(ByteSpan whole, std::string_view name, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    static const std::optional<std::string> kZ80 = ".z80";
    const std::optional<uint64_t> trailer = trailerAt(whole);
    if (!trailer) return snapshotOpen(whole, name, kZ80, files);
    std::vector<ContainedFile> snapshot;
    const Opened opened = snapshotOpen(whole.first(size_t(*trailer)), name, kZ80, snapshot);
    if (opened == Opened::notThis || opened == Opened::noMemory || opened == Opened::tooLarge) {
        return opened;
    }
    std::optional<ContainedFile> screen = loadingScreen(whole.subspan(size_t(*trailer)));
    if (!screen && opened == Opened::noLibrary) return opened;
    if (screen) files.push_back(std::move(*screen));
    for (ContainedFile& f : snapshot) files.push_back(std::move(f));
    return Opened::files;
}

}  // namespace zx
