// SPDX-License-Identifier: GPL-2.0-or-later
// A build without the Z80 (ZXCONV_HAVE_Z80EX=0): a tape's load is not built in.
#include "machine/tape_load.h"

namespace zx {

bool loadsTapes() {
    return false;
}

TapeLoaded loadTape(ByteSpan, std::string_view, std::span<const uint8_t>, std::vector<uint8_t>&,
                    bool) {
    return TapeLoaded::notBuiltIn;
}

}  // namespace zx
