// SPDX-License-Identifier: GPL-2.0-or-later
// DSK: a disk image as CPCEMU wrote it (plain or extended), holding a +3 disk and its files.
//
//   the disk information block (256 bytes)
//     0x00  34    "MV - CPCEMU Disk-File\r\nDisk-Info\r\n" (plain; its first 8 bytes are looked
//                 at) or "EXTENDED CPC DSK File\r\nDisk-Info\r\n" (extended; likewise)
//     0x22  14    the program that wrote it
//     0x30  1     tracks                      0x31  1  sides (1 or 2)
//     0x32  2     plain: the size of every track, its information block included
//     0x34  t x s extended: each track's size / 256 (0: the track is not in the image), in the
//                 order track 0 side 0, track 0 side 1, track 1 side 0 …
//   then the tracks in that order, each its information block (256 bytes), then its sectors'
//   data in the order of its list:
//     0x00  12    "Track-Info\r\n"
//     0x10  1     track      0x11  1  side      0x14  1  sector size code N (128 << N bytes)
//     0x15  1     sectors (at most 29)
//     0x18  8 x n the sector list: C, H, R (the sector's number), N, ST1, ST2, and (extended
//                 only) the data length (2); a plain image's sectors are 128 << the track's N
//
// The +3 lays its disk out as CP/M 2.2 does: after the reserved tracks come blocks of 1K or
// more, numbered from 0, whose first ones hold the directory of 32-byte entries:
//
//   0       user (0-15; 0xE5 an unused entry, anything else no file's)
//   1-8     name; 9-11 type (bit 7 of each byte an attribute, taken off)
//   12      EX, the extent number's low 5 bits       14  S2, its high bits
//   15      RC, the 128-byte records in the entry's last 16K extent
//   16-31   the entry's blocks: 16 of one byte, or 8 of two on a disk of more than 255 blocks
//
// An entry holds (its blocks x the block size) / 16K extents; a file's entries, in the order of
// their extent numbers, hold its blocks in order, and its length is (the last extent number x
// 128 + RC) x 128 bytes. The geometry is the disk's format record in the first sector of track 0
// when that sector's first byte is 0 (a +3 disk) or 3 (a double-sided one):
//
//   0  format     1  sides (bits 0-1: 0 one, 1 or 2 both, the tracks taken side by side)
//   2  tracks a side     3  sectors a track     4  log2(sector size) - 7
//   5  reserved tracks   6  log2(block size) - 7     7  directory blocks (at most 16)
//
// and otherwise the +3's own (40 tracks, one side, 9 sectors of 512 bytes numbered from 1, one
// reserved track, 1K blocks, two directory blocks); a CPC disk's sectors are numbered from 0xC1
// (data: no reserved track) or 0x41 (system: two), with the same blocks.
//
// Each file is yielded as "file NAME.TYP", by its type as an extension, its +3DOS header taken off
// when it has one (plus3dos.cpp). A catalogue that lies cannot make a file longer than the disk:
// a file ends, marked damaged, at the first of its blocks that lies past the disk or in the
// directory, that another entry or an earlier extent already used, or whose sectors are not in
// the image, and at an extent missing or given twice.
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "containers/bytes.h"
#include "containers/parsers.h"

namespace zx {
namespace {

constexpr size_t kInfoBytes = 256;
constexpr size_t kMostSectors = 29;
constexpr size_t kEntryBytes = 32;
constexpr size_t kExtentBytes = 16384;
constexpr size_t kRecordBytes = 128;
constexpr uint8_t kUnused = 0xE5;
// CP/M marks the directory's blocks in a 16-bit map (AL0, AL1): at most 16 of them.
constexpr size_t kMostDirectoryBlocks = 16;

struct Sector {
    uint8_t number = 0;
    ByteSpan data;
};

// The sectors of each track the image holds, by (cylinder x sides + side).
struct DiskImage {
    std::vector<std::vector<Sector>> tracks;
    int sides = 1;

