// SPDX-License-Identifier: GPL-2.0-or-later
// Tapes, snapshots and compressed files read through libspectrum, once their rows' checks have
// passed (tape.cpp, snapshot.cpp). What a tape's blocks and a snapshot's shown bank yield is
// decided there; here are the library's calls: its list of tape blocks, the machine, its ports
// and its banks, and what a compressed file turns out to hold.
#include <string>

#include "containers/bytes.h"
#include "containers/libspectrum/libspectrum.h"
#include "containers/parsers.h"
#include "containers/tape.h"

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

// The pictures of a tape of type `type` (LIBSPECTRUM_ID_UNKNOWN: found by the library).
Opened tapeOf(const Libspectrum& library, ByteSpan whole, libspectrum_id_t type,
              const std::string& name, std::vector<ContainedFile>& files) {
    const auto lock = library.serialise();
    Libspectrum::Tape tape = library.newTape();
    if (!tape) return Opened::noMemory;
    if (library.tape_read(tape.get(), whole.data(), whole.size(), type, name.c_str()) !=
        LIBSPECTRUM_ERROR_NONE) {
        return Opened::notThis;
    }
    std::optional<TapeHeader> header;
    libspectrum_tape_iterator it = nullptr;
    int number = 0;
    for (libspectrum_tape_block* block = library.tape_iterator_init(&it, tape.get()); block;
         block = library.tape_iterator_next(&it)) {
        ++number;
        if (!carriesBytes(library.tape_block_type(block))) continue;
        const libspectrum_byte* data = library.tape_block_data(block);
        const size_t length = library.tape_block_data_length(block);
        if (!data || length == 0) continue;
        const ByteSpan bytes(data, length);
        if (const std::optional<TapeHeader> read = tapeHeaderOf(bytes)) {
            header = read;
            continue;
        }
        yieldTapeBlock(bytes, header, number, files);
        header.reset();
    }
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
    int bank = 5;
    std::string where = "48K screen";
    if (capabilities & library.capability128Memory) {
        bank = (library.snap_out_128_memoryport(snap.get()) & 0x08) ? 7 : 5;
        where = "bank " + std::to_string(bank);
    }
    const libspectrum_byte* memory = library.snap_pages(snap.get(), bank);
    if (!memory) return Opened::files;
    const int timexMode = (capabilities & library.capabilityTimexVideo)
                              ? library.snap_out_scld_dec(snap.get()) & 7
                              : 0;
    yieldShownScreen(ByteSpan(memory, kPageBytes), std::move(where), timexMode, files);
    return Opened::files;
}

// Whether a bzip2 file holds a whole stream (one that ends as it should, within 64 MiB).
bool wholeBzip2Stream(const Libspectrum& library, ByteSpan whole) {
    constexpr int kOk = 0, kOutputFull = -8;
    if (!library.bz2BuffToBuffDecompress || whole.size() > kMaxContainerBytes) return false;
    std::vector<char> in(whole.begin(), whole.end());
    for (size_t size = size_t{1} << 20; size <= kMaxContainerBytes; size *= 4) {
        std::vector<char> out(size);
        unsigned length = unsigned(size);
        const int result = library.bz2BuffToBuffDecompress(out.data(), &length, in.data(),
                                                           unsigned(in.size()), 0, 0);
        if (result != kOutputFull) return result == kOk;
    }
    return false;
}

}  // namespace

Opened readTape(ByteSpan whole, TapeFormat format, std::string_view name,
                std::vector<ContainedFile>& files) {
    const Libspectrum* library = libspectrum();
    if (!library) return Opened::noLibrary;
    return tapeOf(*library, whole, idOf(format), std::string(name), files);
}

Opened readSnapshot(ByteSpan whole, SnapshotFormat format, std::string_view name,
                    std::vector<ContainedFile>& files) {
    const Libspectrum* library = libspectrum();
    if (!library) return Opened::noLibrary;
    return snapshotOf(*library, whole, idOf(format), std::string(name), files);
}

Opened readCompressed(ByteSpan whole, std::string_view name, const std::optional<std::string>&,
                      std::vector<ContainedFile>& files) {
    const Libspectrum* library = libspectrum();
    if (!library) return Opened::noLibrary;
    if (startsWith(whole, kBzip2Signature) && !wholeBzip2Stream(*library, whole)) {
        return Opened::notThis;
    }
    libspectrum_id_t type = LIBSPECTRUM_ID_UNKNOWN;
    libspectrum_class_t kind = LIBSPECTRUM_CLASS_UNKNOWN;
    {
        const auto lock = library->serialise();
        if (library->identify_file_with_class(&type, &kind, std::string(name).c_str(), whole.data(),
                                              whole.size()) != LIBSPECTRUM_ERROR_NONE) {
            return Opened::notThis;
        }
    }
    if (kind == LIBSPECTRUM_CLASS_SNAPSHOT) {
        return snapshotOf(*library, whole, LIBSPECTRUM_ID_UNKNOWN, std::string(name), files);
    }
    if (kind == LIBSPECTRUM_CLASS_TAPE) {
        return tapeOf(*library, whole, LIBSPECTRUM_ID_UNKNOWN, std::string(name), files);
    }
    return Opened::notThis;
}

}  // namespace zx
