// SPDX-License-Identifier: GPL-2.0-or-later
// Tape images, read by libspectrum: TZX ("ZXTape!" 0x1A), PZX ("PZXT") and TAP.
//
// A TAP file is nothing but its blocks, each a 2-byte little-endian length and that many bytes:
//
//   +--------+------+---------------------+----------+
//   | length | flag |  data (length - 2)  | checksum |   flag 0x00: a header, 0xFF: data;
//   +--------+------+---------------------+----------+   checksum: XOR of flag and data
//
// A file named .tap is taken for one when its blocks (each of at least 2 bytes) chain exactly to
// its end, or when it is one cut short (below). A TZX or PZX file is known by its signature.
//
// A ROM-loader header (19 bytes with flag 0x00) is: flag, type (3: bytes), name (10), data
// length (2), start address (2), second parameter (2), checksum.
//
// What a tape yields, block by block (numbered from 1 in libspectrum's list of blocks), in tape
// order. Standard-speed, turbo, pure-data and PZX data blocks count; headers are those of the
// same, and a header is the one of the data block right after it.
// - a data block of 6912 payload bytes (flag + 6912 + checksum): a screen, whatever its header;
// - a data block of 6144 payload bytes announced by a bytes header loaded at 16384: a bitmap;
// - either with its checksum wrong, its checksum byte missing (6912 or 6144 bytes after the flag
//   and no more), or a length other than its header announced: yielded, marked damaged;
// - and the screen area as loading the blocks leaves it, each time the blocks loaded since the
//   last picture have filled all of 16384..23295 (one block or a run of them; where: "block 6" or
//   "blocks 2-4"). A block lands where its bytes header says (type 3: its start, at most its
//   announced length), or, headerless, by its length:
//
//     payload   lands at   as recorded (flag F, checksum C; a bare block only off standard speed)
//     6912      16384      F 6912 C | F 6912 (no checksum: damaged) | 6912 bare
//     6144      16384      F 6144 C | F 6144                        | 6144 bare
//     768       22528      the same, and only right after a block that filled 16384..22527
//
//   A bitmap yielded above whose attributes then arrive is replaced by the whole screen.
// A tape cut short yields every picture of its whole blocks (libspectrum is handed those alone:
// it refuses a tape cut short), and the screen area as the block it is cut in leaves it when that
// block, whole, would have filled it (damaged: "block 5: tape cut short at byte 9000"); only
// standard-speed, turbo and pure-data blocks are read so far. A TAP file is taken for a cut one
// when its blocks chain to one that passes its end after a first block that is one (flag 0x00
// or 0xFF, its checksum right).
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
#include <bit>
#include <cstring>
#include <iterator>
#include <utility>

#include "containers/bytes.h"
#include "containers/parsers.h"
#include "image/screen.h"

