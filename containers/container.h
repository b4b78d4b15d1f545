// SPDX-License-Identifier: GPL-2.0-or-later
// Containers: files that hold picture files (a Hobeta file, a tape, a snapshot, a disk image, a
// +3DOS file). Each container is one file here and one row of the table in containers.cpp. They
// are applied before recognition: what a container yields is recognised like a file of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "containers/bytes.h"
#include "zxconv/zxconv.h"

namespace zx {

// A file found inside a container.
struct ContainedFile {
    std::string where;                     // "block 3", "bank 7", "file SCREEN.C"
    std::optional<std::string> extension;  // the extension it is recognised by, with its "."
    std::vector<uint8_t> bytes;            // its data (recognised through the classic buffer)
    uint64_t length = 0;                   // its length as the container records it
    bool damaged = false;                  // a bad checksum or a block cut short
    std::string damage;                    // what is wrong, for people ("block 4: checksum wrong")
    int32_t border = -1;                   // the border colour the container keeps, -1 none
};

enum class Opened {
    notThis,  // the structural check failed: the file is not this container
    files,    // the container is this one; `files` holds what it yields (maybe nothing)
    noMemory,
    noLibrary,  // it passes the checks made without libspectrum, which cannot be loaded
    tooLarge,   // it unpacks past kMaxContainerBytes, or holds more than kMaxTapeBlocks blocks
};

struct Container {
    const char* name;  // "TAP", "TZX", "SNA", "TRD" …
    // The extensions such files are given (lower case, with the "."): listed for people and kept
    // from being written over (containers/names.h); what a file is tried for is `extensions`.
    std::span<const std::string_view> knownExtensions;
    // The cheap look at a file: it is tried when its extension (lower case, with its "."; may be
    // absent) is one of `extensions`, or its first bytes (`head`, at most 49152 of them) begin
    // with one of `signatures` and number at least `shortest`.
    std::span<const std::string_view> extensions;
    std::span<const std::string_view> signatures;
    size_t shortest = 0;
    // Read through libspectrum, which a build may lack (then such a file is known, not read).
    bool throughLibspectrum = false;
    // The structural check and the files: `whole` is the file's whole content, `name` its name
    // (a compressed file's inner name is its own less the last extension: game.z80.gz).
    Opened (*open)(ByteSpan whole, std::string_view name,
                   const std::optional<std::string>& extension, std::vector<ContainedFile>& files);

    // Whether the file is tried (its whole length is not looked at).
    bool claims(const std::optional<std::string>& extension, ByteSpan head,
                uint64_t /*length*/) const {
        return hasAnyExtension(extension, extensions) ||
               (head.size() >= shortest && startsWithAny(head, signatures));
    }
};

// The containers read whole, tried in this order; the first whose check passes decides.
std::span<const Container> containers();

// Containers are read whole up to this size, and a compressed file is unpacked up to it: the
// unpacking stops there (Opened::tooLarge).
inline constexpr uint64_t kMaxContainerBytes = uint64_t{64} << 20;

// A tape is handed to libspectrum only with at most this many blocks: the library keeps each
// block in a list node of its own (some 100 to 300 bytes of memory each), so a tape of tiny
// blocks would cost it far more than its bytes. Real tapes hold a few hundred blocks.
inline constexpr uint64_t kMaxTapeBlocks = 65536;
// And a PZX file with at most this many pulse runs, each of which libspectrum keeps in 12 bytes
// (a 48K program recorded as pulses has under a million).
inline constexpr uint64_t kMaxTapePulses = uint64_t{8} << 20;

// The most memory reading any one file within the bounds above may take (the file, what it
// unpacks to, libspectrum's copy of it and its blocks): before libspectrum reads a file the
// estimate is obtained once and given back, so that a process short of memory is told
// Opened::noMemory rather than having libspectrum abort.
inline constexpr uint64_t kMemoryCeiling = uint64_t{256} << 20;

}  // namespace zx
