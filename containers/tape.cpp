// SPDX-License-Identifier: GPL-2.0-or-later
// Tape images, read by libspectrum: TZX ("ZXTape!" 0x1A), PZX ("PZXT") and TAP.
//
// A TAP file is nothing but its blocks, each a 2-byte little-endian length and that many bytes:
//
//   +--------+------+---------------------+----------+
//   | length | flag |  data (length - 2)  | checksum |   flag 0x00: a header, 0xFF: data;
//   +--------+------+---------------------+----------+   checksum: XOR of flag and data
//
// A file named .tap is taken for one only when its blocks (each of at least 2 bytes) chain
// exactly to its end. A TZX or PZX file is known by its signature.
//
// A ROM-loader header (19 bytes with flag 0x00) is: flag, type (3: bytes), name (10), data
// length (2), start address (2), second parameter (2), checksum.
//
// What a tape yields, block by block (numbered from 1 in libspectrum's list of blocks):
// - a data block of 6912 payload bytes (flag + 6912 + checksum): a screen, whatever its header;
// - a data block of 6144 payload bytes announced by a bytes header loaded at 16384: a bitmap;
// - either with its checksum wrong, its checksum byte missing (6912 or 6144 bytes after the flag
//   and no more), or a length other than its header announced: yielded, marked damaged.
// Standard-speed, turbo, pure-data and PZX data blocks count; headers are those of the same.
//
// Before libspectrum reads a tape its blocks are counted (tapeCount): one of more than
// kMaxTapeBlocks (65536) blocks, or a PZX file of more than kMaxTapePulses (8 Mi) pulse runs in
// its "PULS" blocks, is refused (Opened::tooLarge), as libspectrum spends 100 to 300 bytes on
// each block and 12 on each pulse run (a 2-byte run in the file). The count walks the blocks by their lengths and stops where one passes the end
// (libspectrum stops there too):
//   TAP   2-byte length, that many bytes
//   PZX   "PZXT" header block; each block a 4-byte tag, a 4-byte length, that many bytes
//   TZX   "ZXTape!" 1A, major, minor; each block an ID byte and a body whose length is
//         fixed or recorded in it, by kTzxBodies below (IDs not there: a 4-byte length, then
//         the body, as TZX 1.10 has every new block)
#include "containers/tape.h"

#include <algorithm>
#include <iterator>

#include "containers/bytes.h"
#include "containers/parsers.h"
#include "image/screen.h"