namespace zx {
namespace {

constexpr size_t kHeaderBlockBytes = 19;

// The XOR of a block's bytes (flag, data and checksum) is 0: eight bytes at a time, folded.
bool checksumAgrees(ByteSpan block) {
    uint64_t words = 0;
    size_t at = 0;
    for (; at + 8 <= block.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, block.data() + at, 8);
        words ^= word;
    }
    uint8_t sum = 0;
    for (; at < block.size(); ++at) sum ^= block[at];
    for (int shift = 0; shift < 64; shift += 8) sum ^= uint8_t(words >> shift);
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
    return readTape(tapeCut(whole, format), format, name, files);
}

namespace {

// Where a data block's bytes begin in a TZX block (after its ID) and where their count is.
struct TzxData {
    uint8_t id;
    uint8_t dataAt;
    uint8_t lengthAt;
    uint8_t lengthBytes;
    bool romBlock;
};
constexpr TzxData kTzxData[] = {
    {0x10, 0x04, 0x02, 2, true},   // standard speed data
    {0x11, 0x12, 0x0F, 3, false},  // turbo speed data
    {0x14, 0x0A, 0x07, 3, false},  // pure data
};

// The block at `at`, which passes the end of the file: its bytes, when it carries some.
void describeCut(ByteSpan whole, TapeFormat format, uint64_t at, TapeCut& cut) {
    if (format == TapeFormat::tap) {
        const std::optional<ByteSpan> length = within(whole, at, 2);
        if (!length) return;
        cut.romBlock = true;
        cut.declared = le16(*length, 0);
        cut.bytes = whole.subspan(size_t(at + 2));
    } else if (format == TapeFormat::tzx) {
        const auto* row = std::find_if(std::begin(kTzxData), std::end(kTzxData),
                                       [&](const TzxData& d) { return d.id == whole[at]; });
        if (row == std::end(kTzxData)) return;
        const std::optional<ByteSpan> fixed = within(whole, at + 1, row->dataAt);
        if (!fixed) return;
        cut.romBlock = row->romBlock;
        cut.declared = lengthAt(*fixed, row->lengthAt, row->lengthBytes);
        cut.bytes = whole.subspan(size_t(at + 1 + row->dataAt));
    }
    cut.carriesBytes = !cut.bytes.empty();
}

// A TAP file cut short: its blocks chain to one that passes the end, after a first block that is
// whole, flagged 0x00 or 0xFF and agrees with its checksum.
bool cutTap(ByteSpan whole) {
    const std::optional<ByteSpan> length = within(whole, 0, 2);
    if (!length) return false;
    const std::optional<ByteSpan> first = within(whole, 2, le16(*length, 0));
    if (!first || first->size() < 2 || ((*first)[0] != 0x00 && (*first)[0] != 0xFF) ||
        !checksumAgrees(*first)) {
        return false;
    }
    uint64_t at = 0;
    while (at < whole.size()) {
        const std::optional<ByteSpan> size = within(whole, at, 2);
        if (size && le16(*size, 0) < 2) return false;
        if (!size || !within(whole, at + 2, le16(*size, 0))) return at > 0;
        at += 2 + uint64_t(le16(*size, 0));
    }
    return false;
}

}  // namespace

TapeBlocks tapeBlocks(ByteSpan whole, TapeFormat format) {
    TapeBlocks blocks;
    uint64_t at = std::min<uint64_t>(format == TapeFormat::tzx ? kTzxHeaderBytes : 0, whole.size());
    blocks.header = whole.first(size_t(at));
    while (at < whole.size()) {
        const std::optional<uint64_t> bytes = blockBytes(whole, format, at);
        if (!bytes) break;
        const ByteSpan block = whole.subspan(size_t(at), size_t(*bytes));
        if (format == TapeFormat::pzx && at == 0) {
            blocks.header = block;
        } else {
            blocks.blocks.push_back(block);
        }
        at += *bytes;
    }
    return blocks;
}

bool isTap(ByteSpan whole) { return chainsToTheEnd(whole) || cutTap(whole); }

TapeCut tapeCut(ByteSpan whole, TapeFormat format) {
    uint64_t at = std::min<uint64_t>(format == TapeFormat::tzx ? kTzxHeaderBytes : 0, whole.size());
    while (at < whole.size()) {
        const std::optional<uint64_t> bytes = blockBytes(whole, format, at);
        if (!bytes) break;
        at += *bytes;
    }
    TapeCut cut;
    cut.whole = whole.first(size_t(at));
    cut.fileBytes = whole.size();
    cut.cut = at < whole.size();
    if (cut.cut) describeCut(whole, format, at, cut);
    return cut;
}

std::optional<TapeHeader> tapeHeaderOf(ByteSpan block) {
    if (block.size() != kHeaderBlockBytes || block[0] != 0x00) return std::nullopt;
    return TapeHeader{block[1], le16(block, 12), le16(block, 14)};
}

namespace {

constexpr uint64_t kScreenStart = 16384;
constexpr uint64_t kAttributesStart = kScreenStart + kBitmapBytes;

std::string blockDamage(int number, std::string_view what) {
    return "block " + std::to_string(number) + ": " + std::string(what);
}

// What is wrong with a flagged block (flag, data, checksum) of `size` data bytes after a header
// that announced `announced`, if anything.
std::string flaggedDamage(ByteSpan block, size_t size, std::optional<size_t> announced) {
    if (announced && block.size() != *announced + 2 && block.size() != *announced + 1) {
        return std::to_string(block.size() - 2) + " bytes where its header announced " +
               std::to_string(*announced);
    }
    if (block.size() == size + 1) return "checksum byte missing";
    return checksumAgrees(block) ? std::string() : std::string("checksum wrong");
}

// A 6912-byte screen or a 6144-byte bitmap at 16384, as one block holds it whole.
void yieldWholeBlock(ByteSpan block, const std::optional<TapeHeader>& header, int number,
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
        const std::string damage =
            flaggedDamage(block, size, header ? std::optional<size_t>(header->length) : std::nullopt);
        file.damaged = !damage.empty();
        if (file.damaged) file.damage = blockDamage(number, damage);
        files.push_back(std::move(file));
    }
}

// A headerless block's payload by its length, and where it lands.
struct Headerless {
    size_t payload;
    uint64_t address;
    bool onlyAfterBitmap;
};
constexpr Headerless kHeaderless[] = {
    {kScreenBytes, kScreenStart, false},
    {kBitmapBytes, kScreenStart, false},
    {kScreenBytes - kBitmapBytes, kAttributesStart, true},
};

}  // namespace

