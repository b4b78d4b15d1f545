// SPDX-License-Identifier: GPL-2.0-or-later
// RZX: an input recording, the snapshots it starts from (and any taken on the way) among the
// frames of keys pressed.
//
//   offset  size  field
//   0       4     "RZX!"
//   4       2     version (major, minor)
//   6       4     flags (bit 0: signed)
//   10            blocks, to the end of the file: id (1), length (4, these 5 bytes counted), data
//
//   0x30 a snapshot   flags (4; bit 0: the snapshot is another file, named here; bit 1: packed
//                     by zlib), its extension (4: "z80", "sna", "szx" …, zero-padded),
//                     its unpacked length (4), then the snapshot or its zlib stream
//   0x10 creator, 0x20 and 0x21 the signature, 0x80 the frames: passed over
//
// The blocks are walked here, never by libspectrum: its reader inflates every frame block whole
// and takes their frame counts on trust. Each snapshot block is unpacked within the bound (the
// snapshots together at most kMaxContainerBytes; a length that passes it is Opened::tooLarge)
// and read as the snapshot its extension names (snapshot.cpp); its screen is yielded as
// "snapshot N: " and where the snapshot shows it ("snapshot 1: bank 7"). A block whose length
// passes the end of the file ends the walk; a snapshot that cannot be unpacked or read, or that
// names another file, yields nothing.
#include <algorithm>

#include "containers/bytes.h"
#include "containers/inflating.h"
#include "containers/parsers.h"

namespace zx {
namespace {

constexpr size_t kHeaderBytes = 10;
constexpr size_t kBlockHeaderBytes = 5;
constexpr uint8_t kSnapshotBlock = 0x30;
constexpr size_t kSnapshotFields = 12;
enum SnapshotFlag : uint32_t { kExternal = 1, kPacked = 2 };

// The snapshot's extension, lower case with its ".", from the 4 bytes the block gives.
std::string extensionOf(ByteSpan field) {
    std::string extension = ".";
    for (uint8_t c : field) {
        if (c == 0) break;
        extension += char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return extension;
}

// One snapshot block's screens, named "snapshot N: …".
Opened snapshotIn(ByteSpan block, int number, uint64_t& room, std::vector<ContainedFile>& files) {
    if (block.size() < kSnapshotFields) return Opened::files;
    const uint32_t flags = le32(block, 0);
    const uint32_t length = le32(block, 8);
    if (flags & kExternal) return Opened::files;
    if (length > room) return Opened::tooLarge;
    const ByteSpan data = block.subspan(kSnapshotFields);
    std::vector<uint8_t> unpacked;
    if (flags & kPacked) {
        const Opened inflated = inflateZlib(data, length, unpacked);
        if (inflated == Opened::noLibrary) return inflated;
        if (inflated != Opened::files || unpacked.size() != length) return Opened::files;
    }
    room -= length;
    const ByteSpan snapshot = (flags & kPacked) ? ByteSpan(unpacked) : data;
    const std::optional<std::string> extension = extensionOf(block.subspan(4, 4));
    std::vector<ContainedFile> screens;
    const Opened opened = snapshotOpen(snapshot, "snapshot" + *extension, extension, screens);
    if (opened == Opened::noMemory || opened == Opened::noLibrary) return opened;
    if (screens.size() > 1) screens.resize(1);  // the one shown (a 128K snapshot yields both)
    for (ContainedFile& f : screens) {
        f.where = "snapshot " + std::to_string(number) + ": " + f.where;
        files.push_back(std::move(f));
    }
    return Opened::files;
}

}  // namespace

Opened rzxOpen(ByteSpan whole, std::string_view, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    if (whole.size() < kHeaderBytes || !startsWithAny(whole, kRzxSignatures)) {
        return Opened::notThis;
    }
    uint64_t room = kMaxContainerBytes;
    int snapshots = 0;
    uint64_t at = kHeaderBytes;
    while (const std::optional<ByteSpan> head = within(whole, at, kBlockHeaderBytes)) {
        const uint32_t length = le32(*head, 1);
        const std::optional<ByteSpan> block = within(whole, at, length);
        if (!block || length < kBlockHeaderBytes) break;
        if ((*head)[0] == kSnapshotBlock) {
            const Opened opened =
                snapshotIn(block->subspan(kBlockHeaderBytes), ++snapshots, room, files);
            if (opened != Opened::files) {
                files.clear();
                return opened;
            }
        }
        at += length;
    }
    return Opened::files;
}

}  // namespace zx
