// SPDX-License-Identifier: GPL-2.0-or-later
// The names of the files zxconv reads, as the rows declare them: the names an output may not
// take over, the Hobeta names, and that the names play no part in recognising a file or in the
// containers' claims.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "containers/container.h"
#include "containers/hobeta.h"
#include "containers/names.h"
#include "kinds/registry.h"

namespace zx {
namespace {

using names::isPictureFileName;
using names::NamedFiles;
using names::namedFiles;

// Every extension an existing output is kept for, besides the Hobeta names.
const std::set<std::string> kPictureExtensions = {
    ".scr", ".img", ".mc",  ".mcx", ".rgb", ".888", ".plc", ".bit", ".ch8", ".fnt",
    ".chr", ".tap", ".tzx", ".pzx", ".csw", ".sna", ".z80", ".szx", ".sp",  ".snp",
    ".slt", ".zxs", ".trd", ".scl", ".p3d", ".zx",  ".gz",  ".bz2", ".zip",
    ".dsk", ".mdr", ".nex", ".rzx",
    // The Spectrum family's other pictures.
    ".gsc", ".ch4", ".ch6", ".mlt", ".ifl", ".mc4", ".mg1", ".mg2", ".mg4", ".mg8",
    ".atr", ".hlr", ".3",   ".stl", ".chx", ".sev", ".bsc", ".bmc4", ".bsp",
    ".shc", ".shr", ".hrg", ".grf", ".sxg", ".nxi", ".sl2", ".slr", ".zxp",
};

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(PictureNames, TheRowsGiveEachExtensionOnce) {
    std::multiset<std::string> given;
    for (const NamedFiles& named : namedFiles()) {
        EXPECT_FALSE(named.extensions.empty()) << named.name;
        for (std::string_view e : named.extensions) {
            EXPECT_TRUE(e.size() > 1 && e[0] == '.') << named.name << " " << e;
            EXPECT_TRUE(
                std::none_of(e.begin(), e.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
                << named.name << " " << e << " is not lower case";
            given.insert(std::string(e));
        }
    }
    EXPECT_EQ(std::set<std::string>(given.begin(), given.end()), kPictureExtensions);
    for (const std::string& e : kPictureExtensions) EXPECT_EQ(given.count(e), 1u) << e;
}

TEST(PictureNames, EveryKnownExtensionInAnyCaseAndFolderIsRefused) {
    for (const std::string& e : kPictureExtensions) {
        for (const std::string& name :
             {"out" + e, "OUT" + upper(e), "pictures/out" + e, "C:\\pictures\\out" + e, "a.b.c" + e,
              "folder.bmp/out" + e}) {
            EXPECT_TRUE(isPictureFileName(name)) << name;
        }
    }
}

TEST(PictureNames, HobetaNamesAreRefused) {
    for (const char* name : {"game.$c", "GAME.$B", "game.!c", "game.!C", "disk/game.$#", "game.$",
                             "game.!", "game.$cd"}) {
        EXPECT_TRUE(isPictureFileName(name)) << name;
    }
}

TEST(PictureNames, NearMissesAreNotRefused) {
    for (const char* name : {
             "out.bmp",
             "out.BMP",
             "out.png",
             "out.gif",
             "out.scrx",
             "out.sc",
             "out.s",
             "scr",
             "outscr",
             "out_scr",
             "out.",
             "out",
             "",
             "out.tap.bmp",  // the last one counts
             "out.c$",
             "out.x!c",
             "out$c",  // no Hobeta mark
             "pictures.scr/out",
             "pictures.scr\\out",
             "pictures.$c/out",  // a folder's dot
             "pictures.tap/",
             "C:\\pictures.trd\\out",
             "dir.zip/sub.dir/out",
         }) {
        EXPECT_FALSE(isPictureFileName(name)) << name;
    }
}

// The names are for people: a kind's own names other than its recognition extension do not
// recognise a file, and a container's names other than its claimed ones do not make it tried.
TEST(PictureNames, NamesAreNotRecognition) {
    const InputBuffer zeros{};
    for (const RecognitionRule& rule : recognitionRules()) {
        for (std::string_view e : rule.knownExtensions) {
            if (e == rule.extension) continue;
            EXPECT_EQ(recognise(std::string(e), zeros, 100), nullptr) << rule.name << " " << e;
        }
    }
    for (const Container& c : containers()) {
        for (std::string_view e : c.knownExtensions) {
            const bool claimed =
                std::find(c.extensions.begin(), c.extensions.end(), e) != c.extensions.end();
            EXPECT_EQ(c.claims(std::string(e), {}, 0), claimed) << c.name << " " << e;
        }
    }
}

// Only "$" names are unwrapped; "!" names are Hobeta names all the same.
TEST(PictureNames, HobetaUnwrappingAndNamingDiffer) {
    struct Case {
        const char* extension;
        bool unwrapped, named;
    };
    for (const Case& c :
         {Case{".$c", true, true}, Case{".$B", true, true}, Case{".!c", false, true},
          Case{".c", false, false}, Case{".$", true, true}, Case{".", false, false},
          Case{"$c", false, false}}) {
        EXPECT_EQ(isHobetaExtension(std::string(c.extension)), c.unwrapped) << c.extension;
        EXPECT_EQ(isHobetaName(c.extension), c.named) << c.extension;
    }
    EXPECT_FALSE(isHobetaExtension(std::nullopt));
}

}  // namespace
}  // namespace zx
