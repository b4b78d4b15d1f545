// SPDX-License-Identifier: GPL-2.0-or-later
// The containers' own entry points and the data of their rows, gathered into the table by
// containers.cpp: for each, the extensions its files are given, what it is tried for (extensions,
// signatures, the fewest first bytes a signature counts in) and its structural check with the
// files it yields.
#pragma once

#include <string_view>

#include "containers/container.h"

namespace zx {

#define ZXCONV_CONTAINER_OPEN(container)                                \
    Opened container##Open(ByteSpan whole, std::string_view name,       \
                           const std::optional<std::string>& extension, \
                           std::vector<ContainedFile>& files)

// +3DOS files (plus3dos.cpp): "PLUS3DOS" 0x1A and the whole 128-byte header.
inline constexpr std::string_view kPlus3dosNames[] = {".p3d"};
inline constexpr std::string_view kPlus3dosSignatures[] = {"PLUS3DOS\x1A"};
inline constexpr size_t kPlus3dosHeaderBytes = 128;
ZXCONV_CONTAINER_OPEN(plus3dos);

// DSK disk images, plain and extended (dsk.cpp): their disk information block.
inline constexpr std::string_view kDskNames[] = {".dsk"};
inline constexpr std::string_view kExtendedDskSignature = "EXTENDED";
inline constexpr std::string_view kDskSignatures[] = {"MV - CPC", kExtendedDskSignature};
inline constexpr size_t kDskInfoBytes = 256;
ZXCONV_CONTAINER_OPEN(dsk);

// NEX files, the Next's programs (nex.cpp): "Next" and the 512-byte header.
inline constexpr std::string_view kNexNames[] = {".nex"};
inline constexpr std::string_view kNexSignatures[] = {"Next"};
inline constexpr size_t kNexHeaderBytes = 512;
ZXCONV_CONTAINER_OPEN(nex);

// RZX input recordings (rzx.cpp): "RZX!" and the 10-byte header.
inline constexpr std::string_view kRzxNames[] = {".rzx"};
inline constexpr std::string_view kRzxSignatures[] = {"RZX!"};
inline constexpr size_t kRzxHeaderBytes = 10;
ZXCONV_CONTAINER_OPEN(rzx);

// SCL files (scl.cpp): "SINCLAIR" and the file count.
inline constexpr std::string_view kSclNames[] = {".scl"};
inline constexpr std::string_view kSclSignatures[] = {"SINCLAIR"};
inline constexpr size_t kSclHeaderBytes = 9;
ZXCONV_CONTAINER_OPEN(scl);

// TZX and PZX tape images (tape.cpp), by signature. A CSW recording (.csw) is a tape too, which
// no row reads: its name is on this row, the tapes known by a signature, as a name only (listed,
// and not written over), never tried.
inline constexpr std::string_view kTzxNames[] = {".tzx", ".pzx", ".csw"};
inline constexpr std::string_view kTzxSignature = "ZXTape!\x1A";
inline constexpr std::string_view kPzxSignature = "PZXT";
inline constexpr std::string_view kTzxSignatures[] = {kTzxSignature, kPzxSignature};
ZXCONV_CONTAINER_OPEN(tzx);

// gzip, bzip2 and zip files holding picture files, tapes, snapshots, disks … (snapshot.cpp), by
// signature.
inline constexpr std::string_view kCompressedNames[] = {".gz", ".bz2", ".zip"};
inline constexpr std::string_view kBzip2Signature = "BZh";
inline constexpr std::string_view kZipSignature = "PK\x03\x04";
inline constexpr std::string_view kCompressedSignatures[] = {"\x1F\x8B", kBzip2Signature,
                                                             kZipSignature};
ZXCONV_CONTAINER_OPEN(compressed);

// TRD disk images (trd.cpp), by extension.
inline constexpr std::string_view kTrdNames[] = {".trd"};
ZXCONV_CONTAINER_OPEN(trd);

// Microdrive cartridges (mdr.cpp), by extension and whole sectors.
inline constexpr std::string_view kMdrNames[] = {".mdr"};
ZXCONV_CONTAINER_OPEN(mdr);

// SLT files, Z80 snapshots with levels and a loading screen after them (slt.cpp), by extension.
inline constexpr std::string_view kSltNames[] = {".slt"};
ZXCONV_CONTAINER_OPEN(slt);

// TAP tape images (tape.cpp), by extension and a block chain.
inline constexpr std::string_view kTapNames[] = {".tap"};
ZXCONV_CONTAINER_OPEN(tap);

// SNA, Z80, SZX, SP, SNP and ZXS snapshots (snapshot.cpp), by extension or the SZX
// signature. A .zx file (the KGB emulator's snapshot) is one that no row reads: its name is on
// this row as a name only (listed, and not written over), never tried.
inline constexpr std::string_view kSnapshotExtensions[] = {".sna", ".z80", ".szx", ".sp",
                                                           ".snp", ".zxs"};
inline constexpr std::string_view kSnapshotNames[] = {".sna", ".z80", ".szx", ".sp",
                                                      ".snp", ".zxs", ".zx"};
inline constexpr std::string_view kSzxSignature = "ZXST";
inline constexpr std::string_view kSnapshotSignatures[] = {kSzxSignature};
ZXCONV_CONTAINER_OPEN(snapshot);

#undef ZXCONV_CONTAINER_OPEN

}  // namespace zx
