// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/paths.h"

namespace zx::cli {
namespace {

// The same value that rfind returns for no match, so both kinds of position can be compared with
// it.
constexpr size_t kNone = std::string_view::npos;

// The position of the last character of `name` that `separates`, or kNone.
template <class Rule>
size_t lastSeparator(std::string_view name, Rule separates) {
    // The test comes before the decrement, so index 0 is still examined and an empty name ends the
    // loop at once.
    for (size_t i = name.size(); i-- > 0;) {
        if (separates(name[i])) return i;
    }
    return kNone;
}

// Where a folder part ends by the system's rule: a separator, or a drive's ':' on Windows.
bool endsFolderPart(char c) {
#ifdef _WIN32
    if (c == ':') return true;
#endif
    return isSeparator(c);
}

size_t lastClassicSeparator(std::string_view name) {
    return lastSeparator(name, isClassicSeparator);
}

}  // namespace

std::string folderPart(const std::string& name) {
    const size_t cut = lastSeparator(name, endsFolderPart);
    // Keeping the separator means that folderPart and lastPart joined together give the whole name
    // back.
    return cut == kNone ? std::string() : name.substr(0, cut + 1);
}

std::string lastPart(const std::string& name) { return name.substr(folderPart(name).size()); }

std::string baseName(const std::string& name) {
    const size_t cut = lastClassicSeparator(name);
    return cut == kNone ? name : name.substr(cut + 1);
}

std::string parentFolder(const std::string& name) {
    const size_t cut = lastClassicSeparator(name);
    return cut == kNone || cut == 0 ? std::string() : name.substr(0, cut);
}

// Removes a whole run of separators: "dir//" becomes "dir", and "//" becomes "/".
std::string withoutTrailingSeparators(std::string name) {
    while (name.size() > 1 && isClassicSeparator(name.back())) name.pop_back();
    return name;
}

std::string joinedName(const std::string& folder, const std::string& name) {
    // Without this case a bare name would gain a leading "/" and point at the root folder.
    if (folder.empty()) return name;
    return isClassicSeparator(folder.back()) ? folder + name : folder + "/" + name;
}

std::string withExtension(const std::string& name, std::string_view extension) {
    const size_t cut = lastClassicSeparator(name);
    const size_t dot = name.rfind('.');
    // The dot must lie beyond the first character of the base name. In "a.d/pic" the dot (1) is
    // before the separator (3), and in "dir/.hidden" it directly follows it, so both names keep
    // all their text and gain the extension.
    const bool hasExtension = dot != kNone && (cut == kNone || dot > cut + 1) && dot > 0;
    return (hasExtension ? name.substr(0, dot) : name) + "." + std::string(extension);
}

std::string nthOutputName(const std::string& first, int n) {
    if (n <= 1) return first;
    const size_t cut = lastClassicSeparator(first);
    const size_t dot = first.rfind('.');
    // Unlike in withExtension, a dot that starts the base name counts: for n = 2, "out/.png" gives
    // "out/-2.png".
    const bool hasExtension = dot != kNone && (cut == kNone || dot > cut);
    const std::string stem = hasExtension ? first.substr(0, dot) : first;
    const std::string extension = hasExtension ? first.substr(dot) : std::string();
    return stem + "-" + std::to_string(n) + extension;
}

std::string programNameOf(std::string_view firstWord) {
    const size_t cut = lastClassicSeparator(firstWord);
    // A separator at the very end leaves an empty name, since only a leading one is excepted.
    if (cut == kNone || cut == 0) return std::string(firstWord);
    return std::string(firstWord.substr(cut + 1));
}

std::string makeOutputName(std::string_view inputName) {
    const size_t dot = inputName.rfind('.');
    // The dot itself is kept, so "pic.scr" becomes "pic." and then "pic.bmp". derivedName in
    // app/run.cpp replaces the last three characters, so the result must end in exactly three
    // letters of extension.
    std::string name(dot == kNone ? inputName : inputName.substr(0, dot + 1));
    return name + "bmp";
}

}  // namespace zx::cli
