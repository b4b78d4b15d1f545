// SPDX-License-Identifier: GPL-2.0-or-later
// The output formats and picture file names as the library tells them.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "zxconv/zxconv.h"

namespace zx::cli {

// The format an output name asks for by its ending (".bmp", ".png", ".gif", in any case).
inline std::optional<Format> formatAskedBy(std::string_view name) {
    const int format = zxconv_format_of_name(std::string(name).c_str());
    return format < 0 ? std::nullopt : std::optional<Format>(Format(format));
}

// The ending of a format's files: "bmp", "png", "gif".
inline std::string_view endingOf(Format format) { return zxconv_format_extension(int(format)); }

// Whether this build writes the format (PNG needs libdeflate, GIF giflib).
inline bool formatWritten(Format format) { return zxconv_format_built_in(int(format)) != 0; }

// Whether the library reads files of such a name: an existing output with one is not replaced.
inline bool namesPictureFile(std::string_view name) {
    return zxconv_is_picture_file_name(std::string(name).c_str()) != 0;
}

// The endings of image formats that zxconv does not write, one a row: an output named so is
// refused, where the classic rule would write a BMP file under that name. (Rows of characters,
// not pointers: the table costs the loader nothing at start.)
inline constexpr char kFormatsNotWritten[][6] = {
    ".jpg", ".jpeg", ".jpe", ".jfif", ".jp2", ".j2k", ".jxl", ".webp", ".avif", ".heic", ".heif",
    ".tif", ".tiff", ".ico", ".cur", ".tga", ".pcx", ".xpm", ".xbm", ".ppm", ".pgm", ".pbm",
    ".pnm", ".pam", ".psd", ".svg", ".qoi", ".dds", ".exr", ".hdr", ".iff", ".ilbm", ".lbm",
};

// Whether an output name ends in one of them (in any case).
inline bool namesFormatNotWritten(std::string_view name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const std::string_view ending : kFormatsNotWritten) {
        if (name.size() < ending.size()) continue;
        const std::string_view tail = name.substr(name.size() - ending.size());
        if (std::equal(tail.begin(), tail.end(), ending.begin(),
                       [&](char a, char b) { return lower(a) == b; })) {
            return true;
        }
    }
    return false;
}

// Whether this build reads tapes and snapshots (they need libspectrum).
inline bool readsTapes() {
    zxconv_reads entry;
    for (size_t i = 0; zxconv_reads_entry(i, &entry) == ZXCONV_OK; ++i) {
        if (std::string_view(entry.name) == "TAP") return entry.built_in != 0;
    }
    return false;
}

}  // namespace zx::cli
