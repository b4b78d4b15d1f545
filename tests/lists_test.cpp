// SPDX-License-Identifier: GPL-2.0-or-later
// The lists of what zxconv reads, wherever they are written out for people: the manual page's
// kinds, containers and picture-file extensions, and the page's file picker, against the rows
// the library gives through zxconv_reads_entry and zxconv_is_picture_file_name.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "zxconv/zxconv.h"

namespace {

std::string sourceFile(const std::string& name) {
    std::ifstream in(std::string(ZXCONV_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<zxconv_reads> readsEntries() {
    std::vector<zxconv_reads> entries;
    for (size_t i = 0; i < zxconv_reads_count(); ++i) {
        zxconv_reads entry;
        EXPECT_EQ(zxconv_reads_entry(i, &entry), ZXCONV_OK) << i;
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::string> words(const std::string& list) {
    std::vector<std::string> out;
    std::istringstream in(list);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// The lines of the manual page from the one that is `heading` (".SH NAME" or ".SS Name") up to
// the next heading of the same level or above.
std::string manualSection(const std::string& manual, const std::string& heading) {
    const size_t start = manual.find("\n" + heading + "\n");
    if (start == std::string::npos) return {};
    const std::regex next(heading.starts_with(".SH") ? "\n\\.SH " : "\n\\.S[HS] ");
    std::smatch found;
    const std::string rest = manual.substr(start + 1);
    return std::regex_search(rest, found, next) ? rest.substr(0, size_t(found.position(0)))
                                                : rest;
}

std::string escapedForRegex(const std::string& text) {
    return std::regex_replace(text, std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&");
}

// What a section's ".B word" and ".BR word ," lines set in bold, in order: the first word only.
std::vector<std::string> boldWords(const std::string& section, const std::string& pattern) {
    std::vector<std::string> out;
    const std::regex line("\n\\.BR? (" + pattern + ")(?= |\n)");
    for (std::sregex_iterator i(section.begin(), section.end(), line), end; i != end; ++i) {
        out.push_back((*i)[1]);
    }
    return out;
}

// The extensions the manual page lists under "Existing picture files": those of the files
// zxconv reads, which it will not write over.
std::set<std::string> manualExtensions() {
    const std::string section = manualSection(sourceFile("zxconv.1"), ".SS Existing picture files");
    const std::vector<std::string> found = boldWords(section, "\\.[a-z0-9]+");
    return {found.begin(), found.end()};
}

TEST(ReadsEntries, AreKindsThenContainersEachNamedOnceWithLowerCaseExtensions) {
    const std::vector<zxconv_reads> entries = readsEntries();
    ASSERT_FALSE(entries.empty());
    std::set<std::string> names;
    bool containers = false;
    for (const zxconv_reads& e : entries) {
        const std::string what = e.what;
        ASSERT_TRUE(what == "kind" || what == "container") << e.name << ": " << what;
        EXPECT_FALSE(containers && what == "kind") << e.name << " comes after a container";
        containers = containers || what == "container";
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " twice";
        EXPECT_TRUE(e.built_in == 0 || e.built_in == 1) << e.name;
        const std::string list = e.extensions;
        EXPECT_EQ(list.find("  "), std::string::npos) << e.name << ": \"" << list << '"';
        EXPECT_TRUE(list.empty() || (list.front() != ' ' && list.back() != ' ')) << e.name;
        for (const std::string& extension : words(list)) {
            EXPECT_TRUE(std::regex_match(extension, std::regex("\\.[a-z0-9]+")))
                << e.name << ": " << extension;
        }
    }
    EXPECT_TRUE(containers);
    zxconv_reads past;
    EXPECT_EQ(zxconv_reads_entry(entries.size(), &past), ZXCONV_INVALID_ARGUMENT);
    EXPECT_EQ(zxconv_reads_entry(0, nullptr), ZXCONV_INVALID_ARGUMENT);
}

// The manual page's list of picture-file extensions is the entries' extensions, and the very
// list of names the library takes for files it reads.
TEST(ManualPage, ListsEveryExtensionTheLibraryReads) {
    const std::set<std::string> manual = manualExtensions();
    ASSERT_FALSE(manual.empty());
    std::set<std::string> rows;
    for (const zxconv_reads& e : readsEntries()) {
        for (const std::string& extension : words(e.extensions)) {
            EXPECT_TRUE(manual.count(extension)) << e.name << "'s " << extension
                                                 << " is missing from zxconv.1";
            rows.insert(extension);
        }
    }
    // And nothing more: the manual page lists the rows' extensions, no other.
    EXPECT_EQ(manual, rows);
    for (const std::string& extension : manual) {
        std::string upper = "PIC" + extension;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(zxconv_is_picture_file_name(("pic" + extension).c_str()), 1) << extension;
        EXPECT_EQ(zxconv_is_picture_file_name(upper.c_str()), 1) << upper;
    }
    // Names near the list's, and the outputs' own, are not picture files.
    for (const char* name : {"pic.bmp", "pic.png", "pic.gif", "pic.sc", "pic.scrx", "pic.tap.bak",
                             "scr", "pic.", "old.scr/pic"}) {
        EXPECT_EQ(zxconv_is_picture_file_name(name), 0) << name;
    }
}

// The manual page's --list names are the kinds of the entries, each once.
TEST(ManualPage, NamesEveryKindAsTheLibraryNamesIt) {
    const std::string section = manualSection(sourceFile("zxconv.1"), ".SH PICTURE KINDS");
    const size_t list = section.find("names the kinds in one word each:");
    ASSERT_NE(list, std::string::npos);
    const std::vector<std::string> manual =
        boldWords(section.substr(list, section.find("\n.SS", list) - list), "[A-Za-z0-9]+");
    std::vector<std::string> library;
    for (const zxconv_reads& e : readsEntries()) {
        if (std::string(e.what) == "kind") library.push_back(e.name);
    }
    EXPECT_EQ(std::set<std::string>(manual.begin(), manual.end()),
              std::set<std::string>(library.begin(), library.end()));
    EXPECT_EQ(manual.size(), library.size());
}

// Each container of the entries has its paragraph under CONTAINERS, named in its heading.
TEST(ManualPage, DescribesEveryContainer) {
    const std::string section = manualSection(sourceFile("zxconv.1"), ".SH CONTAINERS");
    std::vector<std::string> headings;
    const std::regex heading("\n\\.TP\n\\.B ([^\n]+)");
    for (std::sregex_iterator i(section.begin(), section.end(), heading), end; i != end; ++i) {
        headings.push_back((*i)[1]);
    }
    ASSERT_FALSE(headings.empty());
    for (const zxconv_reads& e : readsEntries()) {
        if (std::string(e.what) != "container") continue;
        const std::regex word("(^|[ ,])" + escapedForRegex(e.name) + "s?([ ,]|$)",
                              std::regex::icase);
        bool found = false;
        for (const std::string& h : headings) found = found || std::regex_search(h, word);
        EXPECT_TRUE(found) << e.name << " has no paragraph under CONTAINERS in zxconv.1";
    }
}

// The page builds its picker's list from the entries at start-up: neither its script nor its
// HTML spells an extension of the files read (as '.scr' or in a pattern such as \.(tap|tzx)).
TEST(WebPage, SpellsNoExtensionOfItsOwn) {
    for (const char* file : {"web/app.js", "web/index.html"}) {
        const std::string text = sourceFile(file);
        ASSERT_FALSE(text.empty()) << file;
        for (const std::string& extension : manualExtensions()) {
            const std::regex spelled("[.|(]" + extension.substr(1) + "\\b");
            EXPECT_FALSE(std::regex_search(text, spelled)) << file << " spells " << extension;
        }
    }
}

}  // namespace
