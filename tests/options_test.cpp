// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <limits>

#include "app/paths.h"
#include "app/options.h"

namespace zx {
namespace {

using namespace cli;

// One row of the classic option table: the words, then what the scan must give for each field.
// Words that change nothing leave 0, false, false, 100, false and no warning, so a row departs
// from those values only where its words take effect.
struct OptionCase {
    std::vector<std::string> words;  // after the program's own name
    // A negative number is refused with a warning and leaves 0, while "-m" without a number gives
    // 0 silently.
    int32_t modeSteps;
    bool flash;
    bool inverse;
    // A refused scale leaves 100. Unlike "-m", a bare "-s" counts as refused.
    int32_t scalePercent;
    // Set by an "f" directly after the "s", before the number; after the number the same letter
    // means flash. In "-sff" the first "f" sets this, the missing number brings the warning, and
    // the second "f" sets flash. A later "-s60" changes the scale but does not clear it.
    bool bilinear;
    // One entry per refused value, in word order and with repeats kept: "-m-1", "-s0", "-m-3" give
    // M, W, M.
    std::vector<Message> warnings;
};

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
const Message W = Message::wrongScale;
const Message M = Message::wrongMode;

// Unknown letters, as in "-x" and "-F", are passed over without a warning.
const OptionCase kOptionCases[] = {
    {{"-m1f"}, 1, true, false, 100, false, {}},
    {{"-fi"}, 0, true, true, 100, false, {}},
    {{"-x", "-F", "--"}, 0, false, false, 100, false, {}},
    {{"-"}, 0, false, false, 100, false, {}},
    {{"-m-2"}, 0, false, false, 100, false, {M}},
    {{"-m-2i"}, 0, false, true, 100, false, {M}},  // the "-2" left over is skipped, "i" still read
    {{"-m"}, 0, false, false, 100, false, {}},
    {{"-s0"}, 0, false, false, 100, false, {W}},
    {{"-s"}, 0, false, false, 100, false, {W}},
    {{"-sf"}, 0, false, false, 100, true, {W}},
    {{"-s-5"}, 0, false, false, 100, false, {W}},
    {{"-s100"}, 0, false, false, 100, false, {}},
    {{"-sf100"}, 0, false, false, 100, true, {}},
    {{"-s50f"}, 0, true, false, 50, false, {}},
    {{"-sff"}, 0, true, false, 100, true, {W}},
    {{"-sf50", "-s60"}, 0, false, false, 60, true, {}},
    {{"-m2", "-m3"}, 3, false, false, 100, false, {}},
    {{"-m-1", "-s0", "-m-3"}, 0, false, false, 100, false, {M, W, M}},
    {{"-M5", "-S20"}, 0, false, false, 100, false, {}},  // capitals mean nothing
    // Beyond 32 bits the number saturates; a scale past 14780 % is refused.
    {{"-m99999999999"}, kMax, false, false, 100, false, {}},
    {{"-m-99999999999"}, 0, false, false, 100, false, {M}},
    {{"-s14780"}, 0, false, false, 14780, false, {}},
    {{"-s14781"}, 0, false, false, 100, false, {W}},
    {{"-s99999999999"}, 0, false, false, 100, false, {W}},
};

TEST(Options, ScanTable) {
    for (const OptionCase& c : kOptionCases) {
        std::vector<std::string> words = {"zxconv"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        // The operand has to come last, because classic option words after an operand are no
        // longer read as options.
        words.push_back("pic.scr");
        const ScannedCommandLine scan = scanCommandLine(words);
        const std::string label = ::testing::PrintToString(c.words);
        EXPECT_EQ(scan.options.modeSteps, c.modeSteps) << label;
        EXPECT_EQ(scan.options.flash, c.flash) << label;
        EXPECT_EQ(scan.options.inverse, c.inverse) << label;
        EXPECT_EQ(scan.options.scalePercent, c.scalePercent) << label;
        EXPECT_EQ(scan.options.bilinear, c.bilinear) << label;
        EXPECT_EQ(scan.warnings, c.warnings) << label;
        // Also shows that no word of the row, a lone "-" included, was taken for the input name.
        EXPECT_EQ(scan.options.inputName, "pic.scr") << label;
    }
}

// "-f" stands before the first operand and is read; "-i" stands after it and becomes the output
// name, so inverse stays false.
TEST(Options, OperandsEndTheOptions) {
    const std::vector<std::string> words = {"zxconv", "-f", "pic.scr", "-i", "more"};
    const ScannedCommandLine scan = scanCommandLine(words);
    EXPECT_TRUE(scan.options.flash);
    EXPECT_FALSE(scan.options.inverse);
    EXPECT_EQ(scan.options.inputName, "pic.scr");
    EXPECT_EQ(scan.options.outputName, "-i");  // the second operand, whatever it begins with
}

// Without an operand the input name is an empty optional, which a caller can tell from a name that
// was given.
TEST(Options, OnlyOptionWordsNameNoInput) {
    const std::vector<std::string> words = {"zxconv", "-f"};
    EXPECT_FALSE(scanCommandLine(words).options.inputName.has_value());
}

TEST(Options, ProgramName) {
    // The name starts after the last separator, whichever of the two kinds that is: "mixed\dir/zx"
    // is cut at the slash. A separator in first position does not count as a cut.
    const std::pair<const char*, const char*> cases[] = {
        {"zxconv", "zxconv"},
        {"/usr/bin/zxconv", "zxconv"},
        {"C:\\tools\\zxconv.exe", "zxconv.exe"},
        {"mixed\\dir/zx", "zx"},
        {"/zxconv", "/zxconv"},  // a leading separator and no other: the whole word
        {"\\zxconv", "\\zxconv"},
    };
    for (const auto& [word, expected] : cases) EXPECT_EQ(programNameOf(word), expected) << word;
}

TEST(Options, OutputName) {
    // Everything after the last dot gives way to "bmp", and no dot is added where there was none,
    // hence "picbmp". The dot is looked for in the whole text, so "old.dir\pic" is cut inside its
    // folder name.
    const std::pair<const char*, const char*> cases[] = {
        {"pic.scr", "pic.bmp"},         {"a.b.scr", "a.b.bmp"},
        {"pic", "picbmp"},              {"old.dir\\pic", "old.bmp"},
        {"dir/pic.$c", "dir/pic.bmp"},  {"pic.", "pic.bmp"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(makeOutputName(input), expected) << input;
}

}  // namespace
}  // namespace zx

namespace zx {
namespace {

using namespace cli;

// Long options, "--" and operands.
struct LongCase {
    std::vector<std::string> words;  // after the program's own name
    std::vector<std::string> operands;
    // Stays empty when the option is absent or its value is refused, as with "--format=jpg".
    std::optional<Format> format;
    std::optional<std::string> outDir;
    // 0 stands for not given; "--jobs=0" is itself refused, so the two cannot be confused.
    int32_t jobs;
    int32_t picture;
    bool list, help, version;
    // Both hold the text as typed: "--format=jpg" in one word, "--picture x" joined by a space, or
    // "--out-dir" alone when its value is missing.
    std::optional<std::string> unknown, badValue;
};

// Long options are still read after an operand, unlike classic ones. A bad or unknown option does
// not stop the scan: in "--picture x a" the "x" is used up as the refused value and "a" remains an
// operand.
const LongCase kLongCases[] = {
    {{"--help"}, {}, {}, {}, 0, 0, false, true, false, {}, {}},
    {{"--version", "a.scr"}, {"a.scr"}, {}, {}, 0, 0, false, false, true, {}, {}},
    {{"--format=png", "a.scr"}, {"a.scr"}, Format::png, {}, 0, 0, false, false, false, {}, {}},
    {{"--format", "gif", "a.scr"}, {"a.scr"}, Format::gif, {}, 0, 0, false, false, false, {}, {}},
    {{"--out-dir=out", "a", "b"}, {"a", "b"}, {}, "out", 0, 0, false, false, false, {}, {}},
    {{"a", "--out-dir", "o", "b"}, {"a", "b"}, {}, "o", 0, 0, false, false, false, {}, {}},
    {{"--jobs=8", "--picture=3", "--list", "t.tap"}, {"t.tap"}, {}, {}, 8, 3, true, false, false, {}, {}},
    // "--" ends the options: every later word is an operand, however it begins.
    {{"--", "--help", "-f"}, {"--help", "-f"}, {}, {}, 0, 0, false, false, false, {}, {}},
    {{"a.scr", "b.scr", "c.scr"}, {"a.scr", "b.scr", "c.scr"}, {}, {}, 0, 0, false, false, false, {}, {}},
    // Classic option words after an operand are operands.
    {{"a.scr", "-f", "-"}, {"a.scr", "-f", "-"}, {}, {}, 0, 0, false, false, false, {}, {}},
    {{"--bogus", "a.scr"}, {"a.scr"}, {}, {}, 0, 0, false, false, false, "--bogus", {}},
    {{"--format=jpg", "a"}, {"a"}, {}, {}, 0, 0, false, false, false, {}, "--format=jpg"},
    {{"--jobs=0", "a"}, {"a"}, {}, {}, 0, 0, false, false, false, {}, "--jobs=0"},
    {{"--picture", "x", "a"}, {"a"}, {}, {}, 0, 0, false, false, false, {}, "--picture x"},
    {{"--help=1"}, {}, {}, {}, 0, 0, false, false, false, {}, "--help=1"},
    {{"a", "--out-dir"}, {"a"}, {}, {}, 0, 0, false, false, false, {}, "--out-dir"},
    // "--" followed by a digit or nothing is no long option.
    {{"--5", "a"}, {"a"}, {}, {}, 0, 0, false, false, false, {}, {}},
};

TEST(Options, LongOptionTable) {
    for (const LongCase& c : kLongCases) {
        // No operand is appended here, since each row lists its own and some have none.
        std::vector<std::string> words = {"zxconv"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const ScannedCommandLine scan = scanCommandLine(words);
        const ConversionOptions& o = scan.options;
        const std::string label = ::testing::PrintToString(c.words);
        EXPECT_EQ(o.operands, c.operands) << label;
        EXPECT_EQ(o.format, c.format) << label;
        EXPECT_EQ(o.outDir, c.outDir) << label;
        EXPECT_EQ(o.jobs, c.jobs) << label;
        EXPECT_EQ(o.picture, c.picture) << label;
        EXPECT_EQ(o.list, c.list) << label;
        EXPECT_EQ(o.help, c.help) << label;
        EXPECT_EQ(o.version, c.version) << label;
        // For rows with an empty expectation, this and the next check prove that nothing was
        // complained about.
        EXPECT_EQ(scan.unknownOption, c.unknown) << label;
        EXPECT_EQ(scan.badValue, c.badValue) << label;
        // The first two operands are still the classic input and output names.
        EXPECT_EQ(o.inputName.has_value(), !c.operands.empty()) << label;
        // Guards the index below; rows with fewer than two operands leave the output name
        // unchecked.
        if (c.operands.size() > 1) {
            EXPECT_EQ(o.outputName, c.operands[1]) << label;
        }
    }
}

}  // namespace
}  // namespace zx
