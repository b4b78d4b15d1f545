// SPDX-License-Identifier: GPL-2.0-or-later
// A zlib stream (RFC 1950: a 2-byte header, deflate, the Adler-32 sum), as an RZX file packs its
// snapshots, unpacked within a bound. zlib is linked with libspectrum's readers
// (libspectrum/unpacking.cpp); a build without them cannot unpack (no_libspectrum.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "containers/container.h"

namespace zx {

// `packed` unpacked into `out`, at most `room` bytes: Opened::files when the stream ends within
// them, Opened::tooLarge when it would pass them, Opened::notThis when it is damaged or cut
// short, Opened::noLibrary in a build without zlib. Memory that cannot be had is thrown as
// std::bad_alloc.
Opened inflateZlib(ByteSpan packed, uint64_t room, std::vector<uint8_t>& out);

}  // namespace zx
