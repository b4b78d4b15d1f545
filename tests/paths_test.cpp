// SPDX-License-Identifier: GPL-2.0-or-later
// File names taken apart and put together: the command line's own names cut at '/' and '\' on
// every system, the disk's at the system's separators only.
#include <gtest/gtest.h>

#include <string>

#include "app/paths.h"

namespace zx {
namespace {

using namespace cli;

TEST(Names, TheCommandLinesNamesCutAtEitherSeparator) {
    struct Row {
        std::string name, base, parent;
    };
    const Row rows[] = {
        {"in/sub/x.scr", "x.scr", "in/sub"},
        {"in\\sub\\x.scr", "x.scr", "in\\sub"},
        {"in\\sub/x.scr", "x.scr", "in\\sub"},
        {"x.scr", "x.scr", ""},
        {"/x.scr", "x.scr", ""},  // a leading separator alone: no parent
        {"in/", "", "in"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(baseName(row.name), row.base) << row.name;
        EXPECT_EQ(parentFolder(row.name), row.parent) << row.name;
    }
    EXPECT_EQ(joinedName("o", "x.bmp"), "o/x.bmp");
    EXPECT_EQ(joinedName("o/", "x.bmp"), "o/x.bmp");
    EXPECT_EQ(joinedName("o\\", "x.bmp"), "o\\x.bmp");
    EXPECT_EQ(joinedName("", "x.bmp"), "x.bmp");
    EXPECT_EQ(withoutTrailingSeparators("in//"), "in");
    EXPECT_EQ(withoutTrailingSeparators("in\\/"), "in");
    EXPECT_EQ(withoutTrailingSeparators("/"), "/");
}

TEST(Names, FurtherPicturesAreNumberedBeforeTheExtension) {
    const std::pair<std::pair<std::string, int>, std::string> rows[] = {
        {{"out.bmp", 1}, "out.bmp"},         {{"out.bmp", 2}, "out-2.bmp"},
        {{"a.b.png", 10}, "a.b-10.png"},     {{"dir.d/out", 3}, "dir.d/out-3"},
        {{"dir.d\\out", 2}, "dir.d\\out-2"}, {{"tape.d/pic.gif", 2}, "tape.d/pic-2.gif"},
    };
    for (const auto& [asked, expected] : rows) {
        EXPECT_EQ(nthOutputName(asked.first, asked.second), expected) << asked.first;
    }
}

TEST(Names, TheDiskCutsAtTheSystemsSeparators) {
    EXPECT_EQ(folderPart("a/b/c.bmp"), "a/b/");
    EXPECT_EQ(lastPart("a/b/c.bmp"), "c.bmp");
    EXPECT_EQ(folderPart("c.bmp"), "");
    EXPECT_EQ(folderPart("/c.bmp"), "/");
#ifdef _WIN32
    EXPECT_EQ(folderPart("a\\b\\c.bmp"), "a\\b\\");
    EXPECT_EQ(folderPart("C:c.bmp"), "C:");
#else
    // A '\' is a character of a POSIX name like any other: the file lies in the current folder.
    EXPECT_EQ(folderPart("a\\b\\c.bmp"), "");
    EXPECT_EQ(lastPart("a\\b\\c.bmp"), "a\\b\\c.bmp");
    EXPECT_EQ(folderPart("C:c.bmp"), "");
#endif
}

}  // namespace
}  // namespace zx
