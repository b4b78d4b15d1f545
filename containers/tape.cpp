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
#include "containers/tape.h"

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

}  // namespace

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
    return readTape(whole, tzx ? TapeFormat::tzx : TapeFormat::pzx, name, files);
}

Opened tapOpen(ByteSpan whole, std::string_view name, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    if (!chainsToTheEnd(whole)) return Opened::notThis;
    return readTape(whole, TapeFormat::tap, name, files);
}

}  // namespace zx
