// SPDX-License-Identifier: GPL-2.0-or-later
// Container files made in code, from the formats' descriptions: tapes (TAP, TZX), snapshots
// (SNA, Z80, SZX; 48K and 128K, the shadow screen shown or not), TR-DOS disks (TRD, SCL), +3DOS
// files, +3 disks (DSK), Microdrive cartridges (MDR), Next programs (NEX), SLT files, RZX
// recordings, gzip files (stored blocks) and zip archives (stored). The fuzzer starts from them (containerSeeds), the tests
// open them, and tests/fixtures/containers/make.sh writes the committed fixtures with them before
// Fuse's utilities convert those to the other formats.
//
// Layouts written here:
//   TAP block      length (2), flag, data, checksum (XOR of flag and data)
//   tape header    flag 0x00, type (3: bytes), name (10), data length (2), start (2), param (2)
//   TZX            "ZXTape!" 0x1A, version 1.20, then blocks: 0x10 standard speed (pause (2),
//                  length (2), the TAP block's bytes), 0x24 loop start (count (2)), 0x25 loop
//                  end, 0x23 jump (relative offset (2)), 0x30 text (length (1), text)
//   SNA 48K        27-byte header (I, HL', DE', BC', AF', HL, DE, BC, IY, IX, IFF2, R, AF, SP,
//                  IM, border), the 48K from 0x4000; PC on the stack
//   SNA 128K       the same 27 + 48K (banks 5, 2 and the paged one), PC (2), port 0x7FFD (1),
//                  TR-DOS paged (1), the other banks in ascending order
//   Z80 version 3  30-byte header (PC 0), 54 more (PC, hardware mode, port 0x7FFD …), then pages
//                  of 0xFFFF (stored whole), page number (48K: 8 4 5; 128K: bank + 3), 16384 bytes
//   SZX            "ZXST", 1.4, machine (1 48K, 2 128K), flags; chunks: id (4), size (4), data:
//                  "Z80R" (37 bytes), "SPCR" (border, port 0x7FFD, port 0x1FFD, port 0xFE, 4 more),
//                  "RAMP" (flags (2) 0: stored, page, 16384 bytes)
//   TRD            catalogue (track 0, sectors 0-7), disk-info sector (sector 8), files from
//                  track 1; the image stops after the last file
//   SCL            "SINCLAIR", count, 14-byte entries, the files' sectors, the 4-byte sum
//   +3DOS          the 128-byte header ("PLUS3DOS" 0x1A 1 0, length, BASIC header, checksum)
//   gzip           1F 8B 08, flags (8: a name follows), time, 0, 3, [name 0], stored deflate
//                  blocks, CRC-32, length
//   zip            a local header ("PK" 03 04, version 20, flags 0, method 8 or 0, time, date,
//                  CRC-32, sizes, name length, extra length 0), the name, raw deflate or the
//                  bytes; then the central directory entries and the end record
//   DSK            the disk information block, then each track's information block (sector
//                  list C, H, R, N, ST1, ST2, length) and its sectors; a +3 disk: 9 sectors of
//                  512 bytes numbered 1-9 (stored skewed), track 0 reserved (its sector 1 the
//                  disk's format record), 1K blocks, directory blocks 0 and 1 (32-byte CP/M
//                  entries: user, name, type, EX, S1, S2, RC, 16 block numbers)
//   MDR            sectors of 543 bytes: header (flag 1, number, 2, cartridge name, sum), record
//                  descriptor (flag: bit 1 last, number, length, file name, sum), 512 data bytes
//                  and their sum (sums modulo 255); then the write-protect byte
//   NEX            "Next" "V1.2", RAM, banks, screen flags, border, SP, PC (512 bytes); the
//                  palette, then Layer 2, ULA, LoRes, hi-res and hi-colour screens as flagged
//   SLT            a Z80 file of packed pages, 00 00 00 "SLT", the table (type, level, length),
//                  the loading screen (packed ED ED n b) and a level
//   RZX            "RZX!" 0.13, flags; blocks id, length: creator (0x10), snapshot (0x30: flags
//                  (bit 1 zlib), extension, length, data), input (0x80: frames of IN bytes)
//
// Bombs (bombSeeds): small files that unpack huge, made by zlib and libbz2 (in builds with
// libspectrum, which alone read them), and tapes of tiny blocks: a TAP of 4-byte blocks (length
// 2, flag 0xFF, checksum 0xFF) and a TZX of one-byte blocks (0x22, group end).
#pragma once

#if ZXCONV_HAVE_LIBSPECTRUM
#include <bzlib.h>
#include <zlib.h>
#endif

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/art.h"

namespace zx::containerseeds {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}
inline Bytes operator+(Bytes a, const Bytes& b) {
    append(a, b);
    return a;
}

inline void appendText(Bytes& b, std::string_view text) {
    b.insert(b.end(), text.begin(), text.end());
}
// `text` padded with spaces (or cut) to `size` bytes.
inline void appendPadded(Bytes& b, std::string_view text, size_t size) {
    for (size_t i = 0; i < size; ++i) b.push_back(i < text.size() ? uint8_t(text[i]) : ' ');
}

inline Bytes screenBytes(const art::Screen& screen) {
    return Bytes(screen.begin(), screen.end());
}

// Tapes

// One TAP block: its length, the flag, the data and the checksum.
inline Bytes tapBlock(uint8_t flag, const Bytes& data, bool goodChecksum = true) {
    Bytes b;
    put16(b, uint32_t(data.size() + 2));
    b.push_back(flag);
    uint8_t sum = flag;
    for (uint8_t v : data) sum ^= v;
    append(b, data);
    b.push_back(goodChecksum ? sum : uint8_t(sum ^ 0x55));
    return b;
}

// A ROM-loader header block for `length` bytes at `start` (type 3: bytes).
inline Bytes tapHeader(std::string_view name, uint16_t length, uint16_t start, uint8_t type = 3) {
    Bytes h{type};
    appendPadded(h, name, 10);
    put16(h, length);
    put16(h, start);
    put16(h, 32768);
    return tapBlock(0x00, h);
}

// A header and its data block, as SAVE "name" CODE start,length writes them.
inline Bytes tapCode(std::string_view name, uint16_t start, const Bytes& data) {
    Bytes b = tapHeader(name, uint16_t(data.size()), start);
    append(b, tapBlock(0xFF, data));
    return b;
}

