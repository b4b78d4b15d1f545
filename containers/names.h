// SPDX-License-Identifier: GPL-2.0-or-later
// The names of the files zxconv reads: the extensions each picture kind's row (kinds/registry.cpp)
// and each container's row (containers.cpp) declares for its files, lower case with the ".", and
// the Hobeta names (hobeta.h). They are for people, listed by --help and the page, and for
// keeping such a file from being written over by an output; recognition and the containers'
// claims never look at them. The public API's zxconv_is_picture_file_name is this rule.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace zx::names {

// One row's name and the extensions its files are given.
struct NamedFiles {
    std::string_view name;  // "StandardScreen", "TAP", "snapshot" …
    std::span<const std::string_view> extensions;
};

// The picture kinds (one entry a kind, in table order, those without extensions left out), then
// the containers, in table order.
std::vector<NamedFiles> namedFiles();

// Whether `name` is named as a file zxconv reads: its extension (from the last "." of the part
// after the last "/" or "\") is one of the rows' known extensions, compared ignoring case, or a
// Hobeta name (".$c", ".!c").
bool isPictureFileName(std::string_view name);

}  // namespace zx::names
