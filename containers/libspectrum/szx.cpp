// SPDX-License-Identifier: GPL-2.0-or-later
// SZX snapshots read here, without libspectrum, when every chunk is one this reader follows as
// libspectrum does; any other file is left to libspectrum (szx.h). snapshot.cpp has already
// checked that the chunks chain to the end of the file and that no RAM page is given twice.
//
//   offset  size
//   0       4     "ZXST"
//   4       1     major version
//   5       1     minor version
//   6       1     machine (kMachines)
//   7       1     flags
//   8             chunks to the end of the file: id (4), size n (4), n bytes of data
//
// The chunks that decide the screens:
//   SPCR, 8 bytes   border (bits 0-2), last write to 0x7FFD, to 0x1FFD (or 0xEFF7), to 0xFE,
//                   4 reserved
//   SCLD, 2 bytes   last write to the Timex port 0xF4, to 0xFF (bits 0-2: the video mode)
//   RAMP, 3 + m     flags (2; bit 0: packed), page number (1, at most 63), then the page:
//                   16384 bytes as they are, or a zlib stream of them (2 bytes of header,
//                   deflate, Adler-32)
// libspectrum unpacks and checks every page, and refuses a chunk it reads of a length it does
// not expect, so this reader does the same: each packed page is unpacked (by libdeflate, into a
// scratch page unless it is bank 5 or 7; a page not shown whose stream is one already unpacked
// is not unpacked again) and each chunk's length checked (kChunks). Where libspectrum's answer
// is not known here — a packed page that does not unpack to exactly 16384 bytes within its
// chunk, a page kept as it is in a chunk of other than 16387 bytes (libspectrum would then read
// the next chunk's header inside it), a page number past 63, a chunk of a wrong length, a chunk
// libspectrum reads in a way not followed here (ROM, DOCK, IF1 …), an unknown machine — the file
// is left to libspectrum, which reads it as before, so the screens are the same either way.
// libdeflate refuses every zlib stream zlib refuses but three kinds that no compressor writes
// (a dynamic block's header counting more than 286 length or 30 distance codes, a code-length
// code of one length-1 code, a fixed block using length codes 286 or 287): only there could the
// two readers differ.
#include "containers/libspectrum/szx.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string_view>

#include "containers/parsers.h"
#include "containers/tape.h"

#if ZXCONV_HAVE_PNG
#include <libdeflate.h>
#endif

