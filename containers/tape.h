// SPDX-License-Identifier: GPL-2.0-or-later
// Tapes and snapshots: what their rows' checks hand on to libspectrum, and the pictures their
// contents yield. Shared by tape.cpp, snapshot.cpp and the compressed-file row, which reads
// either kind; the readers are in libspectrum/reading.cpp, or in no_libspectrum.cpp for a build
// without libspectrum, where they say only that the library cannot be loaded.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "containers/container.h"

namespace zx {

enum class TapeFormat { tzx, pzx, tap };

// In the order of snapshot.cpp's checks.
enum class SnapshotFormat { sna, z80, szx, sp, snp, zxs };

struct TapeCut;

// The pictures of a tape image, its whole blocks (`tape.whole`) read by libspectrum and the block
// it is cut short in by TapeScreens; Opened::notThis when libspectrum cannot read it, noLibrary
// when it cannot be loaded.
Opened readTape(const TapeCut& tape, TapeFormat format, std::string_view name,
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

// The screens of a snapshot; Opened::notThis when libspectrum cannot read it, noLibrary when it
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

// A tape's whole blocks and the block it is cut short in, found by walking its structure
// (tape.cpp): libspectrum refuses a tape cut short, so it is handed only `whole`.
struct TapeCut {
    ByteSpan whole;          // the signature and the blocks that end inside the file
    bool cut = false;        // the file ends inside a block (or inside a block's length)
    bool romBlock = false;   // that block is of standard speed (flag, data, checksum)
    bool carriesBytes = false;  // it is a data block whose bytes begin inside the file
    ByteSpan bytes;          // its bytes as far as the file goes
    uint64_t declared = 0;   // how many it announces
    uint64_t fileBytes = 0;  // where the file ends
};
TapeCut tapeCut(ByteSpan whole, TapeFormat format);

// The whole blocks of a TZX or PZX tape, each on its own, and what goes before them (the TZX
// header; PZX's "PZXT" block): libspectrum, which refuses a whole tape for one block it cannot
// read, is then handed each behind `header`.
struct TapeBlocks {
    ByteSpan header;
    std::vector<ByteSpan> blocks;
};
TapeBlocks tapeBlocks(ByteSpan whole, TapeFormat format);

// Whether a file is a TAP tape: its blocks chain to its end, or it is one cut short (tape.cpp).
bool isTap(ByteSpan whole);

// One data block of a tape, in tape order.
struct TapeBlock {
    int number;        // from 1, in libspectrum's list of blocks (the file's, read block by block)
    bool romBlock;     // standard speed: always flag, data, checksum
    ByteSpan bytes;    // as recorded
};

// The pictures a tape's data blocks leave in screen memory (16384..23295), in tape order, each
// yielded into `files` (tape.cpp describes the rules).
class TapeScreens {
public:
    explicit TapeScreens(std::vector<ContainedFile>& files) : files_(files) {}
    void header(const TapeHeader& header) { header_ = header; }
    void data(const TapeBlock& block);
    // The block the tape is cut short in, `cut.bytes` of its `cut.declared`.
    void cutShort(int number, const TapeCut& cut);

    struct Load;  // where a block's bytes land

private:
    bool land(const Load& load, int number, bool yieldedAlready);  // whether it touched the screen
    void yieldMemory(int last, bool damaged, std::string damage);

    std::vector<ContainedFile>& files_;
    std::optional<TapeHeader> header_;
    std::vector<uint8_t> memory_ = std::vector<uint8_t>(6912, 0);  // the screen area as left
    // The bytes of it written since the last picture, a bit each, and how many.
    std::array<uint64_t, 6912 / 64> written_{};
    size_t writtenCount_ = 0;
    int first_ = 0;             // the first block written since the last picture
    bool damaged_ = false;      // any of them damaged: the first one's damage
    std::string damage_;
    bool lastLandedBitmap_ = false;         // the last data block filled 16384..22527
    std::optional<size_t> bitmapPicture_;   // a bitmap yielded since the last picture
};

// The screen a snapshot's machine shows (snapshot.cpp): `page` is the 16K bank shown, `where`
// names it, `timexMode` is bits 0-2 of the last write to the Timex port 0xFF (0 on other
// machines). Nothing is yielded for the hi-res mode.
void yieldShownScreen(ByteSpan page, std::string where, int timexMode,
                      std::vector<ContainedFile>& files);

// What a snapshot's machine shows, as its reader found it (libspectrum/reading.cpp, szx.cpp).
struct ShownMemory {
    bool banked = false;      // 128K paging by port 0x7FFD
    uint8_t memoryPort = 0;   // the last write to port 0x7FFD
    int timexMode = 0;        // bits 0-2 of the last write to port 0xFF (0 without Timex video)
    int border = 0;           // bits 0-2 of the last write to port 0xFE
    const uint8_t* bank5 = nullptr;  // 16384 bytes each; null when the snapshot lacks the bank
    const uint8_t* bank7 = nullptr;
};

// The screens of such a snapshot (snapshot.cpp): a 128K machine's shown bank first, then the
// other ("bank 5", "bank 7"); else bank 5 ("48K screen"). Each keeps the border colour.
void yieldSnapshotScreens(const ShownMemory& memory, std::vector<ContainedFile>& files);

}  // namespace zx