// Where a data block's bytes land, and what is wrong with it.
struct TapeScreens::Load {
    uint64_t address = 0;
    ByteSpan bytes;        // those the file holds
    uint64_t length = 0;   // those it would load whole (more than `bytes` when cut short)
    std::string damage;    // empty: none
};

namespace {

// A data block of `recorded` bytes (`block` the part the file holds) after `header`.
std::optional<TapeScreens::Load> loadAfterHeader(ByteSpan block, uint64_t recorded,
                                                  const TapeHeader& header) {
    if (header.type != 3 || recorded < 2) return std::nullopt;
    TapeScreens::Load load;
    load.address = header.start;
    load.length = std::min<uint64_t>(header.length, recorded - 1);
    load.bytes = upTo(block, 1, load.length);
    if (block.size() == recorded) load.damage = flaggedDamage(block, header.length, header.length);
    return load;
}

std::optional<TapeScreens::Load> loadHeaderless(ByteSpan block, uint64_t recorded, bool romBlock,
                                                bool afterBitmap) {
    for (const Headerless& row : kHeaderless) {
        if (row.onlyAfterBitmap && !afterBitmap) continue;
        const bool flagged = recorded == row.payload + 2 || recorded == row.payload + 1;
        const bool bare = !romBlock && recorded == row.payload;
        if (!flagged && !bare) continue;
        TapeScreens::Load load;
        load.address = row.address;
        load.length = row.payload;
        load.bytes = upTo(block, flagged ? 1 : 0, row.payload);
        if (flagged && block.size() == recorded) load.damage = flaggedDamage(block, row.payload, {});
        return load;
    }
    return std::nullopt;
}

}  // namespace

void TapeScreens::data(const TapeBlock& block) {
    const std::optional<TapeHeader> header = std::exchange(header_, std::nullopt);
    const size_t before = files_.size();
    yieldWholeBlock(block.bytes, header, block.number, files_);
    const bool screenYielded = files_.size() > before && files_.back().length == kScreenBytes;
    const bool bitmapYielded = files_.size() > before && !screenYielded;
    // A bitmap yielded here is replaced by the screen its attributes complete.
    const std::optional<size_t> earlierBitmap = bitmapPicture_;
    if (bitmapYielded) bitmapPicture_ = files_.size() - 1;
    std::optional<Load> load =
        header ? loadAfterHeader(block.bytes, block.bytes.size(), *header)
               : loadHeaderless(block.bytes, block.bytes.size(), block.romBlock, lastLandedBitmap_);
    lastLandedBitmap_ = false;
    if (load && !load->damage.empty()) load->damage = blockDamage(block.number, load->damage);
    const bool landed = load && land(*load, block.number, screenYielded);
    if (bitmapYielded && !landed) bitmapPicture_ = earlierBitmap;
}

