// SPDX-License-Identifier: GPL-2.0-or-later
// Hobeta: a TR-DOS file with a 17-byte header, named with an extension that begins with "$"
// (".$c" for a code file); a name with "!" in place of the "$" (".!c") is taken for a Hobeta
// file's name too, though such a file is not unwrapped.
//
//   offset  size  field
//   0       8     file name
//   8       1     TR-DOS extension (file type)        \  together, up to the first zero byte,
//   9       2     start address (or two more letters) /  the extension the data is recognised by
//   11      2     data length, little-endian
//   13      2     sector count
//   15      2     checksum
//   17            the data
//
// It is unwrapped in place in the 49152-byte input buffer: the data move to its start (only what
// lies inside the buffer moves; the bytes behind them stay as they were), and the length becomes
// the header's value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "image/screen_image.h"

namespace zx {

inline constexpr size_t kHobetaHeaderBytes = 17;

// The two names of a Hobeta file, by the extension's first character after its ".":
// - unwrapped: "$" alone. Only such a file is taken out of its header before recognition; one
//   named ".!c" is recognised as it is, header and all.
// - a Hobeta file's name: "$" or "!". Either marks a file of someone's that is not written over.
bool isHobetaExtension(const std::optional<std::string>& extension);
bool isHobetaName(std::string_view extension);

// Takes the data out of a Hobeta file in place; the new extension and data length are returned
// through the arguments.
void unwrapHobeta(InputBuffer& buffer, std::optional<std::string>& extension, uint64_t& length);

}  // namespace zx