// A TZX file of the TAP blocks in `tap` (each a standard-speed block), with `before` and `after`
// (whole TZX blocks) around them.
inline constexpr uint8_t kTzxHeader[] = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
inline Bytes tzxOf(const Bytes& tap, const Bytes& before = {}, const Bytes& after = {}) {
    Bytes b(std::begin(kTzxHeader), std::end(kTzxHeader));
    append(b, before);
    for (size_t at = 0; at + 2 <= tap.size();) {
        const size_t size = size_t(tap[at] | tap[at + 1] << 8);
        b.push_back(0x10);
        put16(b, 1000);
        b.insert(b.end(), tap.begin() + long(at),
                 tap.begin() + long(std::min(tap.size(), at + 2 + size)));
        at += 2 + size;
    }
    append(b, after);
    return b;
}

// A PZX file of the TAP blocks in `tap`: the "PZXT" header block (version 1.0), then per block a
// "DATA" block: bit count (bit 31: the first pulse's level), tail pulse (2), pulse counts of a 0
// and a 1 bit, their pulse lengths (2 each; the ROM's 855 and 1710), the bytes.
inline Bytes pzxOf(const Bytes& tap) {
    Bytes b;
    appendText(b, "PZXT");
    put32(b, 2);
    b.push_back(1);
    b.push_back(0);
    for (size_t at = 0; at + 2 <= tap.size();) {
        const size_t size = std::min(size_t(tap[at] | tap[at + 1] << 8), tap.size() - at - 2);
        appendText(b, "DATA");
        put32(b, uint32_t(8 + 2 * 4 + size));
        put32(b, uint32_t(0x80000000u | (size * 8)));
        put16(b, 945);
        b.push_back(2);
        b.push_back(2);
        for (uint32_t pulse : {855, 855, 1710, 1710}) put16(b, pulse);
        b.insert(b.end(), tap.begin() + long(at + 2), tap.begin() + long(at + 2 + size));
        at += 2 + size;
    }
    return b;
}

// TZX data blocks of `data` as recorded (with or without a flag and a checksum): 0x11 turbo
// speed (pilot, sync, bit pulses, pilot count, used bits 8, pause, 3-byte length, the bytes) and
// 0x14 pure data (bit pulses, used bits 8, pause, 3-byte length, the bytes).
inline void put24(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    b.push_back(uint8_t(v >> 16));
}
inline Bytes tzxTurbo(const Bytes& data) {
    Bytes b{0x11};
    for (uint32_t pulse : {2168, 667, 735, 855, 1710, 3223}) put16(b, pulse);
    b.push_back(8);
    put16(b, 1000);
    put24(b, uint32_t(data.size()));
    append(b, data);
    return b;
}
inline Bytes tzxPureData(const Bytes& data) {
    Bytes b{0x14};
    for (uint32_t pulse : {855, 1710}) put16(b, pulse);
    b.push_back(8);
    put16(b, 1000);
    put24(b, uint32_t(data.size()));
    append(b, data);
    return b;
}
// A TZX file of whole TZX blocks.
inline Bytes tzxFile(const Bytes& blocks) {
    Bytes b(std::begin(kTzxHeader), std::end(kTzxHeader));
    append(b, blocks);
    return b;
}
// A TAP block's flag, data and checksum without its length: what a TZX block records.
inline Bytes flagged(uint8_t flag, const Bytes& data) {
    const Bytes block = tapBlock(flag, data);
    return Bytes(block.begin() + 2, block.end());
}

inline Bytes tzxText(std::string_view text) {
    Bytes b{0x30, uint8_t(text.size())};
    appendText(b, text);
    return b;
}
inline Bytes tzxLoopStart(uint16_t count) {
    Bytes b{0x24};
    put16(b, count);
    return b;
}
inline Bytes tzxLoopEnd() {
    return Bytes{0x25};
}
inline Bytes tzxJump(int16_t offset) {
    Bytes b{0x23};
    put16(b, uint16_t(offset));
    return b;
}

// Snapshots

inline constexpr size_t kPage = 16384;
using Banks = std::array<Bytes, 8>;

// Eight banks of zeroes with screens in banks 5 and 7.
inline Banks banksWith(const Bytes& normal, const Bytes& shadow) {
    Banks banks;
    for (Bytes& bank : banks) bank.assign(kPage, 0);
    std::copy(normal.begin(), normal.end(), banks[5].begin());
    std::copy(shadow.begin(), shadow.end(), banks[7].begin());
    return banks;
}

inline Bytes snaHeader() {
    Bytes h(27, 0);
    h[19] = 0x04;  // IFF2
    h[23] = 0x00;  // SP 0xFF00 (little-endian at 23)
    h[24] = 0xFF;
    h[25] = 1;  // IM 1
    h[26] = 7;  // border
    return h;
}

// A 48K SNA of the 48K from 0x4000 (page 5, then 2, then 0 of `banks`); PC 0x8000 on the stack.
inline Bytes sna48(const Banks& banks) {
    Bytes b = snaHeader();
    append(b, banks[5]);
    append(b, banks[2]);
    Bytes top = banks[0];
    top[0xFF00 - 0xC000] = 0x00;  // PC 0x8000 where SP points
    top[0xFF01 - 0xC000] = 0x80;
    append(b, top);
    return b;
}

// A 128K SNA with `port` the last write to 0x7FFD (bits 0-2 the bank at 0xC000, bit 3 the
// shadow screen).
inline Bytes sna128(const Banks& banks, uint8_t port) {
    const int paged = port & 7;
    Bytes b = snaHeader();
    b[23] = 0x00;  // SP 0x8000: the stack is not read for a 128K SNA
    b[24] = 0x80;
    append(b, banks[5]);
    append(b, banks[2]);
    append(b, banks[size_t(paged)]);
    put16(b, 0x8000);
    b.push_back(port);
    b.push_back(0);
    for (int bank = 0; bank < 8; ++bank) {
        if (bank != 5 && bank != 2 && bank != paged) append(b, banks[size_t(bank)]);
    }
    return b;
}

