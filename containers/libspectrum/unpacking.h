// SPDX-License-Identifier: GPL-2.0-or-later
// gzip, bzip2 and zip files unpacked here, within kMaxContainerBytes, before what they hold is
// handed to libspectrum (which would otherwise unpack them itself, without any bound). In this
// folder, built with libspectrum only (containers.cmake): zlib and libbz2 do the inflating.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "containers/bytes.h"
#include "containers/libspectrum/libspectrum.h"

namespace zx {

enum class Unpacked {
    whole,     // the stream ended as it should, within the bound
    tooLarge,  // it unpacks past kMaxContainerBytes: the unpacking stopped there
    damaged,   // not such a stream, or one cut short
};

// A file inside a compressed one: its name (a gzip or bzip2 file's is its own less the last
// extension: game.z80.gz holds game.z80) and its bytes.
struct PackedFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// What a gzip ("1F 8B"), bzip2 ("BZh") or zip ("PK" 03 04) file holds: one file for gzip and
// bzip2, the entries in order for a zip (all of them together within the bound). Memory that
// cannot be obtained is thrown as std::bad_alloc.
// bzip2 is unpacked through libbz2 as libspectrum brought it in.
Unpacked unpack(const Libspectrum& library, ByteSpan whole, std::string_view name,
                std::vector<PackedFile>& files);

}  // namespace zx
