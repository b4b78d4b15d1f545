// SPDX-License-Identifier: GPL-2.0-or-later
// The readers of tapes, snapshots and compressed files in a build without libspectrum
// (ZXCONV_HAVE_LIBSPECTRUM=0: the Windows build, the page), in place of libspectrum/reading.cpp.
// The rows' own checks have passed, so the file is a tape or a snapshot that cannot be read here.
// Nor can an RZX file's packed snapshot be unpacked. A compressed file cannot be looked inside:
// one named as a compressed file is taken for one, any other is left to the picture rules.
#include "containers/bytes.h"
#include "containers/inflating.h"
#include "containers/parsers.h"
#include "containers/tape.h"

namespace zx {

Opened readTape(const TapeCut&, TapeFormat, std::string_view, std::vector<ContainedFile>&) {
    return Opened::noLibrary;
}

Opened readSnapshot(ByteSpan, SnapshotFormat, std::string_view, std::vector<ContainedFile>&) {
    return Opened::noLibrary;
}

Opened readCompressed(ByteSpan, std::string_view, const std::optional<std::string>& extension,
                      std::vector<ContainedFile>&) {
    return hasAnyExtension(extension, kCompressedNames) ? Opened::noLibrary : Opened::notThis;
}

Opened inflateZlib(ByteSpan, uint64_t, std::vector<uint8_t>&) {
    return Opened::noLibrary;
}

}  // namespace zx