// A version 3 Z80 file: 48K (pages 8, 4, 5: 0x4000, 0x8000, 0xC000) or 128K (banks 0-7).
inline Bytes z80(const Banks& banks, bool is128, uint8_t port) {
    Bytes b(30, 0);
    b[10] = 0x3F;       // I
    b[12] = 7 << 1;     // border 7, stored whole
    b[27] = b[28] = 1;  // IFF1, IFF2
    b[29] = 1;          // IM 1
    b[8] = 0x00;        // SP 0xFF00
    b[9] = 0xFF;
    put16(b, 54);
    Bytes extra(54, 0);
    extra[0] = 0x00;  // PC 0x8000
    extra[1] = 0x80;
    extra[2] = is128 ? 4 : 0;
    extra[3] = is128 ? port : 0;
    append(b, extra);
    const auto page = [&](uint8_t number, const Bytes& data) {
        put16(b, 0xFFFF);
        b.push_back(number);
        append(b, data);
    };
    if (is128) {
        for (int bank = 0; bank < 8; ++bank) page(uint8_t(bank + 3), banks[size_t(bank)]);
    } else {
        page(8, banks[5]);
        page(4, banks[2]);
        page(5, banks[0]);
    }
    return b;
}

inline void szxChunk(Bytes& b, std::string_view id, const Bytes& data) {
    appendText(b, id);
    put32(b, uint32_t(data.size()));
    append(b, data);
}

// An SZX file of machine 1 (48K) or 2 (128K), pages stored whole; or of a Timex TC2048 (machine
// 8, the 48K pages) whose last write to port 0xFF was `timexPort` (an "SCLD" chunk: port 0xF4,
// port 0xFF).
inline Bytes szx(const Banks& banks, bool is128, uint8_t port, int timexPort = -1) {
    Bytes b;
    appendText(b, "ZXST");
    b.push_back(1);
    b.push_back(4);
    b.push_back(timexPort >= 0 ? 8 : is128 ? 2 : 1);
    b.push_back(0);
    Bytes registers(37, 0);
    registers[20] = 0x00;  // SP 0xFF00
    registers[21] = 0xFF;
    registers[22] = 0x00;  // PC 0x8000
    registers[23] = 0x80;
    registers[26] = registers[27] = 1;  // IFF1, IFF2
    registers[28] = 1;                  // IM 1
    szxChunk(b, "Z80R", registers);
    szxChunk(b, "SPCR", Bytes{7, uint8_t(is128 ? port : 0), 0, 0, 0, 0, 0, 0});
    if (timexPort >= 0) szxChunk(b, "SCLD", Bytes{0, uint8_t(timexPort)});
    for (int bank = 0; bank < 8; ++bank) {
        if (!is128 && bank != 5 && bank != 2 && bank != 0) continue;
        Bytes ramp{0, 0, uint8_t(bank)};
        append(ramp, banks[size_t(bank)]);
        szxChunk(b, "RAMP", ramp);
    }
    return b;
}

// TR-DOS disks

struct TrdosFile {
    std::string name;       // up to 8 letters
    std::string extension;  // 1 letter, or 3 (the start address bytes are the other two)
    Bytes data;
    uint16_t start = 0x4000;
    bool deleted = false;
};

// The first 14 bytes of the file's catalogue entry.
inline Bytes trdosEntry(const TrdosFile& f) {
    Bytes e;
    appendPadded(e, f.name, 8);
    if (f.deleted) e[0] = 0x01;
    e.push_back(uint8_t(f.extension.empty() ? 'C' : f.extension[0]));
    if (f.extension.size() == 3) {
        e.push_back(uint8_t(f.extension[1]));
        e.push_back(uint8_t(f.extension[2]));
    } else {
        put16(e, f.start);
    }
    put16(e, uint32_t(f.data.size()));
    e.push_back(uint8_t((f.data.size() + 255) / 256));
    return e;
}

inline Bytes sectorsOf(const Bytes& data) {
    Bytes s = data;
    s.resize((data.size() + 255) / 256 * 256, 0);
    return s;
}

// A TRD image of the files, from track 1 on, cut after the last file.
inline Bytes trd(const std::vector<TrdosFile>& files, std::string_view label = "SEEDS") {
    Bytes image(16 * 256, 0);
    size_t sector = 16;  // track 1, sector 0
    for (size_t i = 0; i < files.size(); ++i) {
        Bytes entry = trdosEntry(files[i]);
        entry.push_back(uint8_t(sector % 16));
        entry.push_back(uint8_t(sector / 16));
        std::copy(entry.begin(), entry.end(), image.begin() + long(i * 16));
        const Bytes data = sectorsOf(files[i].data);
        image.resize(sector * 256);
        append(image, data);
        sector += data.size() / 256;
    }
    uint8_t* info = image.data() + 8 * 256;
    info[0xE1] = uint8_t(sector % 16);
    info[0xE2] = uint8_t(sector / 16);
    info[0xE3] = 0x16;
    info[0xE4] = uint8_t(files.size());
    const uint32_t free = 2544 - uint32_t(sector - 16);
    info[0xE5] = uint8_t(free);
    info[0xE6] = uint8_t(free >> 8);
    info[0xE7] = 0x10;
    int deleted = 0;
    for (const TrdosFile& f : files) deleted += f.deleted;
    info[0xF4] = uint8_t(deleted);
    for (size_t i = 0; i < 8; ++i) info[0xF5 + i] = i < label.size() ? uint8_t(label[i]) : ' ';
    return image;
}

inline Bytes scl(const std::vector<TrdosFile>& files, bool withChecksum = true) {
    Bytes b;
    appendText(b, "SINCLAIR");
    b.push_back(uint8_t(files.size()));
    for (const TrdosFile& f : files) append(b, trdosEntry(f));
    for (const TrdosFile& f : files) append(b, sectorsOf(f.data));
    if (withChecksum) {
        uint32_t sum = 0;
        for (uint8_t v : b) sum += v;
        put32(b, sum);
    }
    return b;
}

// +3DOS

// A +3DOS file of `data` saved as CODE at `start` (BASIC header type 3).
inline Bytes plus3dos(const Bytes& data, uint16_t start = 16384) {
    Bytes h;
    appendText(h, "PLUS3DOS\x1A");
    h.push_back(1);
    h.push_back(0);
    put32(h, uint32_t(128 + data.size()));
    h.push_back(3);
    put16(h, uint32_t(data.size()));
    put16(h, start);
    put16(h, 32768);
    h.resize(127, 0);
    uint32_t sum = 0;
    for (uint8_t v : h) sum += v;
    h.push_back(uint8_t(sum));
    append(h, data);
    return h;
}

