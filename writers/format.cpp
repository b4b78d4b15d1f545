// SPDX-License-Identifier: GPL-2.0-or-later
// The output formats, one row each: the ending of an output name that asks for it, its title,
// its MIME type and whether this build writes it.
#include <algorithm>

#include "image/ascii.h"
#include "writers/writers.h"

namespace zx {
namespace {

struct FormatRow {
    Format format;
    std::string_view extension;
    std::string_view title;
    std::string_view mimeType;
    bool builtIn;
};

// clang-format off
constexpr FormatRow kFormats[] = {
    // format        ending  title  MIME type    written by this build
    {Format::bmp,    "bmp",  "BMP", "image/bmp", true},
    {Format::png,    "png",  "PNG", "image/png", ZXCONV_HAVE_PNG != 0},
    {Format::gif,    "gif",  "GIF", "image/gif", ZXCONV_HAVE_GIF != 0},
};
// clang-format on

const FormatRow* rowOf(Format format) {
    for (const FormatRow& f : kFormats) {
        if (f.format == format) return &f;
    }
    return nullptr;
}

bool endsWithDotExtension(std::string_view name, std::string_view extension) {
    if (name.size() < extension.size() + 1) return false;
    const std::string_view tail = name.substr(name.size() - extension.size());
    return name[name.size() - extension.size() - 1] == '.' && sameIgnoringCase(tail, extension);
}

}  // namespace

std::optional<Format> formatOfEnding(std::string_view name) {
    for (const FormatRow& f : kFormats) {
        if (endsWithDotExtension(name, f.extension)) return f.format;
    }
    return std::nullopt;
}

std::string_view formatExtension(Format format) {
    const FormatRow* row = rowOf(format);
    return row ? row->extension : "";
}

std::string_view formatTitle(Format format) {
    const FormatRow* row = rowOf(format);
    return row ? row->title : "";
}

std::string_view formatMimeType(Format format) {
    const FormatRow* row = rowOf(format);
    return row ? row->mimeType : "";
}

bool formatBuiltIn(Format format) {
    const FormatRow* row = rowOf(format);
    return row && row->builtIn;
}

}  // namespace zx
