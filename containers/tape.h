// SPDX-License-Identifier: GPL-2.0-or-later
// Tapes and snapshots: what their rows' checks hand on to libspectrum, and the pictures their
// contents yield. Shared by tape.cpp, snapshot.cpp and the compressed-file row, which reads
// either kind; the readers are in libspectrum/reading.cpp, or in no_libspectrum.cpp for a build
// without libspectrum, where they say only that the library cannot be loaded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "containers/container.h"

namespace zx {

enum class TapeFormat { tzx, pzx, tap };

// In the order of snapshot.cpp's checks.
enum class SnapshotFormat { sna, z80, szx, sp, snp, zxs };

// The pictures of a tape image; Opened::notThis when libspectrum cannot read it, noLibrary when
// it cannot be loaded.
Opened readTape(ByteSpan whole, TapeFormat format, std::string_view name,
                std::vector<ContainedFile>& files);

// What a tape costs libspectrum: its blocks, and the pulse runs of a PZX file's "PULS" blocks.
struct TapeCount {
    uint64_t blocks = 0;
    uint64_t pulses = 0;
};

// The count of a tape (tape.cpp), walked until it passes the limits.
TapeCount tapeCount(ByteSpan whole, TapeFormat format);
bool withinTapeLimits(const TapeCount& count);

// readTape after the count: Opened::tooLarge for a tape past the limits.
Opened readCheckedTape(ByteSpan whole, TapeFormat format, std::string_view name,
                       std::vector<ContainedFile>& files);

// The screen of a snapshot; Opened::notThis when libspectrum cannot read it, noLibrary when it
// cannot be loaded.
Opened readSnapshot(ByteSpan whole, SnapshotFormat format, std::string_view name,
                    std::vector<ContainedFile>& files);

// What a compressed file (its signature already seen) holds, a tape's pictures or a snapshot's
// screen; Opened::notThis when it holds neither, Opened::tooLarge when it unpacks past
// kMaxContainerBytes or holds a tape past the limits.
Opened readCompressed(ByteSpan whole, std::string_view name,
                      const std::optional<std::string>& extension,
                      std::vector<ContainedFile>& files);

// A ROM-loader header block (tape.cpp).
struct TapeHeader {
    uint8_t type;
    uint16_t length;
    uint16_t start;
};

// The header a block of a tape is, when it is one.
std::optional<TapeHeader> tapeHeaderOf(ByteSpan block);

// The picture in a data block (flag, data, checksum) numbered `number`, after `header`, when
// there is one.
void yieldTapeBlock(ByteSpan block, const std::optional<TapeHeader>& header, int number,
                    std::vector<ContainedFile>& files);

// The screen a snapshot's machine shows (snapshot.cpp): `page` is the 16K bank shown, `where`
// names it, `timexMode` is bits 0-2 of the last write to the Timex port 0xFF (0 on other
// machines). Nothing is yielded for the hi-res mode.
void yieldShownScreen(ByteSpan page, std::string where, int timexMode,
                      std::vector<ContainedFile>& files);

}  // namespace zx
