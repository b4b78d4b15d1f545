// SPDX-License-Identifier: GPL-2.0-or-later
// What the library reads, by name: the entries of zxconv_reads_entry from the kinds' and
// containers' rows, and the output refusal rule.
#include <array>
#include <string>
#include <vector>

#include "api/library.h"
#include "containers/container.h"

namespace zx {
namespace {

// Extensions of the files the library reads: an existing output with one of them is a picture
// file of someone's, and is not replaced.
constexpr std::array<std::string_view, 29> kPictureExtensions = {
    ".scr", ".img", ".mc",  ".mcx", ".rgb", ".888", ".plc", ".bit", ".ch8", ".fnt",
    ".chr", ".tap", ".tzx", ".pzx", ".csw", ".sna", ".z80", ".szx", ".sp",  ".snp",
    ".slt", ".zxs", ".trd", ".scl", ".p3d", ".zx",  ".gz",  ".bz2", ".zip",
};

struct ReadsEntry {
    std::string name;
    const char* what;
    std::string extensions;
    bool builtIn;
};

// Appends an extension to a space-separated list unless it is there already.
void addExtension(std::string& list, std::string_view extension) {
    if (extension.empty()) return;
    std::string_view rest = list;
    while (!rest.empty()) {
        const size_t space = rest.find(' ');
        if (rest.substr(0, space) == extension) return;
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    if (!list.empty()) list.push_back(' ');
    list.append(extension);
}

std::vector<ReadsEntry> makeEntries() {
    std::vector<ReadsEntry> entries;
    for (const RecognitionRule& rule : recognitionRules()) {
        ReadsEntry* entry = nullptr;
        for (ReadsEntry& e : entries) {
            if (e.name == rule.name) entry = &e;
        }
        if (!entry) entry = &entries.emplace_back(ReadsEntry{std::string(rule.name), "kind", "", true});
        addExtension(entry->extensions, rule.extension);
    }
    for (const Container& c : containers()) {
        // Tapes, snapshots and compressed files are read through libspectrum.
        const std::string_view name = c.name;
        const bool throughLibspectrum =
            name == "TAP" || name == "TZX" || name == "snapshot" || name == "compressed";
        entries.push_back(ReadsEntry{c.name, "container", "",
                                     !throughLibspectrum || ZXCONV_HAVE_LIBSPECTRUM != 0});
    }
    return entries;
}

const std::vector<ReadsEntry>* entries() {
    try {
        static const std::vector<ReadsEntry> made = makeEntries();
        return &made;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

bool isPictureFileName(std::string_view name) {
    const std::optional<std::string> extension = extensionOf(name);
    if (!extension) return false;
    // Hobeta names: "$c", "!c" …
    if (extension->size() > 1 && ((*extension)[1] == '$' || (*extension)[1] == '!')) return true;
    for (std::string_view known : kPictureExtensions) {
        if (sameExtension(*extension, known)) return true;
    }
    return false;
}

}  // namespace zx

extern "C" {

size_t zxconv_reads_count(void) {
    const std::vector<zx::ReadsEntry>* all = zx::entries();
    return all ? all->size() : 0;
}

int zxconv_reads_entry(size_t index, zxconv_reads* entry) {
    if (!entry) return ZXCONV_INVALID_ARGUMENT;
    *entry = {"", "", "", 0};
    const std::vector<zx::ReadsEntry>* all = zx::entries();
    if (!all) return ZXCONV_NO_MEMORY;
    if (index >= all->size()) return ZXCONV_INVALID_ARGUMENT;
    const zx::ReadsEntry& e = (*all)[index];
    *entry = {e.name.c_str(), e.what, e.extensions.c_str(), e.builtIn ? 1 : 0};
    return ZXCONV_OK;
}

}  // extern "C"