namespace zx {
namespace {

constexpr size_t kHeaderBlockBytes = 19;

bool checksumAgrees(ByteSpan block) {
    uint8_t sum = 0;
    for (uint8_t b : block) sum ^= b;
    return sum == 0;
}

// A TAP file's blocks chain exactly to its end.
bool chainsToTheEnd(ByteSpan whole) {
    uint64_t at = 0;
    while (at < whole.size()) {
        const std::optional<ByteSpan> length = within(whole, at, 2);
        if (!length) return false;
        const uint16_t size = le16(*length, 0);
        if (size < 2) return false;
        at += 2 + uint64_t(size);
    }
    return at == whole.size() && !whole.empty();
}

// A TZX block's body: `fixed` bytes, plus the number of `lengthBytes` bytes at `lengthAt`
// times `unit`.
struct TzxBody {
    uint8_t id;
    uint8_t fixed;
    uint8_t lengthAt;
    uint8_t lengthBytes;  // 0: no recorded length
    uint8_t unit;
};

// clang-format off
constexpr TzxBody kTzxBodies[] = {
    {0x10, 0x04, 0x02, 2, 1},  // standard speed data
    {0x11, 0x12, 0x0F, 3, 1},  // turbo speed data
    {0x12, 0x04, 0x00, 0, 0},  // pure tone
    {0x13, 0x01, 0x00, 1, 2},  // pulse sequence
    {0x14, 0x0A, 0x07, 3, 1},  // pure data
    {0x15, 0x08, 0x05, 3, 1},  // direct recording
    {0x18, 0x04, 0x00, 4, 1},  // CSW recording
    {0x19, 0x04, 0x00, 4, 1},  // generalised data
    {0x20, 0x02, 0x00, 0, 0},  // pause
    {0x21, 0x01, 0x00, 1, 1},  // group start
    {0x22, 0x00, 0x00, 0, 0},  // group end
    {0x23, 0x02, 0x00, 0, 0},  // jump
    {0x24, 0x02, 0x00, 0, 0},  // loop start
    {0x25, 0x00, 0x00, 0, 0},  // loop end
    {0x26, 0x02, 0x00, 2, 2},  // call sequence
    {0x27, 0x00, 0x00, 0, 0},  // return from sequence
    {0x28, 0x02, 0x00, 2, 1},  // select
    {0x2A, 0x04, 0x00, 4, 1},  // stop the tape in 48K mode
    {0x2B, 0x04, 0x00, 4, 1},  // set signal level
    {0x30, 0x01, 0x00, 1, 1},  // text description
    {0x31, 0x02, 0x01, 1, 1},  // message
    {0x32, 0x02, 0x00, 2, 1},  // archive info
    {0x33, 0x01, 0x00, 1, 3},  // hardware type
    {0x34, 0x08, 0x00, 0, 0},  // emulation info
    {0x35, 0x14, 0x10, 4, 1},  // custom info
    {0x40, 0x04, 0x01, 3, 1},  // snapshot
    {0x5A, 0x09, 0x00, 0, 0},  // glue
};
// clang-format on
constexpr TzxBody kTzxNewBlock = {0, 0x04, 0x00, 4, 1};
constexpr size_t kTzxHeaderBytes = 10;
constexpr size_t kPzxBlockHeaderBytes = 8;
constexpr std::string_view kPzxPulses = "PULS";

uint64_t lengthAt(ByteSpan bytes, size_t at, size_t count) {
    uint64_t length = 0;
    for (size_t i = 0; i < count; ++i) length |= uint64_t(bytes[at + i]) << (8 * i);
    return length;
}

// The length of the TZX block at `at` (its ID byte included), or nothing when it passes the end.
std::optional<uint64_t> tzxBlockBytes(ByteSpan whole, uint64_t at) {
    const uint8_t id = whole[at];
    const auto* row = std::find_if(std::begin(kTzxBodies), std::end(kTzxBodies),
                                   [&](const TzxBody& b) { return b.id == id; });
    const TzxBody& body = row == std::end(kTzxBodies) ? kTzxNewBlock : *row;
    const std::optional<ByteSpan> fixed = within(whole, at + 1, body.fixed);
    if (!fixed) return std::nullopt;
    const uint64_t recorded =
        body.lengthBytes ? lengthAt(*fixed, body.lengthAt, body.lengthBytes) : 0;
    const uint64_t bytes = 1 + uint64_t(body.fixed) + recorded * body.unit;
    if (at + bytes > whole.size()) return std::nullopt;
    return bytes;
}

// The length of the block at `at` of a tape of `format`, or nothing when it passes the end.
std::optional<uint64_t> blockBytes(ByteSpan whole, TapeFormat format, uint64_t at) {
    if (format == TapeFormat::tzx) return tzxBlockBytes(whole, at);
    const size_t lengthBytes = format == TapeFormat::tap ? 2 : kPzxBlockHeaderBytes;
    const std::optional<ByteSpan> header = within(whole, at, lengthBytes);
    if (!header) return std::nullopt;
    const uint64_t length = format == TapeFormat::tap ? le16(*header, 0) : le32(*header, 4);
    if (at + lengthBytes + length > whole.size()) return std::nullopt;
    return lengthBytes + length;
}

// The pulse runs of a PZX "PULS" block's body: 16-bit words, each run an optional repeat count
// (bit 15 set: the count in bits 0-14) and a duration (bit 15 set: 31 bits over two words).
uint64_t pulseRuns(ByteSpan body) {
    uint64_t runs = 0;
    size_t at = 0;
    while (at + 2 <= body.size()) {
        uint16_t word = le16(body, at);
        at += 2;
        if (word > 0x8000 && at + 2 <= body.size()) {
            word = le16(body, at);
            at += 2;
        }
        if (word & 0x8000) at += 2;
        ++runs;
    }
    return runs;
}

}  // namespace

TapeCount tapeCount(ByteSpan whole, TapeFormat format) {
    uint64_t at = format == TapeFormat::tzx ? kTzxHeaderBytes : 0;
    TapeCount count;
    while (at < whole.size() && withinTapeLimits(count)) {
        const std::optional<uint64_t> bytes = blockBytes(whole, format, at);
        if (!bytes) break;
        if (format == TapeFormat::pzx && startsWith(whole.subspan(at), kPzxPulses)) {
            count.pulses += pulseRuns(whole.subspan(at + kPzxBlockHeaderBytes,
                                                    *bytes - kPzxBlockHeaderBytes));
        }
        at += *bytes;
        ++count.blocks;
    }
    return count;
}

bool withinTapeLimits(const TapeCount& count) {
    return count.blocks <= kMaxTapeBlocks && count.pulses <= kMaxTapePulses;
}

Opened readCheckedTape(ByteSpan whole, TapeFormat format, std::string_view name,
                       std::vector<ContainedFile>& files) {
    if (!withinTapeLimits(tapeCount(whole, format))) return Opened::tooLarge;
    return readTape(whole, format, name, files);
}

std::optional<TapeHeader> tapeHeaderOf(ByteSpan block) {
    if (block.size() != kHeaderBlockBytes || block[0] != 0x00) return std::nullopt;
    return TapeHeader{block[1], le16(block, 12), le16(block, 14)};
}

void yieldTapeBlock(ByteSpan block, const std::optional<TapeHeader>& header, int number,
                    std::vector<ContainedFile>& files) {
    for (const size_t size : {kScreenBytes, kBitmapBytes}) {
        const bool whole = block.size() == size + 2;
        const bool noChecksum = block.size() == size + 1;
        if (!whole && !noChecksum) continue;
        if (size == kBitmapBytes && !(header && header->type == 3 && header->start == 16384)) {
            continue;
        }
        ContainedFile file;
        file.where = "block " + std::to_string(number);
        file.bytes = copyOf(block.subspan(1, size));
        file.length = size;
        file.damaged = noChecksum || !checksumAgrees(block) || (header && header->length != size);
        files.push_back(std::move(file));
    }
}

Opened tzxOpen(ByteSpan whole, std::string_view name, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    const bool tzx = startsWith(whole, kTzxSignature);
    if (!tzx && !startsWith(whole, kPzxSignature)) return Opened::notThis;
    return readCheckedTape(whole, tzx ? TapeFormat::tzx : TapeFormat::pzx, name, files);
}

Opened tapOpen(ByteSpan whole, std::string_view name, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    if (!chainsToTheEnd(whole)) return Opened::notThis;
    return readCheckedTape(whole, TapeFormat::tap, name, files);
}

}  // namespace zx
