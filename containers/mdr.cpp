// SPDX-License-Identifier: GPL-2.0-or-later
// MDR: a Microdrive cartridge, its sectors as the Interface 1 wrote them (up to 254, each 543
// bytes), then one byte, non-zero when the cartridge is write-protected.
//
//   a sector
//   0     15   its header: flag (bit 0 set), sector number, 2 unused, the cartridge's name (10),
//              checksum
//   15    15   the record's descriptor: flag (bit 0 clear; bit 1: the file's last record; bit 2:
//              a PRINT file, no header), record number, length of its data (2, at most 512),
//              the file's name (10), checksum
//   30    512  the record's data (its length used), then its checksum
//
// Each checksum is the sum of the bytes before it, modulo 255. A file is its records, numbered
// from 0, in order; a file SAVEd by the Interface 1 begins with its 9-byte header: type, length
// (2), start (2), and two more words. Sectors whose header or descriptor checksum is wrong, and
// those that hold no record (a length of 0), are no file's.
//
// A cartridge is taken for one by its name (.mdr), a size of a whole number of sectors with or
// without the last byte, and at least one sector whose header checksum agrees. Each file (by its
// name, in the order of its first record on the tape) is yielded as "file NAME", its header taken
// off and cut to its length; by the extension its name ends in, when it has one. One whose
// records do not run from 0 to its last without a gap, or that gives a record twice, ends at the
// gap, marked damaged; a record whose data checksum is wrong marks it damaged too.
#include <algorithm>
#include <array>

#include "containers/bytes.h"
#include "containers/parsers.h"

namespace zx {
namespace {

constexpr size_t kSectorBytes = 543;
constexpr size_t kMostSectors = 254;
constexpr size_t kBlockBytes = 15;
constexpr size_t kDataBytes = 512;
constexpr size_t kHeaderBytes = 9;

enum RecordFlag : uint8_t { kHeaderMark = 1, kLast = 2, kPrint = 4 };

uint8_t checksum(ByteSpan bytes) {
    unsigned sum = 0;
    for (uint8_t b : bytes) sum = (sum + b) % 255;
    return uint8_t(sum);
}

bool summed(ByteSpan block) {
    return checksum(block.first(block.size() - 1)) == block.back();
}

struct Record {
    uint8_t number;
    ByteSpan data;
    bool last;
    bool print;
    bool damaged;
};

struct MicrodriveFile {
    std::array<uint8_t, 10> name{};
    std::vector<Record> records;
};

// The record a sector holds, when it holds one.
std::optional<Record> recordOf(ByteSpan sector) {
    const ByteSpan header = sector.first(kBlockBytes);
    const ByteSpan descriptor = sector.subspan(kBlockBytes, kBlockBytes);
    if (!(header[0] & kHeaderMark) || !summed(header)) return std::nullopt;
    if ((descriptor[0] & kHeaderMark) || !summed(descriptor)) return std::nullopt;
    const size_t length = le16(descriptor, 2);
    if (length == 0 || length > kDataBytes) return std::nullopt;
    const ByteSpan data = sector.subspan(2 * kBlockBytes, kDataBytes + 1);
    return Record{descriptor[1], data.first(length), bool(descriptor[0] & kLast),
                  bool(descriptor[0] & kPrint), !summed(data)};
}

std::vector<MicrodriveFile> filesOf(ByteSpan whole, size_t sectors) {
    std::vector<MicrodriveFile> files;
    for (size_t i = 0; i < sectors; ++i) {
        const ByteSpan sector = whole.subspan(i * kSectorBytes, kSectorBytes);
        const std::optional<Record> record = recordOf(sector);
        if (!record) continue;
        std::array<uint8_t, 10> name{};
        std::copy_n(sector.begin() + kBlockBytes + 4, name.size(), name.begin());
        auto it = std::find_if(files.begin(), files.end(),
                               [&](const MicrodriveFile& f) { return f.name == name; });
        if (it == files.end()) it = files.insert(files.end(), MicrodriveFile{name, {}});
        it->records.push_back(*record);
    }
    return files;
}

// The records joined in order, as far as they run without a gap or a repeat.
std::vector<uint8_t> joined(MicrodriveFile& file, bool& damaged, bool& print) {
    std::stable_sort(file.records.begin(), file.records.end(),
                     [](const Record& a, const Record& b) { return a.number < b.number; });
    std::vector<uint8_t> bytes;
    bool ended = false;
    for (size_t i = 0; i < file.records.size() && !ended; ++i) {
        const Record& r = file.records[i];
        if (r.number != i) {
            damaged = true;
            break;
        }
        if (i == 0) print = r.print;
        bytes.insert(bytes.end(), r.data.begin(), r.data.end());
        damaged = damaged || r.damaged;
        ended = r.last;
    }
    if (!ended) damaged = true;
    return bytes;
}

std::string printableName(const std::array<uint8_t, 10>& name) {
    std::string text;
    for (uint8_t c : name) text += c >= 0x20 && c < 0x7F ? char(c) : '?';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void yieldFile(MicrodriveFile& file, std::vector<ContainedFile>& files) {
    bool damaged = false;
    bool print = false;
    std::vector<uint8_t> bytes = joined(file, damaged, print);
    if (bytes.empty()) return;
    ContainedFile contained;
    const std::string name = printableName(file.name);
    contained.where = "file " + name;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot + 1 < name.size()) contained.extension = name.substr(dot);
    if (print || bytes.size() < kHeaderBytes) {
        contained.length = bytes.size();
        contained.bytes = std::move(bytes);
    } else {
        const uint16_t length = le16(bytes, 1);
        contained.bytes.assign(bytes.begin() + kHeaderBytes,
                               bytes.begin() + long(std::min<size_t>(bytes.size(),
                                                                     kHeaderBytes + length)));
        contained.length = length;
        damaged = damaged || contained.bytes.size() < length;
    }
    contained.damaged = damaged;
    files.push_back(std::move(contained));
}

}  // namespace

Opened mdrOpen(ByteSpan whole, std::string_view, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    const size_t sectors = whole.size() / kSectorBytes;
    if (sectors == 0 || sectors > kMostSectors || whole.size() % kSectorBytes > 1) {
        return Opened::notThis;
    }
    bool anyHeader = false;
    for (size_t i = 0; i < sectors && !anyHeader; ++i) {
        const ByteSpan header = whole.subspan(i * kSectorBytes, kBlockBytes);
        anyHeader = (header[0] & kHeaderMark) && summed(header);
    }
    if (!anyHeader) return Opened::notThis;
    for (MicrodriveFile& file : filesOf(whole, sectors)) yieldFile(file, files);
    return Opened::files;
}

}  // namespace zx
