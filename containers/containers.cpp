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

// One row a line: label, what it holds (for people), the extensions its files are given, the
// extensions and signatures it is tried for, the fewest first bytes a signature counts in, whether
// libspectrum reads it, its open.
// clang-format off
constexpr Container kContainers[] = {
    {"+3DOS",      "a file with a +3DOS header",                         kPlus3dosNames,   {},                  kPlus3dosSignatures,   kPlus3dosHeaderBytes, false, guarded<plus3dosOpen>},
    {"DSK",        "a +3 disk image (plain or extended DSK): its files", kDskNames,        {},                  kDskSignatures,        kDskInfoBytes,        false, guarded<dskOpen>},
    {"NEX",        "a Spectrum Next executable: its loading screens",    kNexNames,        {},                  kNexSignatures,        kNexHeaderBytes,      false, guarded<nexOpen>},
    {"RZX",        "an RZX recording: the screens of its snapshots",     kRzxNames,        {},                  kRzxSignatures,        kRzxHeaderBytes,      true,  guarded<rzxOpen>},
    {"SCL",        "an SCL disk image of TR-DOS files",                  kSclNames,        {},                  kSclSignatures,        kSclHeaderBytes,      false, guarded<sclOpen>},
    {"TZX",        "a TZX, PZX or CSW tape",                             kTzxNames,        {},                  kTzxSignatures,        0,                    true,  guarded<tzxOpen>},
    {"compressed", "a gzip, bzip2 or zip file of any of these",          kCompressedNames, {},                  kCompressedSignatures, 0,                    true,  guarded<compressedOpen>},
    {"TRD",        "a TR-DOS disk image",                                kTrdNames,        kTrdNames,           {},                    0,                    false, guarded<trdOpen>},
    {"MDR",        "a Microdrive cartridge: its files",                  kMdrNames,        kMdrNames,           {},                    0,                    false, guarded<mdrOpen>},
    {"SLT",        "an SLT snapshot: its loading screen and its screen", kSltNames,        kSltNames,           {},                    0,                    false, guarded<sltOpen>},
    {"TAP",        "a TAP tape",                                         kTapNames,        kTapNames,           {},                    0,                    true,  guarded<tapOpen>},
    {"snapshot",   "a snapshot: its screen",                             kSnapshotNames,   kSnapshotExtensions, kSnapshotSignatures,   0,                    true,  guarded<snapshotOpen>},
};
// clang-format on

}  // namespace

std::span<const Container> containers() { return kContainers; }

}  // namespace zx