void TapeScreens::cutShort(int number, const TapeCut& cut) {
    const std::optional<TapeHeader> header = std::exchange(header_, std::nullopt);
    if (!cut.carriesBytes) return;
    std::optional<Load> load =
        header ? loadAfterHeader(cut.bytes, cut.declared, *header)
               : loadHeaderless(cut.bytes, cut.declared, cut.romBlock, lastLandedBitmap_);
    if (!load || load->bytes.empty()) return;
    load->damage = blockDamage(number, "tape cut short at byte " + std::to_string(cut.fileBytes));
    land(*load, number, false);
}

namespace {

// Marks the bytes [from, to) of the screen area written; gives how many were not yet.
size_t markWritten(std::array<uint64_t, kScreenBytes / 64>& written, size_t from, size_t to) {
    size_t added = 0;
    for (size_t word = from / 64; word * 64 < to; ++word) {
        const size_t low = std::max(from, word * 64) - word * 64;
        const size_t high = std::min(to, word * 64 + 64) - word * 64;
        const uint64_t mask = (high == 64 ? ~uint64_t{0} : (uint64_t{1} << high) - 1) &
                              ~((uint64_t{1} << low) - 1);
        added += size_t(std::popcount(mask & ~written[word]));
        written[word] |= mask;
    }
    return added;
}

}  // namespace

// Writes a block's bytes into the screen area; a picture when it is then filled.
bool TapeScreens::land(const Load& load, int number, bool yieldedAlready) {
    const uint64_t from = std::max(load.address, kScreenStart);
    const uint64_t to = std::min(load.address + load.length, kScreenStart + kScreenBytes);
    if (from >= to) return false;
    if (writtenCount_ == 0) {
        first_ = number;
        damaged_ = false;
        damage_.clear();
    }
    if (!load.damage.empty() && !damaged_) {
        damaged_ = true;
        damage_ = load.damage;
    }
    // The bytes the file holds; a block cut short fills the rest of its run no further.
    const uint64_t held = std::min(to, load.address + load.bytes.size());
    if (held > from) {
        const auto source = load.bytes.begin() + std::ptrdiff_t(from - load.address);
        std::copy(source, source + std::ptrdiff_t(held - from),
                  memory_.begin() + std::ptrdiff_t(from - kScreenStart));
    }
    writtenCount_ += markWritten(written_, size_t(from - kScreenStart), size_t(to - kScreenStart));
    lastLandedBitmap_ = from == kScreenStart && to >= kAttributesStart;
    if (writtenCount_ < kScreenBytes) return true;
    const bool alone = from == kScreenStart && to == kScreenStart + kScreenBytes;
    if (alone) {
        first_ = number;
        damaged_ = !load.damage.empty();
        damage_ = load.damage;
        bitmapPicture_.reset();  // loaded over: it stays the picture it was
    }
    if (!yieldedAlready) yieldMemory(number, damaged_, damage_);
    written_.fill(0);
    writtenCount_ = 0;
    bitmapPicture_.reset();
    return true;
}

void TapeScreens::yieldMemory(int last, bool damaged, std::string damage) {
    if (bitmapPicture_) {
        files_.erase(files_.begin() + std::ptrdiff_t(*bitmapPicture_));
        bitmapPicture_.reset();
    }
    ContainedFile file;
    file.where = first_ == last ? "block " + std::to_string(last)
                                : "blocks " + std::to_string(first_) + "-" + std::to_string(last);
    file.bytes = memory_;
    file.length = kScreenBytes;
    file.damaged = damaged;
    file.damage = std::move(damage);
    files_.push_back(std::move(file));
}

Opened tzxOpen(ByteSpan whole, std::string_view name, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    const bool tzx = startsWith(whole, kTzxSignature);
    if (!tzx && !startsWith(whole, kPzxSignature)) return Opened::notThis;
    return readCheckedTape(whole, tzx ? TapeFormat::tzx : TapeFormat::pzx, name, files);
}

Opened tapOpen(ByteSpan whole, std::string_view name, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    if (!isTap(whole)) return Opened::notThis;
    return readCheckedTape(whole, TapeFormat::tap, name, files);
}

}  // namespace zx
