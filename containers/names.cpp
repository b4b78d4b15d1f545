// SPDX-License-Identifier: GPL-2.0-or-later
#include "containers/names.h"

#include <algorithm>

#include "containers/container.h"
#include "containers/hobeta.h"
#include "kinds/registry.h"

namespace zx::names {
namespace {

// The extension of the last part of a path, with its "."; empty when it has none.
std::string_view extensionOfPath(std::string_view name) {
    // Either separator ends the directory part, so a dot in a folder name is not taken for an
    // extension: "a.b/readme" leaves "readme", which has none.
    const size_t slash = name.find_last_of("/\\");
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = last.rfind('.');
    // The result is a view into the caller's name; a name ending in a dot gives ".", which is not
    // empty.
    return dot == std::string_view::npos ? std::string_view() : last.substr(dot);
}

}  // namespace

// The entries only view the rows' names and extension arrays, which must outlive the list.
std::vector<NamedFiles> namedFiles() {
    std::vector<NamedFiles> named;
    for (const RecognitionRule& rule : recognitionRules()) {
        // For rules sharing a name, the first with extensions supplies the entry; later ones are
        // dropped, not merged into it.
        const bool listed = std::any_of(named.begin(), named.end(),
                                        [&](const NamedFiles& n) { return n.name == rule.name; });
        if (!listed && !rule.knownExtensions.empty()) {
            named.push_back({rule.name, rule.knownExtensions});
        }
    }
    for (const Container& c : containers()) named.push_back({c.name, c.knownExtensions});
    return named;
}

bool isPictureFileName(std::string_view name) {
    const std::string_view extension = extensionOfPath(name);
    if (extension.empty()) return false;
    if (isHobetaName(extension)) return true;
    const auto known = [&](std::span<const std::string_view> extensions) {
        return std::any_of(extensions.begin(), extensions.end(),
                           [&](std::string_view e) { return sameExtension(extension, e); });
    };
    // Held in locals so that begin and end come from the same object.
    const auto rules = recognitionRules();
    const auto holders = containers();
    // Goes through the rows themselves, so extensions namedFiles drops with a repeated name still
    // count.
    return std::any_of(rules.begin(), rules.end(),
                       [&](const RecognitionRule& r) { return known(r.knownExtensions); }) ||
           std::any_of(holders.begin(), holders.end(),
                       [&](const Container& c) { return known(c.knownExtensions); });
}

}  // namespace zx::names
