// Output formats by name: the ending of an output name asks for a format.
#include <algorithm>

#include "writers/writers.h"

namespace zx {
namespace {

struct FormatName {
    Format format;
    std::string_view extension;
};

constexpr FormatName kFormats[] = {
    {Format::bmp, "bmp"},
    {Format::png, "png"},
    {Format::gif, "gif"},
};

bool endsWithDotExtension(std::string_view name, std::string_view extension) {
    if (name.size() < extension.size() + 1) return false;
    const std::string_view tail = name.substr(name.size() - extension.size());
    return name[name.size() - extension.size() - 1] == '.' &&
           std::equal(tail.begin(), tail.end(), extension.begin(), [](char c, char lower) {
               return (c >= 'A' && c <= 'Z' ? char(c + 32) : c) == lower;
           });
}

}  // namespace

std::optional<Format> formatOfEnding(std::string_view name) {
    for (const FormatName& f : kFormats) {
        if (endsWithDotExtension(name, f.extension)) return f.format;
    }
    return std::nullopt;
}

std::string_view formatExtension(Format format) {
    for (const FormatName& f : kFormats) {
        if (f.format == format) return f.extension;
    }
    return "bmp";
}

}  // namespace zx
