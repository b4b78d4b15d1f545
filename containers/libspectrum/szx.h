// SPDX-License-Identifier: GPL-2.0-or-later
// SZX snapshots read here without libspectrum where this reader can tell that libspectrum would
// read the file and what it would make of it (szx.cpp); any other file is left to libspectrum.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "containers/bytes.h"
#include "containers/container.h"
#include "containers/tape.h"

namespace zx {

// The screens of an SZX snapshot, as libspectrum would give them: Opened::files with its screens
// and border added to `files`; nullopt (and `files` as it was) when libspectrum must read it: a
// chunk or machine this reader does not follow, a page that does not unpack, anything damaged,
// or a build without libdeflate.
std::optional<Opened> szxScreens(ByteSpan whole, std::vector<ContainedFile>& files);

// A snapshot read by libspectrum alone (reading.cpp), as readSnapshot reads any file szxScreens
// leaves to it; the tests hold the two readers' screens side by side with it.
Opened readSnapshotThroughLibspectrum(ByteSpan whole, SnapshotFormat format, std::string_view name,
                                      std::vector<ContainedFile>& files);

}  // namespace zx