namespace zx {

#if ZXCONV_HAVE_PNG
namespace {

using namespace std::string_view_literals;

constexpr size_t kPageBytes = 16384;
constexpr size_t kHeaderBytes = 8;
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kRampHeaderBytes = 3;
constexpr unsigned kLastPage = 63;
constexpr uint16_t kPacked = 1;  // RAMP flags
constexpr uint16_t kVersion11 = 0x0101;

// The machine byte: 128K paging by port 0x7FFD, the Timex video modes by port 0xFF.
struct Machine {
    bool banked;
    bool timexVideo;
};

constexpr Machine kMachines[] = {
    {false, false},  // 0  16K
    {false, false},  // 1  48K
    {true, false},   // 2  128K
    {true, false},   // 3  +2
    {true, false},   // 4  +2A
    {true, false},   // 5  +3
    {true, false},   // 6  +3e
    {true, false},   // 7  Pentagon 128
    {false, true},   // 8  TC2048
    {false, true},   // 9  TC2068
    {true, false},   // 10 Scorpion
    {true, true},    // 11 SE
    {false, true},   // 12 TS2068
    {true, false},   // 13 Pentagon 512
    {true, false},   // 14 Pentagon 1024
    {false, false},  // 15 48K NTSC
    {true, false},   // 16 128Ke
};

// What is done with a chunk: the three read here, a length checked (exactly `size`, at least
// `size`, or the keyboard's 4 or from version 1.1 5), passed over, or left to libspectrum.
enum class Rule { ramPage, registers, timex, exactly, atLeast, keyboard, passed, libspectrum };

struct ChunkRule {
    std::string_view id;
    Rule rule;
    uint32_t size = 0;
};

// Every chunk libspectrum knows; one it does not know it passes over.
constexpr ChunkRule kChunks[] = {
    {"RAMP"sv, Rule::ramPage},     {"SPCR"sv, Rule::registers, 8},  {"SCLD"sv, Rule::timex, 2},
    {"CRTR"sv, Rule::atLeast, 36}, {"Z80R"sv, Rule::exactly, 37},   {"JOY\0"sv, Rule::exactly, 6},
    {"KEYB"sv, Rule::keyboard},    {"AY\0\0"sv, Rule::exactly, 18}, {"ZXPR"sv, Rule::exactly, 2},
    {"BDSK"sv, Rule::passed},      {"DSK\0"sv, Rule::passed},       {"LEC\0"sv, Rule::passed},
    {"LCRP"sv, Rule::passed},      {"GS\0\0"sv, Rule::passed},      {"GSRP"sv, Rule::passed},
    {"MDRV"sv, Rule::passed},      {"+3\0\0"sv, Rule::passed},      {"ODSK"sv, Rule::passed},
    {"PDSK"sv, Rule::passed},      {"USPE"sv, Rule::passed},        {"TAPE"sv, Rule::passed},
    {"MFCE"sv, Rule::libspectrum}, {"DRUM"sv, Rule::libspectrum},   {"IF2R"sv, Rule::libspectrum},
    {"AMXM"sv, Rule::libspectrum}, {"ROM\0"sv, Rule::libspectrum},  {"IF1\0"sv, Rule::libspectrum},
    {"B128"sv, Rule::libspectrum}, {"COVX"sv, Rule::libspectrum},   {"DOCK"sv, Rule::libspectrum},
    {"ZXAT"sv, Rule::libspectrum}, {"ATRP"sv, Rule::libspectrum},   {"ZXCF"sv, Rule::libspectrum},
    {"CFRP"sv, Rule::libspectrum}, {"PLSD"sv, Rule::libspectrum},   {"OPUS"sv, Rule::libspectrum},
    {"SIDE"sv, Rule::libspectrum}, {"DIDE"sv, Rule::libspectrum},   {"DIRP"sv, Rule::libspectrum},
    {"DMMC"sv, Rule::libspectrum}, {"DMRP"sv, Rule::libspectrum},   {"SNET"sv, Rule::libspectrum},
    {"SNEF"sv, Rule::libspectrum}, {"SNER"sv, Rule::libspectrum},   {"PLTT"sv, Rule::libspectrum},
    {"ZMMC"sv, Rule::libspectrum},
};

ChunkRule ruleOf(ByteSpan id) {
    const std::string_view name(reinterpret_cast<const char*>(id.data()), 4);
    for (const ChunkRule& c : kChunks) {
        if (c.id == name) return c;
    }
    return {name, Rule::passed};
}

struct Decompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The reading so far: the ports and banks 5 and 7, each kept where it lies in the file or
// unpacked into a page of its own.
struct Reading {
    const uint8_t* fileEnd = nullptr;
    uint16_t version = 0;
    ShownMemory memory;
    std::unique_ptr<libdeflate_decompressor, Decompressor> inflater;
    std::array<std::unique_ptr<uint8_t[]>, 2> unpacked;  // banks 5 and 7
    std::unique_ptr<uint8_t[]> scratch;                  // any other page
    std::vector<ByteSpan> unpackedStreams;  // packed pages that unpacked to 16384 bytes
};

// Whether these bytes are a packed page already unpacked: the same stream unpacks the same way
// (a machine's untouched pages are all one stream of zeros), so a page that is not shown is
// unpacked once for all its copies.
bool alreadyUnpacked(ByteSpan stream, const Reading& r) {
    for (const ByteSpan earlier : r.unpackedStreams) {
        if (std::equal(earlier.begin(), earlier.end(), stream.begin(), stream.end())) return true;
    }
    return false;
}

// One RAMP chunk's page into its place; false where libspectrum's answer is not known here.
bool ramPage(ByteSpan data, Reading& r) {
    const uint16_t flags = le16(data, 0);
    const unsigned page = data[2];
    const ByteSpan stored = data.subspan(kRampHeaderBytes);
    if (page > kLastPage) return false;
    const bool shown = page == 5 || page == 7;
    if (!(flags & kPacked)) {
        if (stored.size() != kPageBytes) return false;
        if (shown) (page == 5 ? r.memory.bank5 : r.memory.bank7) = stored.data();
        return true;
    }
    if (!shown && alreadyUnpacked(stored, r)) return true;
    std::unique_ptr<uint8_t[]>& into = shown ? r.unpacked[page == 7] : r.scratch;
    if (!into) into.reset(new uint8_t[kPageBytes]);  // not cleared: used only when filled
    // The stream is read in place with the rest of the file after it, so that libdeflate takes
    // its fast way up to the stream's end (it keeps the last few bytes it is given for a slower
    // one); a stream that ends past its chunk is damaged.
    const ByteSpan onward(stored.data(), r.fileEnd);
    size_t taken = 0;
    size_t made = 0;
    if (libdeflate_zlib_decompress_ex(r.inflater.get(), onward.data(), onward.size(), into.get(),
                                      kPageBytes, &taken, &made) != LIBDEFLATE_SUCCESS ||
        taken > stored.size() || made != kPageBytes) {
        return false;
    }
    r.unpackedStreams.push_back(stored);
    if (shown) (page == 5 ? r.memory.bank5 : r.memory.bank7) = into.get();
    return true;
}

// One chunk by its rule; false where libspectrum's answer is not known here.
bool chunk(const ChunkRule& rule, ByteSpan data, Reading& r) {
    switch (rule.rule) {
        case Rule::ramPage:
            return ramPage(data, r);
        case Rule::registers:
            if (data.size() != rule.size) return false;
            r.memory.border = data[0] & 7;
            r.memory.memoryPort = data[1];
            return true;
        case Rule::timex:
            if (data.size() != rule.size) return false;
            r.memory.timexMode = data[1];  // the machine's table decides whether it counts
            return true;
        case Rule::exactly:
            return data.size() == rule.size;
        case Rule::atLeast:
            return data.size() >= rule.size;
        case Rule::keyboard:
            return data.size() == (r.version >= kVersion11 ? 5u : 4u);
        case Rule::passed:
            return true;
        case Rule::libspectrum:
            return false;
    }
    return false;
}

// The whole file's chunks read; false where libspectrum's answer is not known here.
bool read(ByteSpan whole, Reading& r) {
    const uint8_t machineByte = whole[6];
    if (machineByte >= std::size(kMachines)) return false;
    const Machine machine = kMachines[machineByte];
    r.fileEnd = whole.data() + whole.size();
    r.version = uint16_t(whole[4] << 8 | whole[5]);
    r.memory.memoryPort = 0x07;  // libspectrum's own, where no SPCR chunk sets it
    r.memory.banked = machine.banked;
    uint64_t at = kHeaderBytes;
    while (at < whole.size()) {
        const std::optional<ByteSpan> header = within(whole, at, kChunkHeaderBytes);
        if (!header) return false;
        const uint32_t size = le32(*header, 4);
        const std::optional<ByteSpan> data = within(whole, at + kChunkHeaderBytes, size);
        if (!data) return false;
        const ChunkRule rule = ruleOf(*header);
        if (rule.rule == Rule::ramPage && size < kRampHeaderBytes) return false;
        if (!chunk(rule, *data, r)) return false;
        at += kChunkHeaderBytes + uint64_t(size);
    }
    r.memory.timexMode = machine.timexVideo ? r.memory.timexMode & 7 : 0;
    if (!machine.banked) r.memory.bank7 = nullptr;
    return true;
}

}  // namespace

std::optional<Opened> szxScreens(ByteSpan whole, std::vector<ContainedFile>& files) {
    if (whole.size() < kHeaderBytes || !startsWith(whole, kSzxSignature)) return std::nullopt;
    Reading r;
    try {
        r.inflater.reset(libdeflate_alloc_decompressor());
        if (!r.inflater || !read(whole, r)) return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;  // libspectrum's way then says what memory it lacks
    }
    yieldSnapshotScreens(r.memory, files);
    return Opened::files;
}

#else

std::optional<Opened> szxScreens(ByteSpan, std::vector<ContainedFile>&) {
    return std::nullopt;  // no libdeflate in this build: libspectrum reads every SZX file
}

#endif

}  // namespace zx