    // The data of sector `number` of the logical track `track`, or nothing.
    std::optional<ByteSpan> sector(size_t track, uint8_t number) const {
        if (track >= tracks.size()) return std::nullopt;
        for (const Sector& s : tracks[track]) {
            if (s.number == number) return s.data;
        }
        return std::nullopt;
    }
};

// One track's sectors from its information block at `at` (`size` bytes with it).
std::vector<Sector> sectorsOf(ByteSpan whole, uint64_t at, uint64_t size, bool extended) {
    std::vector<Sector> sectors;
    const std::optional<ByteSpan> info = within(whole, at, kInfoBytes);
    if (!info || !startsWith(*info, "Track-Info") || size < kInfoBytes) return sectors;
    const ByteSpan track = upTo(whole, at, size);
    const size_t count = std::min<size_t>((*info)[0x15], kMostSectors);
    const uint8_t trackCode = std::min<uint8_t>((*info)[0x14], 6);
    uint64_t offset = kInfoBytes;
    for (size_t i = 0; i < count; ++i) {
        const ByteSpan entry = info->subspan(0x18 + i * 8, 8);
        const uint64_t length = extended ? le16(entry, 6) : uint64_t(kRecordBytes) << trackCode;
        const std::optional<ByteSpan> data = within(track, offset, length);
        if (data) sectors.push_back({entry[2], *data});
        offset += length;
    }
    return sectors;
}

// The tracks of a plain or extended image; nothing when the disk information block is not there.
std::optional<DiskImage> imageOf(ByteSpan whole) {
    if (whole.size() < kInfoBytes) return std::nullopt;
    const bool extended = startsWith(whole, kExtendedDskSignature);
    DiskImage image;
    const size_t tracks = whole[0x30];
    image.sides = std::clamp<int>(whole[0x31], 1, 2);
    const size_t count = std::min<size_t>(tracks * size_t(image.sides), kInfoBytes - 0x34);
    uint64_t at = kInfoBytes;
    for (size_t i = 0; i < count; ++i) {
        const uint64_t size = extended ? uint64_t(whole[0x34 + i]) * 256 : le16(whole, 0x32);
        image.tracks.push_back(size == 0 ? std::vector<Sector>{}
                                         : sectorsOf(whole, at, size, extended));
        at += size;
    }
    return image;
}

// The CP/M layout of the disk.
struct Geometry {
    size_t sectorsPerTrack = 9;
    size_t sectorBytes = 512;
    size_t reservedTracks = 1;
    size_t blockBytes = 1024;
    size_t directoryBlocks = 2;
    size_t tracks = 40;  // logical tracks, every side counted
    uint8_t firstSector = 1;
    bool sideBySide = false;  // logical track t is cylinder t / 2, side t % 2
};

// The layout from the disk's format record (or a CPC disk's sector numbers); nothing when the
// record cannot be a disk's.
std::optional<Geometry> geometryOf(const DiskImage& image) {
    Geometry g;
    if (image.tracks.empty() || image.tracks[0].empty()) return std::nullopt;
    const uint8_t lowest = std::min_element(image.tracks[0].begin(), image.tracks[0].end(),
                                            [](const Sector& a, const Sector& b) {
                                                return a.number < b.number;
                                            })->number;
    if (lowest == 0xC1 || lowest == 0x41) {
        g.firstSector = lowest;
        g.reservedTracks = lowest == 0x41 ? 2 : 0;
        return g;
    }
    const std::optional<ByteSpan> first = image.sector(0, 1);
    if (!first || first->size() < 8 || ((*first)[0] != 0 && (*first)[0] != 3)) return g;
    const ByteSpan record = *first;
    const int sides = (record[1] & 3) == 0 ? 1 : 2;
    if (record[4] > 3 || record[6] < 3 || record[6] > 7 || record[3] == 0 || record[2] == 0 ||
        record[7] == 0 || record[7] > kMostDirectoryBlocks || size_t(record[6]) < size_t(record[4])) {
        return std::nullopt;
    }
    g.tracks = size_t(record[2]) * size_t(sides);
    g.sideBySide = sides == 2;
    g.sectorsPerTrack = record[3];
    g.sectorBytes = kRecordBytes << record[4];
    g.reservedTracks = record[5];
    g.blockBytes = kRecordBytes << record[6];
    g.directoryBlocks = record[7];
    if (g.reservedTracks >= g.tracks) return std::nullopt;
    return g;
}

// Blocks of the disk, each handed out once.
class Blocks {
public:
    Blocks(const DiskImage& image, const Geometry& g)
        : image_(image),
          g_(g),
          count_((g.tracks - g.reservedTracks) * g.sectorsPerTrack * g.sectorBytes / g.blockBytes),
          used_(count_, false) {}

