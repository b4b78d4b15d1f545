// SPDX-License-Identifier: GPL-2.0-or-later
// The table of containers read whole, in the order they are tried: those known by a signature
// first, then those known by an extension alone. A Hobeta file is not among them: it is unwrapped
// in place in the input buffer (hobeta.cpp). Tapes, snapshots (an SLT file's and an RZX
// recording's too) and compressed files need libspectrum; a build without it
// (ZXCONV_HAVE_LIBSPECTRUM=0, as the Windows build) still knows them by the same checks, and says
// that it cannot read them (no_libspectrum.cpp). An SLT file's loading screen, disks, cartridges
// and NEX files are read here in every build.
#include <new>

#include "containers/container.h"
#include "containers/parsers.h"

namespace zx {
namespace {

// A container's open with running out of memory turned into its outcome.
template <Opened (*open)(ByteSpan, std::string_view, const std::optional<std::string>&,
                         std::vector<ContainedFile>&)>
Opened guarded(ByteSpan whole, std::string_view name, const std::optional<std::string>& extension,
               std::vector<ContainedFile>& files) {
    try {
        return open(whole, name, extension, files);
    } catch (const std::bad_alloc&) {
        files.clear();
        return Opened::noMemory;
    }
}

// One row a line: label, the extensions its files are given, the extensions and signatures it is
// tried for, the fewest first bytes a signature counts in, whether libspectrum reads it, its open.
// clang-format off
constexpr Container kContainers[] = {
    {"+3DOS",      kPlus3dosNames,   {},                  kPlus3dosSignatures,   kPlus3dosHeaderBytes, false, guarded<plus3dosOpen>},
    {"DSK",        kDskNames,        {},                  kDskSignatures,        kDskInfoBytes,        false, guarded<dskOpen>},
    {"NEX",        kNexNames,        {},                  kNexSignatures,        kNexHeaderBytes,      false, guarded<nexOpen>},
    {"RZX",        kRzxNames,        {},                  kRzxSignatures,        kRzxHeaderBytes,      true,  guarded<rzxOpen>},
    {"SCL",        kSclNames,        {},                  kSclSignatures,        kSclHeaderBytes,      false, guarded<sclOpen>},
    {"TZX",        kTzxNames,        {},                  kTzxSignatures,        0,                    true,  guarded<tzxOpen>},
    {"compressed", kCompressedNames, {},                  kCompressedSignatures, 0,                    true,  guarded<compressedOpen>},
    {"TRD",        kTrdNames,        kTrdNames,           {},                    0,                    false, guarded<trdOpen>},
    {"MDR",        kMdrNames,        kMdrNames,           {},                    0,                    false, guarded<mdrOpen>},
    {"SLT",        kSltNames,        kSltNames,           {},                    0,                    false, guarded<sltOpen>},
    {"TAP",        kTapNames,        kTapNames,           {},                    0,                    true,  guarded<tapOpen>},
    {"snapshot",   kSnapshotNames,   kSnapshotExtensions, kSnapshotSignatures,   0,                    true,  guarded<snapshotOpen>},
};
// clang-format on

}  // namespace

std::span<const Container> containers() { return kContainers; }

}  // namespace zx
