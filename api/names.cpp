// SPDX-License-Identifier: GPL-2.0-or-later
// What the library reads, by name: the entries of zxconv_reads_entry from the kinds' and
// containers' rows, and the output refusal rule.
#include <array>
#include <string>
#include <vector>

#include "api/library.h"
#include "containers/container.h"
#include "containers/names.h"

namespace zx {
namespace {

// Builds one table on first use, with a row for each name among the recognition rules and then one
// for each container, and serves it by index to the C functions at the end. The strings they hand
// out point into that table or at the rows' literals, so callers free nothing and an index keeps
// its meaning for the whole run. When the table cannot be built, the count is 0 and the other
// calls return ZXCONV_NO_MEMORY.
struct ReadsEntry {
    std::string name;
    const char* what;
    std::string extensions;
    bool builtIn;
    std::string_view sizes = {}, holds = {};
};

// Appends an extension to a space-separated list unless it is there already.
void addExtension(std::string& list, std::string_view extension) {
    // An empty extension would leave a stray space at the end of a list that already holds
    // something.
    if (extension.empty()) return;
    std::string_view rest = list;
    while (!rest.empty()) {
        const size_t space = rest.find(' ');
        // Whole words are compared: adding "sc" to "scr mlt" meets "scr" and "mlt", equals neither
        // and is appended.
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
        // Rules that share a name are merged into one entry, which keeps the place of the first of
        // them.
        for (ReadsEntry& e : entries) {
            if (e.name == rule.name) entry = &e;
        }
        if (!entry) {
            const KindFacts* facts = kindFacts(rule.name);
            // Growing the vector may move its elements, so this pointer is good only until the
            // next entry is added.
            entry = &entries.emplace_back(ReadsEntry{std::string(rule.name), "kind", "", true,
                                                     facts ? facts->sizes : "", facts ? facts->holds : ""});
        }
        for (std::string_view extension : rule.knownExtensions) addExtension(entry->extensions, extension);
    }
    for (const Container& c : containers()) {
        // A container that needs libspectrum is listed even in a build without it, with builtIn
        // false.
        ReadsEntry& entry = entries.emplace_back(
            ReadsEntry{c.name, "container", "", !c.throughLibspectrum || ZXCONV_HAVE_LIBSPECTRUM != 0,
                       "any", c.holds});
        for (std::string_view extension : c.knownExtensions) addExtension(entry.extensions, extension);
    }
    return entries;
}

const std::vector<ReadsEntry>* entries() {
    try {
        // If makeEntries throws, the static stays uninitialised and the next call tries again; the
        // exception must not reach the C callers.
        static const std::vector<ReadsEntry> made = makeEntries();
        return &made;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

bool isPictureFileName(std::string_view name) { return names::isPictureFileName(name); }

}  // namespace zx

extern "C" {

size_t zxconv_reads_count(void) {
    const std::vector<zx::ReadsEntry>* all = zx::entries();
    return all ? all->size() : 0;
}

int zxconv_reads_entry(size_t index, zxconv_reads* entry) {
    // Once past this test the entry is filled with empty strings, so a later failure still leaves
    // the caller readable text.
    if (!entry) return ZXCONV_INVALID_ARGUMENT;
    *entry = {"", "", "", 0};
    const std::vector<zx::ReadsEntry>* all = zx::entries();
    if (!all) return ZXCONV_NO_MEMORY;
    if (index >= all->size()) return ZXCONV_INVALID_ARGUMENT;
    const zx::ReadsEntry& e = (*all)[index];
    *entry = {e.name.c_str(), e.what, e.extensions.c_str(), e.builtIn ? 1 : 0};
    return ZXCONV_OK;
}

int zxconv_reads_about(size_t index, const char** sizes, const char** holds) {
    if (!sizes || !holds) return ZXCONV_INVALID_ARGUMENT;
    *sizes = *holds = "";
    const std::vector<zx::ReadsEntry>* all = zx::entries();
    if (!all) return ZXCONV_NO_MEMORY;
    if (index >= all->size()) return ZXCONV_INVALID_ARGUMENT;
    // Views of the rows' literals, each followed by its terminating zero.
    *sizes = (*all)[index].sizes.data();
    *holds = (*all)[index].holds.data();
    // A default-constructed view has a null data pointer; the caller gets "" in its place.
    if (!*sizes) *sizes = "";
    if (!*holds) *holds = "";
    return ZXCONV_OK;
}

}  // extern "C"
