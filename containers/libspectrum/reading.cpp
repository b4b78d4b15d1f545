// SPDX-License-Identifier: GPL-2.0-or-later
// Tapes, snapshots and compressed files read through libspectrum, once their rows' checks have
// passed (tape.cpp, snapshot.cpp). What a tape's blocks and a snapshot's banks yield is
// decided there; here are the library's calls: its list of tape blocks (of the whole blocks of a
// tape cut short; block by block, behind the tape's header, for a TZX or PZX tape it refuses
// whole), the machine, its ports (0x7FFD, the Timex 0xFF, 0xFE for the border) and its banks,
// and what a compressed file turns out to hold once unpacked here (unpacking.h: libspectrum is
// never handed a compressed file, which it would unpack without a bound).
//
// A compressed file's members are each opened as a file of their own (openMember). An SZX file
// is read by szx.cpp first, and here only when that reader leaves it to libspectrum.
//
// Memory: libspectrum aborts the process when an allocation fails, so before it reads a file the
// most it may need (twice the file, 512 bytes a tape block, 16 a PZX pulse run, 8 MiB; never
// more than kMemoryCeiling, 256 MiB) is obtained once and given back; failing that the file is
// Opened::noMemory.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

#include "containers/bytes.h"
#include "containers/libspectrum/libspectrum.h"
#include "containers/parsers.h"
#include "containers/tape.h"
#include "containers/libspectrum/szx.h"
#include "containers/libspectrum/unpacking.h"
#include "image/screen_image.h"
#include "kinds/registry.h"