// gzip

inline uint32_t crc32(const Bytes& data) {
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t v : data) {
        crc ^= v;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A gzip file of `data` in stored deflate blocks, with the inner file's name when given.
inline Bytes gzip(const Bytes& data, std::string_view name = {}) {
    Bytes b{0x1F, 0x8B, 8, uint8_t(name.empty() ? 0 : 8), 0, 0, 0, 0, 0, 3};
    if (!name.empty()) {
        appendText(b, name);
        b.push_back(0);
    }
    size_t at = 0;
    do {
        const size_t size = std::min<size_t>(65535, data.size() - at);
        b.push_back(at + size == data.size() ? 1 : 0);
        put16(b, uint32_t(size));
        put16(b, uint32_t(~size & 0xFFFF));
        b.insert(b.end(), data.begin() + long(at), data.begin() + long(at + size));
        at += size;
    } while (at < data.size());
    put32(b, crc32(data));
    put32(b, uint32_t(data.size()));
    return b;
}

// +3 disks (DSK)

struct Plus3File {
    std::string name;  // up to 8 letters
    std::string type;  // up to 3
    Bytes data;
    bool plus3dosHeader = true;  // saved by +3 BASIC (a CODE file at 16384), or a bare CP/M file
    bool erased = false;         // its entries marked unused (0xE5)
};

inline constexpr size_t kPlus3SectorBytes = 512;
inline constexpr size_t kPlus3Sectors = 9;
// The order the sectors of a track are stored in, as +3 formatters skew them.
inline constexpr uint8_t kPlus3Skew[kPlus3Sectors] = {1, 6, 2, 7, 3, 8, 4, 9, 5};

// The data area of a +3 disk (from track 1 on, in blocks of `blockBytes`, blocks 0 and 1 the
// directory) of `sides` sides of 40 tracks, holding the files, each in directory entries of 16
// one-byte block numbers: an entry of 1K blocks holds one 16K extent, one of 2K blocks two.
inline Bytes plus3DataArea(const std::vector<Plus3File>& files, size_t blockBytes = 1024,
                           int sides = 1) {
    const size_t blocks = (40 * size_t(sides) - 1) * kPlus3Sectors * kPlus3SectorBytes / blockBytes;
    Bytes area(blocks * blockBytes, 0xE5);
    const size_t entryBytes = 16 * blockBytes;
    const size_t extentsPerEntry = entryBytes / 16384;
    const size_t recordsPerEntry = entryBytes / 128;
    size_t block = 2;
    size_t entry = 0;
    for (const Plus3File& f : files) {
        const Bytes content = f.plus3dosHeader ? plus3dos(f.data) : f.data;
        const size_t records = (content.size() + 127) / 128;
        for (size_t n = 0; n * recordsPerEntry < std::max<size_t>(records, 1); ++n) {
            uint8_t* e = area.data() + entry++ * 32;
            e[0] = f.erased ? 0xE5 : 0;
            for (size_t i = 0; i < 8; ++i) e[1 + i] = i < f.name.size() ? uint8_t(f.name[i]) : ' ';
            for (size_t i = 0; i < 3; ++i) e[9 + i] = i < f.type.size() ? uint8_t(f.type[i]) : ' ';
            const size_t here = std::min(recordsPerEntry, records - n * recordsPerEntry);
            const size_t last = here == 0 ? 0 : (here - 1) / 128;  // the entry's last extent
            const size_t extent = n * extentsPerEntry + last;
            e[12] = uint8_t(extent & 31);
            e[13] = 0;
            e[14] = uint8_t(extent >> 5);
            e[15] = uint8_t(here - last * 128);
            std::fill(e + 16, e + 32, 0);
            for (size_t b = 0; b < (here * 128 + blockBytes - 1) / blockBytes; ++b) {
                e[16 + b] = uint8_t(block);
                const size_t from = n * entryBytes + b * blockBytes;
                const size_t size = std::min(blockBytes, content.size() - from);
                std::copy_n(content.begin() + long(from), size,
                            area.begin() + long(block * blockBytes));
                ++block;
            }
        }
    }
    return area;
}

// A DSK image of a +3 disk whose data area is `area` (40 tracks a side, 9 sectors of 512 bytes
// numbered 1 to 9, skewed; track 0 reserved, its first sector the disk's format record when
// `formatRecord`); only the tracks up to the last used one are kept (the image's track count
// is theirs). Plain (every track the same size) or extended (each track's size in the table).
// With `firstSector` 0xC1 or 0x41 it is a CPC data disk (no reserved track) or system disk (two),
// its sectors numbered from there. Two sides are taken side by side (logical track t is cylinder
// t / 2, side t % 2), as the format record of a double-sided disk (format 3) says, with blocks of
// `blockBytes`.
inline Bytes plus3DskOf(const Bytes& area, bool extended, bool formatRecord = true,
                        uint8_t firstSector = 1, int sides = 1, size_t blockBytes = 1024) {
    const size_t reserved = firstSector == 0xC1 ? 0 : firstSector == 0x41 ? 2 : 1;
    size_t used = area.size();
    while (used > 0 && area[used - 1] == 0xE5) --used;
    size_t tracks = reserved + (used + kPlus3Sectors * kPlus3SectorBytes - 1) /
                                   (kPlus3Sectors * kPlus3SectorBytes);
    tracks = (tracks + size_t(sides) - 1) / size_t(sides) * size_t(sides);
    const size_t trackBytes = 256 + kPlus3Sectors * kPlus3SectorBytes;
    const std::string_view signature = extended ? "EXTENDED CPC DSK File\r\nDisk-Info\r\n"
                                                : "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
    Bytes b(signature.begin(), signature.end());
    appendPadded(b, "zxconv seeds", 14);
    b.push_back(uint8_t(tracks / size_t(sides)));
    b.push_back(uint8_t(sides));
    put16(b, extended ? 0 : uint32_t(trackBytes));
    for (size_t t = 0; t < tracks && extended; ++t) b.push_back(uint8_t(trackBytes / 256));
    b.resize(256, 0);
    uint8_t blockShift = 0;
    while ((size_t{128} << blockShift) < blockBytes) ++blockShift;
    for (size_t t = 0; t < tracks; ++t) {
        const uint8_t cylinder = uint8_t(t / size_t(sides));
        const uint8_t side = uint8_t(t % size_t(sides));
        Bytes info(256, 0);
        const std::string_view trackInfo = "Track-Info\r\n";
        std::copy(trackInfo.begin(), trackInfo.end(), info.begin());
        const uint8_t fields[] = {cylinder, side, 0, 0, 2, uint8_t(kPlus3Sectors), 0x2A, 0xE5};
        std::copy(std::begin(fields), std::end(fields), info.begin() + 0x10);
        Bytes data;
        for (size_t k = 0; k < kPlus3Sectors; ++k) {
            const uint8_t id = uint8_t(firstSector - 1 + kPlus3Skew[k]);
            const uint8_t entry[] = {cylinder, side, id, 2, 0, 0,
                                     uint8_t(extended ? kPlus3SectorBytes & 0xFF : 0),
                                     uint8_t(extended ? kPlus3SectorBytes >> 8 : 0)};
            std::copy(std::begin(entry), std::end(entry), info.begin() + long(0x18 + 8 * k));
            Bytes sector(kPlus3SectorBytes, 0xE5);
            const size_t at =
                ((t - reserved) * kPlus3Sectors + (id - firstSector)) * kPlus3SectorBytes;
            if (t == 0 && id == 1 && formatRecord) {
                const uint8_t record[16] = {uint8_t(sides == 2 ? 3 : 0), uint8_t(sides == 2 ? 1 : 0),
                                          40, 9, 2, 1, blockShift, 2, 0x2A, 0x52};
                std::copy(std::begin(record), std::end(record), sector.begin());
            } else if (t >= reserved && at < area.size()) {
                std::copy_n(area.begin() + long(at), kPlus3SectorBytes, sector.begin());
            }
            append(data, sector);
        }
        append(b, info);
        append(b, data);
    }
    return b;
}

inline Bytes plus3Dsk(const std::vector<Plus3File>& files, bool extended,
                      bool formatRecord = true) {
    return plus3DskOf(plus3DataArea(files), extended, formatRecord);
}

// Microdrive cartridges (MDR)

struct MicrodriveFile {
    std::string name;  // up to 10 letters
    Bytes data;
    uint16_t start = 16384;
};

inline uint8_t microdriveSum(const uint8_t* bytes, size_t count) {
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i) sum = (sum + bytes[i]) % 255;
    return uint8_t(sum);
}

