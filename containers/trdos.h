// SPDX-License-Identifier: GPL-2.0-or-later
// A TR-DOS catalogue entry, as a TRD disk image (16 bytes) and an SCL file (its first 14) hold it:
//
//   offset  size  field
//   0       8     name, padded with spaces; first byte 0x00: the end of the catalogue,
//                 0x01: a deleted file
//   8       1     extension (the file type: B, C, D, #, or a letter of the scene's own)
//   9       2     start address (for B, the program length), or two more extension letters
//   11      2     length in bytes
//   13      1     length in sectors of 256 bytes
//   14      1     first sector (0-15)                      \ TRD only
//   15      1     first track (logical: cylinder x 2 + side) /
//
// A file in it is recognised like a Hobeta file with the same header: by the extension letter and
// the start address bytes up to the first zero (".C", ".888"), and by the length.
#pragma once

#include <string>

#include "containers/container.h"

namespace zx {

inline constexpr uint8_t kTrdosEnd = 0x00;
inline constexpr uint8_t kTrdosDeleted = 0x01;
inline constexpr size_t kTrdosSectorBytes = 256;

// The extension a file is recognised by, with its ".": bytes 8-10 up to the first zero.
inline std::string trdosExtension(ByteSpan entry) {
    std::string extension = ".";
    for (size_t i = 8; i < 11 && entry[i] != 0; ++i) extension += char(entry[i]);
    return extension;
}

// "file NAME.E" (trailing spaces of the name taken off; the start address bytes shown as more
// extension letters only when both are letters or digits; anything unprintable as "?").
inline std::string trdosWhere(ByteSpan entry) {
    const auto printable = [](uint8_t c) { return c >= 0x20 && c < 0x7F ? char(c) : '?'; };
    const auto alnum = [](uint8_t c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    size_t nameEnd = 8;
    while (nameEnd > 0 && entry[nameEnd - 1] == ' ') --nameEnd;
    std::string where = "file ";
    for (size_t i = 0; i < nameEnd; ++i) where += printable(entry[i]);
    where += '.';
    where += printable(entry[8]);
    if (alnum(entry[9]) && alnum(entry[10])) {
        where += char(entry[9]);
        where += char(entry[10]);
    }
    return where;
}

}  // namespace zx