    size_t count() const { return count_; }
    bool wide() const { return count_ > 255; }

    // Block `number`'s bytes appended to `out`; false when it is not a data block, was already
    // used, or a sector of it is missing or short.
    bool take(size_t number, std::vector<uint8_t>& out) {
        if (number < g_.directoryBlocks || number >= count_ || used_[number]) return false;
        used_[number] = true;
        return read(number, out);
    }

    // Block `number` read without being taken (the directory's).
    bool read(size_t number, std::vector<uint8_t>& out) const {
        const size_t perBlock = g_.blockBytes / g_.sectorBytes;
        for (size_t k = 0; k < perBlock; ++k) {
            const size_t logical = number * perBlock + k;
            const size_t track = g_.reservedTracks + logical / g_.sectorsPerTrack;
            const uint8_t id = uint8_t(g_.firstSector + logical % g_.sectorsPerTrack);
            const std::optional<ByteSpan> data = image_.sector(imageTrack(track), id);
            if (!data || data->size() < g_.sectorBytes) return false;
            out.insert(out.end(), data->begin(), data->begin() + long(g_.sectorBytes));
        }
        return true;
    }

private:
    // The image's track index of logical track `track` (past the image's tracks when its side
    // is not in the image).
    size_t imageTrack(size_t track) const {
        const size_t sides = size_t(image_.sides);
        if (!g_.sideBySide) return track * sides;
        const size_t side = track % 2;
        return side < sides ? track / 2 * sides + side : image_.tracks.size();
    }

