// SPDX-License-Identifier: GPL-2.0-or-later
// Names compared as the ZX world writes them: ASCII letters in either case, nothing else folded.
#pragma once

#include <string_view>

namespace zx {

constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whether two names are the same but for the case of their ASCII letters.
constexpr bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

}  // namespace zx