// A cartridge of `sectors` sectors (numbered down from it, as a formatted cartridge runs) holding
// the files, SAVEd as CODE (the 9-byte header first), their records in the sectors in order; the
// rest unused; then the write-protect byte.
inline Bytes mdr(const std::vector<MicrodriveFile>& files, size_t sectors) {
    struct Rec {
        std::string name;
        uint8_t number;
        bool last;
        Bytes data;
    };
    std::vector<Rec> records;
    for (const MicrodriveFile& f : files) {
        Bytes content{3};
        put16(content, uint32_t(f.data.size()));
        put16(content, f.start);
        put16(content, 0xFFFF);
        put16(content, 0xFFFF);
        append(content, f.data);
        for (size_t at = 0, n = 0; at < content.size(); at += 512, ++n) {
            const size_t size = std::min<size_t>(512, content.size() - at);
            records.push_back({f.name, uint8_t(n), at + size == content.size(),
                               Bytes(content.begin() + long(at), content.begin() + long(at + size))});
        }
    }
    Bytes b;
    for (size_t i = 0; i < sectors; ++i) {
        Bytes header{1, uint8_t(sectors - i), 0, 0};
        appendPadded(header, "SEEDS", 10);
        header.push_back(microdriveSum(header.data(), header.size()));
        Bytes descriptor;
        Bytes data(512, 0);
        if (i < records.size()) {
            const Rec& r = records[i];
            descriptor = {uint8_t(r.last ? 2 : 0), r.number};
            put16(descriptor, uint32_t(r.data.size()));
            appendPadded(descriptor, r.name, 10);
            std::copy(r.data.begin(), r.data.end(), data.begin());
        } else {
            descriptor = {0, 0, 0, 0};
            appendPadded(descriptor, "", 10);
        }
        descriptor.push_back(microdriveSum(descriptor.data(), descriptor.size()));
        data.push_back(microdriveSum(data.data(), 512));
        append(b, header);
        append(b, descriptor);
        append(b, data);
    }
    b.push_back(0);
    return b;
}

// Next programs (NEX)

// The NEX loading-screen flags.
enum NexScreen : uint8_t {
    kNexLayer2 = 1,
    kNexUla = 2,
    kNexLoRes = 4,
    kNexHiRes = 8,
    kNexHiColour = 16,
    kNexNoPalette = 128,
};

// A NEX file (V1.2, no banks) holding the screens `flags` names: the palette (entry i = i),
// Layer 2 and LoRes pixels of a pattern, `ula` as the ULA screen, and Timex screens whose two
// halves are the bitmaps of `ula` and `other`.
inline Bytes nex(uint8_t flags, const Bytes& ula, const Bytes& other) {
    Bytes b;
    appendText(b, "NextV1.2");
    b.insert(b.end(), {0, 0, flags, 7});
    put16(b, 0xFF00);
    put16(b, 0);
    b.resize(512, 0);
    if ((flags & (kNexLayer2 | kNexLoRes)) && !(flags & kNexNoPalette)) {
        for (size_t i = 0; i < 256; ++i) put16(b, uint32_t(i));
    }
    const auto pattern = [](size_t size, uint8_t seed) {
        Bytes p(size);
        for (size_t i = 0; i < size; ++i) p[i] = uint8_t(i * seed + (i >> 9));
        return p;
    };
    const Bytes halves = Bytes(ula.begin(), ula.begin() + 6144) +
                         Bytes(other.begin(), other.begin() + 6144);
    if (flags & kNexLayer2) append(b, pattern(49152, 3));
    if (flags & kNexUla) append(b, ula);
    if (flags & kNexLoRes) append(b, pattern(12288, 5));
    if (flags & kNexHiRes) append(b, halves);
    if (flags & kNexHiColour) append(b, halves);
    return b;
}

// SLT files