    const DiskImage& image_;
    const Geometry& g_;
    size_t count_;
    std::vector<bool> used_;
};

// A file's entries: its key (user, name, type, attributes off) and each entry's offset in the
// directory by extent number.
struct CatalogueFile {
    std::array<uint8_t, 12> key{};
    std::vector<std::pair<size_t, size_t>> extents;  // extent number, entry offset
};

std::array<uint8_t, 12> keyOf(ByteSpan entry) {
    std::array<uint8_t, 12> key{};
    key[0] = entry[0];
    for (size_t i = 1; i < 12; ++i) key[i] = entry[i] & 0x7F;
    return key;
}

size_t extentOf(ByteSpan entry) {
    return size_t(entry[14] & 0x3F) << 5 | (entry[12] & 0x1F);
}

// "file NAME.TYP" and ".TYP" (nothing without a type); trailing spaces taken off, anything
// unprintable as "?".
std::string trimmed(const std::array<uint8_t, 12>& key, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) text += key[i] >= 0x20 && key[i] < 0x7F ? char(key[i]) : '?';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The file's bytes: its extents' blocks in order, ending at a missing or repeated extent or at a
// block that cannot be taken (then `damaged`), and cut to the length its last extent gives.
std::vector<uint8_t> fileBytes(ByteSpan directory, CatalogueFile& file, Blocks& blocks,
                               size_t blockBytes, bool& damaged) {
    std::stable_sort(file.extents.begin(), file.extents.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const size_t pointers = blocks.wide() ? 8 : 16;
    const size_t perEntry = std::max<size_t>(1, pointers * blockBytes / kExtentBytes);
    std::vector<uint8_t> bytes;
    size_t length = 0;
    size_t expected = 0;  // the first extent of the next entry
    for (const auto& [extent, offset] : file.extents) {
        const ByteSpan entry = directory.subspan(offset, kEntryBytes);
        if (extent / perEntry != expected / perEntry) {
            damaged = true;  // an extent given twice, or one missing before it
            break;
        }
        expected = (extent / perEntry + 1) * perEntry;
        length = (extent * (kExtentBytes / kRecordBytes) + entry[15]) * kRecordBytes;
        for (size_t j = 0; j < pointers && bytes.size() < length; ++j) {
            const size_t number = blocks.wide() ? le16(entry, 16 + 2 * j) : entry[16 + j];
            if (number == 0) break;
            if (!blocks.take(number, bytes)) {
                damaged = true;
                break;
            }
        }
        if (damaged) break;
    }
    if (bytes.size() < length) damaged = true;
    bytes.resize(std::min(bytes.size(), length));
    return bytes;
}

// The directory's bytes, as far as its blocks are in the image.
std::vector<uint8_t> directoryOf(const Blocks& blocks, const Geometry& g) {
    std::vector<uint8_t> directory;
    for (size_t b = 0; b < g.directoryBlocks && b < blocks.count(); ++b) {
        if (!blocks.read(b, directory)) break;
    }
    directory.resize(directory.size() / kEntryBytes * kEntryBytes);
    return directory;
}

// The files in directory order (of their first entries).
std::vector<CatalogueFile> filesOf(ByteSpan directory) {
    std::vector<CatalogueFile> files;
    std::map<std::array<uint8_t, 12>, size_t> index;
    for (size_t at = 0; at < directory.size(); at += kEntryBytes) {
        const ByteSpan entry = directory.subspan(at, kEntryBytes);
        if (entry[0] == kUnused || entry[0] > 15) continue;
        const auto key = keyOf(entry);
        const auto [it, added] = index.emplace(key, files.size());
        if (added) files.push_back(CatalogueFile{key, {}});
        files[it->second].extents.emplace_back(extentOf(entry), at);
    }
    return files;
}

// One file yielded: its +3DOS header taken off when it has one.
void yieldFile(const CatalogueFile& file, std::vector<uint8_t> bytes, bool damaged,
               std::vector<ContainedFile>& files) {
    const std::string name = trimmed(file.key, 1, 9);
    const std::string type = trimmed(file.key, 9, 12);
    std::optional<std::string> extension;
    if (!type.empty()) extension = "." + type;
    std::vector<ContainedFile> unwrapped;
    ContainedFile contained;
    if (plus3dosOpen(bytes, name, extension, unwrapped) == Opened::files && !unwrapped.empty()) {
        contained = std::move(unwrapped.front());
    } else {
        contained.extension = extension;
        contained.length = bytes.size();
        contained.bytes = std::move(bytes);
    }
    contained.where = "file " + name + (type.empty() ? "" : "." + type);
    contained.damaged = contained.damaged || damaged;
    files.push_back(std::move(contained));
}

}  // namespace

Opened dskOpen(ByteSpan whole, std::string_view, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    if (!startsWithAny(whole, kDskSignatures)) return Opened::notThis;
    const std::optional<DiskImage> image = imageOf(whole);
    if (!image) return Opened::notThis;
    const std::optional<Geometry> geometry = geometryOf(*image);
    if (!geometry) return Opened::files;  // a disk, but not one the +3 wrote
    Blocks blocks(*image, *geometry);
    const std::vector<uint8_t> directory = directoryOf(blocks, *geometry);
    for (CatalogueFile& file : filesOf(directory)) {
        bool damaged = false;
        std::vector<uint8_t> bytes =
            fileBytes(directory, file, blocks, geometry->blockBytes, damaged);
        if (bytes.empty() && damaged) continue;
        yieldFile(file, std::move(bytes), damaged, files);
    }
    return Opened::files;
}

}  // namespace zx
