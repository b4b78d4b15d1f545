// SPDX-License-Identifier: GPL-2.0-or-later
// Tapes, snapshots and compressed files read through libspectrum, once their rows' checks have
// passed (tape.cpp, snapshot.cpp). What a tape's blocks and a snapshot's banks yield is
// decided there; here are the library's calls: its list of tape blocks (of the whole blocks of a
// tape cut short; block by block, behind the tape's header, for a TZX or PZX tape it refuses
// whole), the machine, its ports (0x7FFD, the Timex 0xFF, 0xFE for the border) and its banks,
// and what a compressed file turns out to hold once unpacked here (unpacking.h: libspectrum is
// never handed a compressed file, which it would unpack without a bound).
//
// Memory: libspectrum aborts the process when an allocation fails, so before it reads a file the
// most it may need (twice the file, 512 bytes a tape block, 16 a PZX pulse run, 8 MiB; never
// more than kMemoryCeiling, 256 MiB) is obtained once and given back; failing that the file is
// Opened::noMemory.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "containers/bytes.h"
#include "containers/libspectrum/libspectrum.h"
#include "containers/parsers.h"
#include "containers/tape.h"
#include "containers/libspectrum/unpacking.h"

namespace zx {
namespace {

constexpr size_t kPageBytes = 16384;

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
    const int timexMode = (capabilities & library.capabilityTimexVideo)
                              ? library.snap_out_scld_dec(snap.get()) & 7
                              : 0;
    const size_t before = files.size();
    if (capabilities & library.capability128Memory) {
        // Both screens, the shown one first (in the Timex mode set, if any).
        const int shown = (library.snap_out_128_memoryport(snap.get()) & 0x08) ? 7 : 5;
        for (const int bank : {shown, 12 - shown}) {
            const libspectrum_byte* memory = library.snap_pages(snap.get(), bank);
            if (!memory) continue;
            yieldShownScreen(ByteSpan(memory, kPageBytes), "bank " + std::to_string(bank),
                             bank == shown ? timexMode : 0, files);
        }
    } else if (const libspectrum_byte* memory = library.snap_pages(snap.get(), 5)) {
        yieldShownScreen(ByteSpan(memory, kPageBytes), "48K screen", timexMode, files);
    }
    // The border: bits 0-2 of the last write to port 0xFE.
    const int32_t border = library.snap_out_ula(snap.get()) & 7;
    for (size_t i = before; i < files.size(); ++i) files[i].border = border;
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
    TapeCount count;
    TapeCut cut;
    cut.whole = whole;
    std::optional<TapeFormat> counted;
    for (const auto& [id, format] : kCounted) {
        if (id != type) continue;
        count = tapeCount(whole, format);
        cut = tapeCut(whole, format);
        counted = format;
    }
    if (type == LIBSPECTRUM_ID_TAPE_TAP && !isTap(whole)) return Opened::notThis;
    if (!withinTapeLimits(count)) return Opened::tooLarge;
    if (!roomFor(whole.size(), count)) return Opened::noMemory;
    return tapeOf(library, cut, type, counted, name, files);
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
    // The first file held that libspectrum reads as a tape or a snapshot.
    for (const PackedFile& file : packed) {
        const Opened opened = identified(*library, file.bytes, file.name, files);
        if (opened != Opened::notThis) return opened;
    }
    return Opened::notThis;
}

}  // namespace zx