// `data` packed as a Z80 page: runs of five or more (or of two 0xED) as ED ED n b; the byte after
// a single 0xED never starts a run.
inline Bytes z80Packed(const Bytes& data) {
    Bytes out;
    for (size_t i = 0; i < data.size();) {
        size_t run = 1;
        while (i + run < data.size() && data[i + run] == data[i] && run < 255) ++run;
        if (run >= 5 || (data[i] == 0xED && run >= 2)) {
            out.insert(out.end(), {0xED, 0xED, uint8_t(run), data[i]});
            i += run;
        } else if (data[i] == 0xED && i + 1 < data.size()) {
            out.insert(out.end(), {0xED, data[i + 1]});
            i += 2;
        } else {
            out.push_back(data[i++]);
        }
    }
    return out;
}

// A version 3 Z80 file (z80 above) with its pages packed.
inline Bytes z80WithPackedPages(const Banks& banks, bool is128, uint8_t port) {
    const Bytes whole = z80(banks, is128, port);
    Bytes b(whole.begin(), whole.begin() + 32 + 54);
    for (size_t at = b.size(); at + 3 <= whole.size(); at += 3 + kPage) {
        const Bytes packed = z80Packed(Bytes(whole.begin() + long(at + 3),
                                             whole.begin() + long(at + 3 + kPage)));
        put16(b, uint32_t(packed.size()));
        b.push_back(whole[at + 2]);
        append(b, packed);
    }
    return b;
}

// An SLT file: a 48K snapshot of `banks`, then the table (the loading screen, packed when
// `packScreen`, then one level of `level`) and the data.
inline Bytes slt(const Banks& banks, const Bytes& screen, bool packScreen, const Bytes& level) {
    Bytes b = z80WithPackedPages(banks, false, 0);
    b.insert(b.end(), {0, 0, 0, 'S', 'L', 'T'});
    const Bytes shown = packScreen ? z80Packed(screen) : screen;
    const Bytes packedLevel = z80Packed(level);
    put16(b, 3);
    put16(b, 0);
    put32(b, uint32_t(shown.size()));
    put16(b, 1);
    put16(b, 1);
    put32(b, uint32_t(packedLevel.size()));
    put16(b, 0);
    put16(b, 0);
    put32(b, 0);
    append(b, shown);
    append(b, packedLevel);
    return b;
}

// RZX recordings

inline uint32_t adler32(const Bytes& data) {
    uint32_t a = 1, s = 0;
    for (uint8_t v : data) {
        a = (a + v) % 65521;
        s = (s + a) % 65521;
    }
    return s << 16 | a;
}

// A zlib stream of `data` in stored deflate blocks.
inline Bytes zlibStored(const Bytes& data) {
    Bytes b{0x78, 0x01};
    size_t at = 0;
    do {
        const size_t size = std::min<size_t>(65535, data.size() - at);
        b.push_back(at + size == data.size() ? 1 : 0);
        put16(b, uint32_t(size));
        put16(b, uint32_t(~size & 0xFFFF));
        b.insert(b.end(), data.begin() + long(at), data.begin() + long(at + size));
        at += size;
    } while (at < data.size());
    const uint32_t sum = adler32(data);
    b.insert(b.end(), {uint8_t(sum >> 24), uint8_t(sum >> 16), uint8_t(sum >> 8), uint8_t(sum)});
    return b;
}

struct RzxSnapshot {
    std::string extension;  // "z80", "szx" …
    Bytes data;
    bool packed = true;  // as a zlib stream (of stored blocks)
};

inline void rzxBlock(Bytes& b, uint8_t id, const Bytes& data) {
    b.push_back(id);
    put32(b, uint32_t(5 + data.size()));
    append(b, data);
}

inline Bytes rzxInput(uint32_t frames) {
    Bytes input;
    put32(input, frames);
    input.push_back(0);
    put32(input, 0);
    put32(input, 0);
    for (uint32_t f = 0; f < frames; ++f) {
        put16(input, 1000);
        put16(input, 1);
        input.push_back(0xFF);
    }
    return input;
}

// An RZX file (version 0.13): a creator block, then each snapshot followed by an input block of
// `frames` frames of one IN byte (one input block alone when there is no snapshot).
inline Bytes rzx(const std::vector<RzxSnapshot>& snapshots, uint32_t frames = 50) {
    Bytes b;
    appendText(b, "RZX!");
    b.insert(b.end(), {0, 13});
    put32(b, 0);
    Bytes creator;
    appendPadded(creator, "zxconv seeds", 20);
    put16(creator, 1);
    put16(creator, 0);
    rzxBlock(b, 0x10, creator);
    for (const RzxSnapshot& s : snapshots) {
        Bytes block;
        put32(block, s.packed ? 2 : 0);
        for (size_t i = 0; i < 4; ++i) {
            block.push_back(i < s.extension.size() ? uint8_t(s.extension[i]) : 0);
        }
        put32(block, uint32_t(s.data.size()));
        append(block, s.packed ? zlibStored(s.data) : s.data);
        rzxBlock(b, 0x30, block);
        rzxBlock(b, 0x80, rzxInput(frames));
    }
    if (snapshots.empty()) rzxBlock(b, 0x80, rzxInput(frames));
    return b;
}

// zip archives

struct ZipMember {
    std::string name;
    Bytes data;
};

// A zip of the members, stored (method 0), with its central directory and end record.
inline Bytes zipStored(const std::vector<ZipMember>& members) {
    Bytes b, directory;
    for (const ZipMember& m : members) {
        const uint32_t offset = uint32_t(b.size());
        Bytes common{20, 0, 0, 0, 0, 0, 0, 0x21, 0x9A, 0x5B};  // version, flags, stored, time, date
        put32(common, crc32(m.data));
        put32(common, uint32_t(m.data.size()));
        put32(common, uint32_t(m.data.size()));
        put16(common, uint32_t(m.name.size()));
        put16(common, 0);
        appendText(b, "PK\x03\x04");
        append(b, common);
        appendText(b, m.name);
        append(b, m.data);
        appendText(directory, "PK\x01\x02");
        directory.insert(directory.end(), {20, 3});
        append(directory, common);
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        appendText(directory, m.name);
    }
    const uint32_t at = uint32_t(b.size());
    append(b, directory);
    appendText(b, "PK\x05\x06");
    put32(b, 0);
    put16(b, uint32_t(members.size()));
    put16(b, uint32_t(members.size()));
    put32(b, uint32_t(directory.size()));
    put32(b, at);
    put16(b, 0);
    return b;
}