namespace zx {
namespace {

bool carriesBytes(libspectrum_tape_type type) {
    return type == LIBSPECTRUM_TAPE_BLOCK_ROM || type == LIBSPECTRUM_TAPE_BLOCK_TURBO ||
           type == LIBSPECTRUM_TAPE_BLOCK_PURE_DATA || type == LIBSPECTRUM_TAPE_BLOCK_DATA_BLOCK;
}

libspectrum_id_t idOf(TapeFormat format) {
    constexpr libspectrum_id_t ids[] = {
        LIBSPECTRUM_ID_TAPE_TZX,
        LIBSPECTRUM_ID_TAPE_PZX,
        LIBSPECTRUM_ID_TAPE_TAP,
    };
    return ids[size_t(format)];
}

libspectrum_id_t idOf(SnapshotFormat format) {
    constexpr libspectrum_id_t ids[] = {
        LIBSPECTRUM_ID_SNAPSHOT_SNA, LIBSPECTRUM_ID_SNAPSHOT_Z80, LIBSPECTRUM_ID_SNAPSHOT_SZX,
        LIBSPECTRUM_ID_SNAPSHOT_SP,  LIBSPECTRUM_ID_SNAPSHOT_SNP, LIBSPECTRUM_ID_SNAPSHOT_ZXS,
    };
    return ids[size_t(format)];
}

// Hands every data block of a tape libspectrum has read to `screens`, numbered from `number` on;
// gives the last number.
int screensOf(const Libspectrum& library, libspectrum_tape* tape, int number,
              TapeScreens& screens) {
    libspectrum_tape_iterator it = nullptr;
    for (libspectrum_tape_block* block = library.tape_iterator_init(&it, tape); block;
         block = library.tape_iterator_next(&it)) {
        ++number;
        const libspectrum_tape_type blockType = library.tape_block_type(block);
        if (!carriesBytes(blockType)) continue;
        const libspectrum_byte* data = library.tape_block_data(block);
        const size_t length = library.tape_block_data_length(block);
        if (!data || length == 0) continue;
        const ByteSpan bytes(data, length);
        if (const std::optional<TapeHeader> header = tapeHeaderOf(bytes)) {
            screens.header(*header);
            continue;
        }
        screens.data({number, blockType == LIBSPECTRUM_TAPE_BLOCK_ROM, bytes});
    }
    return number;
}

// A TZX or PZX tape libspectrum refuses whole: each block read on its own behind the tape's
// header, numbered in the file's order, so that a block it cannot read costs that block alone.
// Opened::notThis when it reads none of them.
Opened blockByBlock(const Libspectrum& library, const TapeCut& cut, TapeFormat format,
                    libspectrum_id_t type, const std::string& name, TapeScreens& screens) {
    const TapeBlocks blocks = tapeBlocks(cut.whole, format);
    if (blocks.header.empty()) return Opened::notThis;
    std::vector<uint8_t> one;
    int number = 0;
    bool anyRead = false;
    for (const ByteSpan block : blocks.blocks) {
        one.assign(blocks.header.begin(), blocks.header.end());
        one.insert(one.end(), block.begin(), block.end());
        Libspectrum::Tape tape = library.newTape();
        if (!tape) return Opened::noMemory;
        if (library.tape_read(tape.get(), one.data(), one.size(), type, name.c_str()) !=
            LIBSPECTRUM_ERROR_NONE) {
            ++number;
            continue;
        }
        anyRead = true;
        const int before = number;
        number = std::max(screensOf(library, tape.get(), number, screens), before + 1);
    }
    if (!anyRead) return Opened::notThis;
    if (cut.cut) screens.cutShort(number + 1, cut);
    return Opened::files;
}

// The pictures of a tape of type `type` (LIBSPECTRUM_ID_UNKNOWN: found by the library), of
// `format` when it is known: its whole blocks read by libspectrum, then the block it is cut
// short in.
Opened tapeOf(const Libspectrum& library, const TapeCut& cut, libspectrum_id_t type,
              std::optional<TapeFormat> format, const std::string& name,
              std::vector<ContainedFile>& files) {
    const auto lock = library.serialise();
    Libspectrum::Tape tape = library.newTape();
    if (!tape) return Opened::noMemory;
    TapeScreens screens(files);
    if (library.tape_read(tape.get(), cut.whole.data(), cut.whole.size(), type, name.c_str()) !=
        LIBSPECTRUM_ERROR_NONE) {
        tape.reset();
        if (format == TapeFormat::tzx || format == TapeFormat::pzx) {
            return blockByBlock(library, cut, *format, type, name, screens);
        }
        return Opened::notThis;
    }
    const int number = screensOf(library, tape.get(), 0, screens);
    if (cut.cut) screens.cutShort(number + 1, cut);
    return Opened::files;
}

// The screen of a snapshot of type `type` (LIBSPECTRUM_ID_UNKNOWN: found by the library).
Opened snapshotOf(const Libspectrum& library, ByteSpan whole, libspectrum_id_t type,
                  const std::string& name, std::vector<ContainedFile>& files) {
    const auto lock = library.serialise();
    Libspectrum::Snap snap = library.newSnap();
    if (!snap) return Opened::noMemory;
    if (library.snap_read(snap.get(), whole.data(), whole.size(), type, name.c_str()) !=
        LIBSPECTRUM_ERROR_NONE) {
        return Opened::notThis;
    }
    const int capabilities = library.machine_capabilities(library.snap_machine(snap.get()));
    ShownMemory memory;
    memory.banked = capabilities & library.capability128Memory;
    memory.memoryPort = library.snap_out_128_memoryport(snap.get());
    memory.timexMode = (capabilities & library.capabilityTimexVideo)
                           ? library.snap_out_scld_dec(snap.get()) & 7
                           : 0;
    memory.border = library.snap_out_ula(snap.get()) & 7;
    memory.bank5 = library.snap_pages(snap.get(), 5);
    memory.bank7 = memory.banked ? library.snap_pages(snap.get(), 7) : nullptr;
    yieldSnapshotScreens(memory, files);
    return Opened::files;
}

// The memory libspectrum may need for a tape or snapshot of `bytes` bytes and `blocks` blocks,
// at most: its copy of the bytes, a node for each block and its own working space.
constexpr uint64_t kBytesEachBlock = 512;
constexpr uint64_t kBytesEachPulse = 16;
constexpr uint64_t kWorkingSpace = uint64_t{8} << 20;

// Whether that much memory can be had now: libspectrum aborts the process on any allocation that
// fails, so it is obtained once here (and given back) first.
bool roomFor(uint64_t bytes, const TapeCount& count = {}) {
    const uint64_t needed =
        std::min(kMemoryCeiling, 2 * bytes + count.blocks * kBytesEachBlock +
                                     count.pulses * kBytesEachPulse + kWorkingSpace);
    void* room = std::malloc(size_t(needed));
    std::free(room);
    return room != nullptr;
}

// What libspectrum makes of a file it names by its content and `name`: a tape's pictures or a
// snapshot's screen. A compressed file is not read so: its bytes are unpacked here first.
Opened identified(const Libspectrum& library, ByteSpan whole, const std::string& name,
                  std::vector<ContainedFile>& files) {
    if (startsWithAny(whole, kCompressedSignatures)) return Opened::notThis;
    libspectrum_id_t type = LIBSPECTRUM_ID_UNKNOWN;
    libspectrum_class_t kind = LIBSPECTRUM_CLASS_UNKNOWN;
    {
        const auto lock = library.serialise();
        if (library.identify_file_with_class(&type, &kind, name.c_str(), whole.data(),
                                             whole.size()) != LIBSPECTRUM_ERROR_NONE) {
            return Opened::notThis;
        }
    }
    if (kind == LIBSPECTRUM_CLASS_SNAPSHOT) {
        if (!roomFor(whole.size())) return Opened::noMemory;
        return snapshotOf(library, whole, type, name, files);
    }
    if (kind != LIBSPECTRUM_CLASS_TAPE) return Opened::notThis;
    constexpr std::pair<libspectrum_id_t, TapeFormat> kCounted[] = {
        {LIBSPECTRUM_ID_TAPE_TZX, TapeFormat::tzx},
        {LIBSPECTRUM_ID_TAPE_PZX, TapeFormat::pzx},
        {LIBSPECTRUM_ID_TAPE_TAP, TapeFormat::tap},
    };
    // Only the tapes the rows read (libspectrum's CSW, WAV and other readers are not used, and
    // its CSW reader loses memory on a file it refuses).
    const auto counted = std::find_if(std::begin(kCounted), std::end(kCounted),
                                      [&](const auto& c) { return c.first == type; });
    if (counted == std::end(kCounted)) return Opened::notThis;
    const TapeFormat format = counted->second;
    if (format == TapeFormat::tap && !isTap(whole)) return Opened::notThis;
    const TapeCount count = tapeCount(whole, format);
    const TapeCut cut = tapeCut(whole, format);
    if (!withinTapeLimits(count)) return Opened::tooLarge;
    if (!roomFor(whole.size(), count)) return Opened::noMemory;
    return tapeOf(library, cut, type, format, name, files);
}

// A file held in a compressed one, opened as a file of its own: by the first container row
// (but the compressed files' own) that claims it and passes its check, else as a tape or
// snapshot libspectrum names by its content, else as a plain picture file. A zip member's yields
// are named by the member ("game.tap: block 4", "title.scr").
Opened openMember(const Libspectrum& library, const PackedFile& member, bool named,
                  std::vector<ContainedFile>& files) {
    const std::optional<std::string> extension = extensionOf(member.name);
    const ByteSpan bytes(member.bytes);
    const ByteSpan head = bytes.first(std::min<size_t>(bytes.size(), kInputBufferSize));
    std::vector<ContainedFile> inner;
    Opened opened = Opened::notThis;
    for (const Container& c : containers()) {
        if (std::string_view(c.name) == "compressed" || !c.claims(extension, head, bytes.size())) {
            continue;
        }
        opened = c.open(bytes, member.name, extension, inner);
        if (opened != Opened::notThis) break;
    }
    if (opened == Opened::notThis) opened = identified(library, bytes, member.name, inner);
    if (opened == Opened::noMemory || opened == Opened::tooLarge) return opened;
    if (opened != Opened::files) {
        inner.clear();
        ContainedFile plain;  // only its first bytes are recognised
        plain.extension = extension;
        plain.bytes = copyOf(head);
        plain.length = member.bytes.size();
        inner.push_back(std::move(plain));
    }
    for (ContainedFile& f : inner) {
        if (named) f.where = f.where.empty() ? member.name : member.name + ": " + f.where;
        files.push_back(std::move(f));
    }
    return Opened::files;
}

}  // namespace

Opened readTape(const TapeCut& tape, TapeFormat format, std::string_view name,
                std::vector<ContainedFile>& files) {
    const Libspectrum* library = libspectrum();
    if (!library) return libspectrumShortOfMemory() ? Opened::noMemory : Opened::noLibrary;
    if (!roomFor(tape.whole.size(), tapeCount(tape.whole, format))) return Opened::noMemory;
    return tapeOf(*library, tape, idOf(format), format, std::string(name), files);
}

Opened readSnapshot(ByteSpan whole, SnapshotFormat format, std::string_view name,
                    std::vector<ContainedFile>& files) {
    if (format == SnapshotFormat::szx) {
        if (const std::optional<Opened> read = szxScreens(whole, files)) return *read;
    }
    return readSnapshotThroughLibspectrum(whole, format, name, files);
}

Opened readSnapshotThroughLibspectrum(ByteSpan whole, SnapshotFormat format,
                                      std::string_view name, std::vector<ContainedFile>& files) {
    const Libspectrum* library = libspectrum();
    if (!library) return libspectrumShortOfMemory() ? Opened::noMemory : Opened::noLibrary;
    if (!roomFor(whole.size())) return Opened::noMemory;
    return snapshotOf(*library, whole, idOf(format), std::string(name), files);
}

Opened readCompressed(ByteSpan whole, std::string_view name, const std::optional<std::string>&,
                      std::vector<ContainedFile>& files) {
    const Libspectrum* library = libspectrum();
    if (!library) return libspectrumShortOfMemory() ? Opened::noMemory : Opened::noLibrary;
    std::vector<PackedFile> packed;
    const Unpacked unpacked = unpack(*library, whole, name, packed);
    if (unpacked == Unpacked::tooLarge) return Opened::tooLarge;
    if (unpacked == Unpacked::damaged) return Opened::notThis;
    const bool zip = startsWith(whole, kZipSignature);
    for (const PackedFile& member : packed) {
        const Opened opened = openMember(*library, member, zip, files);
        if (opened != Opened::files) {
            files.clear();
            return opened;
        }
    }
    return Opened::files;
}

}  // namespace zx
