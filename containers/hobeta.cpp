// SPDX-License-Identifier: GPL-2.0-or-later
#include "containers/hobeta.h"

#include <algorithm>
#include <cstring>

namespace zx {
namespace {

constexpr char kUnwrappedMark = '$';
constexpr char kOtherMark = '!';

// The extension's first character after its ".", or 0.
char markOf(std::string_view extension) {
    return extension.size() > 1 ? extension[1] : '\0';
}

}  // namespace

bool isHobetaExtension(const std::optional<std::string>& extension) {
    return extension && markOf(*extension) == kUnwrappedMark;
}

bool isHobetaName(std::string_view extension) {
    const char mark = markOf(extension);
    return mark == kUnwrappedMark || mark == kOtherMark;
}

void unwrapHobeta(InputBuffer& buffer, std::optional<std::string>& extension, uint64_t& length) {
    std::string recognisedAs = ".";
    for (size_t i = 8; i < 11 && buffer[i] != 0; ++i) recognisedAs += char(buffer[i]);
    extension = recognisedAs;
    length = uint64_t(buffer[11]) | uint64_t(buffer[12]) << 8;
    // Only what lies inside the buffer moves; the length stays the header's value.
    const size_t moved = std::min<uint64_t>(length, kInputBufferSize - kHobetaHeaderBytes);
    std::memmove(buffer.data(), buffer.data() + kHobetaHeaderBytes, moved);
}

}  // namespace zx