// The seeds

struct ContainerSeed {
    std::string name;  // a file name with its extension
    Bytes content;
    std::vector<std::string> where;  // where each picture is found, in order
};

// The two screens most seeds hold.
inline Bytes firstScreen() {
    return screenBytes(art::loadingTitle());
}
inline Bytes secondScreen() {
    return screenBytes(art::maze());
}

// Page 5 of a Timex machine: one screen at 0x4000, the other at 0x6000 (in hi-colour mode the
// bitmap of the first and, as attributes, the bitmap of the second).
inline Bytes timexPage(const Bytes& first, const Bytes& second) {
    Bytes page = first;
    page.resize(0x2000, 0);
    append(page, second);
    return page;
}

// A tape with a loader, two screens (one with a header, one headerless), a bitmap and code.
inline Bytes twoScreenTap() {
    const Bytes second = secondScreen();
    Bytes tap = tapHeader("loader", 20, 10, 0);
    append(tap, tapBlock(0xFF, Bytes(20, 0x20)));
    append(tap, tapCode("title", 16384, firstScreen()));
    append(tap, tapBlock(0xFF, second));
    const Bytes bitmap(second.begin(), second.begin() + 6144);
    append(tap, tapCode("bitmap", 16384, bitmap));
    append(tap, tapCode("code", 32768, Bytes(300, 0xC9)));
    return tap;
}

inline std::vector<TrdosFile> diskFiles() {
    const Bytes giga = firstScreen();
    Bytes gigaPair = giga;
    append(gigaPair, secondScreen());
    Bytes multicolor(12288, 0);
    for (size_t i = 0; i < multicolor.size(); ++i) multicolor[i] = uint8_t(i * 7 + (i >> 8));
    return {
        {"boot", "B", Bytes(100, 0x0D), 0x5CCB},
        {"title", "C", firstScreen()},
        {"gone", "C", secondScreen(), 0x4000, true},
        {"giga", "C", gigaPair},
        {"strips", "C", multicolor},
        {"maze", "C", secondScreen()},
    };
}

// The files of the +3 disk seed: a program, a screen with its +3DOS header, an erased file, a
// bare screen (a CP/M file of 54 records), code of two extents, a multicolor picture.
inline std::vector<Plus3File> plus3Files() {
    Bytes multicolor(12288, 0);
    for (size_t i = 0; i < multicolor.size(); ++i) multicolor[i] = uint8_t(i * 7 + (i >> 8));
    return {
        {"BOOT", "", Bytes(100, 0x0D)},
        {"TITLE", "SCR", firstScreen()},
        {"GONE", "SCR", Bytes(300, 0x22), true, true},
        {"MAZE", "", secondScreen(), false},
        {"BIG", "BIN", Bytes(20000, 0x11)},
        {"STRIPS", "MC", multicolor},
    };
}

inline std::vector<MicrodriveFile> microdriveFiles() {
    return {{"title.scr", firstScreen()}, {"maze", secondScreen()}, {"code", Bytes(300, 0xC9), 32768}};
}

// A zip of two tapes and a screen.
inline Bytes tapesZip() {
    return zipStored({{"two.tap", twoScreenTap()},
                      {"maze.tap", tapCode("maze", 16384, secondScreen())},
                      {"title.scr", firstScreen()}});
}

// Bombs

// `prefix` then `zeros` zero bytes, in steps of 1 MiB, through `step` (called with the bytes and
// whether they are the last).
template <class Step>
void prefixAndZeros(const Bytes& prefix, uint64_t zeros, Step step) {
    const Bytes chunk(size_t{1} << 20, 0);
    step(prefix.data(), prefix.size(), zeros == 0);
    for (uint64_t left = zeros; left > 0;) {
        const size_t size = size_t(std::min<uint64_t>(left, chunk.size()));
        left -= size;
        step(chunk.data(), size, left == 0);
    }
}

inline Bytes tinyBlockTap(size_t blocks) {
    Bytes b;
    for (size_t i = 0; i < blocks; ++i) append(b, {2, 0, 0xFF, 0xFF});
    return b;
}

inline Bytes tinyBlockTzx(size_t blocks) {
    constexpr std::string_view kHeader("ZXTape!\x1A\x01\x14", 10);
    Bytes b(kHeader.size() + blocks, 0x22);
    for (size_t i = 0; i < kHeader.size(); ++i) b[i] = uint8_t(kHeader[i]);
    return b;
}

#if ZXCONV_HAVE_LIBSPECTRUM
// A deflate stream (windowBits 15 + 16: gzip; -15: raw, as in a zip) of `prefix` and `zeros`.
inline Bytes deflated(const Bytes& prefix, uint64_t zeros, int windowBits) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    Bytes out;
    uint8_t buffer[1 << 16];
    prefixAndZeros(prefix, zeros, [&](const uint8_t* data, size_t size, bool last) {
        z.next_in = const_cast<uint8_t*>(data);
        z.avail_in = uInt(size);
        int result;
        do {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        } while (z.avail_in > 0 || (last && result != Z_STREAM_END));
    });
    deflateEnd(&z);
    return out;
}

inline Bytes bzip2Of(const Bytes& prefix, uint64_t zeros) {
    bz_stream b{};
    BZ2_bzCompressInit(&b, 9, 0, 0);
    Bytes out;
    char buffer[1 << 16];
    prefixAndZeros(prefix, zeros, [&](const uint8_t* data, size_t size, bool last) {
        b.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(data));
        b.avail_in = unsigned(size);
        int result;
        do {
            b.next_out = buffer;
            b.avail_out = sizeof buffer;
            result = BZ2_bzCompress(&b, last ? BZ_FINISH : BZ_RUN);
            out.insert(out.end(), buffer, buffer + (sizeof buffer - b.avail_out));
        } while (b.avail_in > 0 || (last && result != BZ_STREAM_END));
    });
    BZ2_bzCompressEnd(&b);
    return out;
}

