// SPDX-License-Identifier: GPL-2.0-or-later
// Bytes as the core hands them about, a file's or a part of one (`ByteSpan`), and the reading of
// container records: every field is read from a span whose size has been checked, so no offset
// can pass the end of the file. `within` gives the part of a file at an offset (nothing when any
// of it lies past the end); the readers take fixed offsets inside a checked record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/ascii.h"

namespace zx {

using ByteSpan = std::span<const uint8_t>;

// `count` bytes at `offset`, or nothing when they do not all lie inside `bytes`.
inline std::optional<ByteSpan> within(ByteSpan bytes, uint64_t offset, uint64_t count) {
    if (offset > bytes.size() || count > bytes.size() - offset) return std::nullopt;
    return bytes.subspan(size_t(offset), size_t(count));
}

// As many of `count` bytes at `offset` as lie inside `bytes` (maybe none).
inline ByteSpan upTo(ByteSpan bytes, uint64_t offset, uint64_t count) {
    if (offset >= bytes.size()) return {};
    const uint64_t left = bytes.size() - offset;
    return bytes.subspan(size_t(offset), size_t(count < left ? count : left));
}

// Little-endian fields of a record already known to hold them.
inline uint16_t le16(ByteSpan record, size_t at) {
    return uint16_t(record[at] | record[at + 1] << 8);
}
inline uint32_t le32(ByteSpan record, size_t at) {
    return uint32_t(record[at]) | uint32_t(record[at + 1]) << 8 | uint32_t(record[at + 2]) << 16 |
           uint32_t(record[at + 3]) << 24;
}

// Whether `bytes` begins with `signature`.
inline bool startsWith(ByteSpan bytes, std::string_view signature) {
    if (bytes.size() < signature.size()) return false;
    for (size_t i = 0; i < signature.size(); ++i) {
        if (bytes[i] != uint8_t(signature[i])) return false;
    }
    return true;
}

// Whether `bytes` begins with any of `signatures`.
inline bool startsWithAny(ByteSpan bytes, std::span<const std::string_view> signatures) {
    for (std::string_view signature : signatures) {
        if (startsWith(bytes, signature)) return true;
    }
    return false;
}

// Whether `extension` is `wanted` (lower case), in any case.
inline bool hasExtension(const std::optional<std::string>& extension, std::string_view wanted) {
    return extension && sameIgnoringCase(*extension, wanted);
}

// Whether `extension` is any of `wanted`, in any case.
inline bool hasAnyExtension(const std::optional<std::string>& extension,
                            std::span<const std::string_view> wanted) {
    for (std::string_view w : wanted) {
        if (hasExtension(extension, w)) return true;
    }
    return false;
}

// A file's own bytes, copied out of its container.
inline std::vector<uint8_t> copyOf(ByteSpan bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace zx
