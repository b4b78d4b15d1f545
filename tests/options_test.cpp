#include <gtest/gtest.h>

#include <limits>

#include "app/options.h"

namespace zx {
namespace {

struct OptionCase {
    std::vector<std::string> words;  // after the program's own name
    int32_t modeSteps;
    bool flash;
    bool inverse;
    int32_t scalePercent;
    bool bilinear;
    std::vector<Message> warnings;
};

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
const Message W = Message::wrongScale;
const Message M = Message::wrongMode;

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
        words.push_back("pic.scr");
        const ScannedCommandLine scan = scanCommandLine(words);
        const std::string label = ::testing::PrintToString(c.words);
        EXPECT_EQ(scan.options.modeSteps, c.modeSteps) << label;
        EXPECT_EQ(scan.options.flash, c.flash) << label;
        EXPECT_EQ(scan.options.inverse, c.inverse) << label;
        EXPECT_EQ(scan.options.scalePercent, c.scalePercent) << label;
        EXPECT_EQ(scan.options.bilinear, c.bilinear) << label;
        EXPECT_EQ(scan.warnings, c.warnings) << label;
        EXPECT_EQ(scan.options.inputName, "pic.scr") << label;
    }
}

TEST(Options, OperandsEndTheOptions) {
    const std::vector<std::string> words = {"zxconv", "-f", "pic.scr", "-i", "more"};
    const ScannedCommandLine scan = scanCommandLine(words);
    EXPECT_TRUE(scan.options.flash);
    EXPECT_FALSE(scan.options.inverse);
    EXPECT_EQ(scan.options.inputName, "pic.scr");
    EXPECT_EQ(scan.options.outputName, "-i");  // the second operand, whatever it begins with
}

TEST(Options, OnlyOptionWordsNameNoInput) {
    const std::vector<std::string> words = {"zxconv", "-f"};
    EXPECT_FALSE(scanCommandLine(words).options.inputName.has_value());
}

TEST(Options, ProgramName) {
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
    const std::pair<const char*, const char*> cases[] = {
        {"pic.scr", "pic.bmp"},         {"a.b.scr", "a.b.bmp"},
        {"pic", "picbmp"},              {"old.dir\\pic", "old.bmp"},
        {"dir/pic.$c", "dir/pic.bmp"},  {"pic.", "pic.bmp"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(makeOutputName(input), expected) << input;
}

}  // namespace
}  // namespace zx