// A zip of one deflated file `name` (its CRC and size left 0: the unpacking stops first).
inline Bytes zipOf(std::string_view name, const Bytes& prefix, uint64_t zeros) {
    const Bytes data = deflated(prefix, zeros, -15);
    Bytes b{'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0, 0, 0, 0, 0};
    put32(b, 0);
    put32(b, uint32_t(data.size()));
    put32(b, uint32_t(std::min<uint64_t>(prefix.size() + zeros, UINT32_MAX)));
    put16(b, uint32_t(name.size()));
    put16(b, 0);
    appendText(b, name);
    append(b, data);
    return b;
}

// Compressed files of a tape and `zeros` zero bytes after it.
inline std::vector<ContainerSeed> compressedBombs(uint64_t zeros) {
    const Bytes tap = twoScreenTap();
    return {
        {"bomb.z80.gz", deflated(tap, zeros, 15 + 16), {}},
        {"bomb.tzx.bz2", bzip2Of(tap, zeros), {}},
        {"bomb.tap.zip", zipOf("bomb.tap", tap, zeros), {}},
    };
}
#else
inline std::vector<ContainerSeed> compressedBombs(uint64_t) { return {}; }
#endif

// The bombs: compressed files of a tape and `zeros` zero bytes, and tapes of `blocks` tiny blocks.
inline std::vector<ContainerSeed> bombSeeds(uint64_t zeros, size_t blocks) {
    std::vector<ContainerSeed> seeds = compressedBombs(zeros);
    seeds.push_back({"tiny.tap", tinyBlockTap(blocks), {}});
    seeds.push_back({"tiny.tzx", tinyBlockTzx(blocks), {}});
    return seeds;
}

// The first `length` bytes of a file: a tape cut short.
inline Bytes cutTo(Bytes b, size_t length) {
    b.resize(std::min(b.size(), length));
    return b;
}

inline std::vector<ContainerSeed> containerSeeds() {
    const Bytes first = firstScreen();
    const Bytes second = secondScreen();
    const Banks banks = banksWith(first, second);
    const Bytes tap = twoScreenTap();
    const std::vector<std::string> tapeWhere = {"block 4", "block 5", "block 7"};
    std::vector<ContainerSeed> seeds = {
        {"two.tap", tap, tapeWhere},
        {"two.tzx", tzxOf(tap, tzxText("seed")), {"block 5", "block 6", "block 8"}},
        {"two.pzx", pzxOf(tap), tapeWhere},
        {"loops.tzx",
         tzxOf(tapCode("title", 16384, first), tzxLoopStart(3) + tzxJump(0),
               tzxLoopEnd() + tzxJump(-2)),
         {"block 4"}},
        {"s48.sna", sna48(banks), {"48K screen"}},
        {"s48.z80", z80(banks, false, 0), {"48K screen"}},
        {"s48.szx", szx(banks, false, 0), {"48K screen"}},
        {"normal.sna", sna128(banks, 0x10), {"bank 5", "bank 7"}},
        {"shadow.sna", sna128(banks, 0x18), {"bank 7", "bank 5"}},
        {"normal.z80", z80(banks, true, 0x10), {"bank 5", "bank 7"}},
        {"shadow.z80", z80(banks, true, 0x1F), {"bank 7", "bank 5"}},
        {"normal.szx", szx(banks, true, 0x10), {"bank 5", "bank 7"}},
        {"shadow.szx", szx(banks, true, 0x18), {"bank 7", "bank 5"}},
        {"timex1.szx",
         szx(banksWith(timexPage(first, second), {}), false, 0, 1),
         {"Timex screen 1"}},
        {"hicolour.szx",
         szx(banksWith(timexPage(first, second), {}), false, 0, 2),
         {"Timex hi-colour"}},
        {"hires.szx", szx(banksWith(timexPage(first, second), {}), false, 0, 6), {}},
        {"disk.trd",
         trd(diskFiles()),
         {"file title.C", "file giga.C", "file strips.C", "file maze.C"}},
        {"disk.scl",
         scl(diskFiles()),
         {"file title.C", "file giga.C", "file strips.C", "file maze.C"}},
        {"title.scr", plus3dos(first), {"+3DOS data"}},
        {"strips.mc", plus3dos(Bytes(12288, 0x5A)), {"+3DOS data"}},
        {"two.tap.gz", gzip(tap, "two.tap"), tapeWhere},
        // Screens a tape's blocks leave, and tapes cut short: in the second screen's block
        // (which gives what it loaded, damaged) and in the header after it.
        {"apart.tap",
         tapCode("b", 16384, Bytes(first.begin(), first.begin() + 6144)) +
             tapCode("a", 22528, Bytes(first.begin() + 6144, first.end())),
         {"blocks 2-4"}},
        {"puredata.tzx", tzxFile(tzxPureData(first) + tzxTurbo(flagged(0xFF, second))),
         {"block 1", "block 2"}},
        {"cut.tap", cutTo(tap, 9000), {"block 4", "block 5"}},
        {"cutheader.tap", cutTo(tap, 13905), {"block 4", "block 5"}},
        {"cut.tzx", cutTo(tzxOf(tap), 9000), {"block 4", "block 5"}},
        {"shadow.z80.gz", gzip(z80(banks, true, 0x18)), {"bank 7", "bank 5"}},
        {"plus3.dsk",
         plus3Dsk(plus3Files(), true),
         {"file TITLE.SCR", "file MAZE", "file STRIPS.MC"}},
        {"plain.dsk",
         plus3Dsk(plus3Files(), false),
         {"file TITLE.SCR", "file MAZE", "file STRIPS.MC"}},
        {"sides.dsk",
         plus3DskOf(plus3DataArea(plus3Files(), 2048, 2), true, true, 1, 2, 2048),
         {"file TITLE.SCR", "file MAZE", "file STRIPS.MC"}},
        {"cart.mdr", mdr(microdriveFiles(), 32), {"file title.scr", "file maze"}},
        {"game.nex",
         nex(kNexUla | kNexLoRes | kNexHiColour, first, second),
         {"ULA screen", "LoRes screen", "Timex hi-colour"}},
        {"game.slt",
         slt(banksWith(second, {}), first, true, Bytes(3000, 0x44)),
         {"SLT loading screen", "48K screen"}},
        {"game.rzx",
         rzx({{"z80", z80WithPackedPages(banks, true, 0x18)}}),
         {"snapshot 1: bank 7"}},
        {"tapes.zip",
         tapesZip(),
         {"two.tap: block 4", "two.tap: block 5", "two.tap: block 7", "maze.tap: block 2",
          "title.scr"}},
    };
    return seeds;
}

}  // namespace zx::containerseeds
