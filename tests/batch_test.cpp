// SPDX-License-Identifier: GPL-2.0-or-later
// Batches on files held in memory, through the same run as the executable: where each input's
// output goes, and several operands and --out-dir converted with their messages and summary.
#include <gtest/gtest.h>

#include <sstream>

#include "app/batch.h"
#include "app/paths.h"
#include "app/run.h"
#include "samples/testcard.h"
#include "support/container_seeds.h"
#include "support/pictures.h"

namespace zx {
namespace {

using namespace cli;

using Bytes = std::vector<uint8_t>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Fills a file with a screen made from `seed`. The files of one tree get different seeds, so that
// an output written from the wrong input can show up when bytes are compared.
Bytes busy(uint32_t seed) {
    const auto screen = bench::makeBusyScreen(seed);
    return Bytes(screen.begin(), screen.end());
}

// in/a.b.scr  in/noext  in/sub/x.scr  in/.h.scr  in/.d/y.scr  in/text.txt  one.scr
MemoryFiles tree() {
    MemoryFiles files;
    // The folders are entered by hand beside the files. `in/.d` and `in/.h.scr` are there to be
    // passed over: no plan or run below that walks `in` lists them.
    for (const char* folder : {"in", "in/sub", "in/.d"}) files.folders.insert(folder);
    const auto card = makeTestCard();
    files.files["in/a.b.scr"] = Bytes(card.begin(), card.end());
    files.files["in/noext"] = busy(1);
    files.files["in/sub/x.scr"] = busy(2);
    files.files["in/.h.scr"] = busy(3);
    files.files["in/.d/y.scr"] = busy(4);
    // Five bytes make no picture, yet planning still gives the file an output (`o/text.bmp`). Only
    // the run finds out, and counts it under "not pictures".
    files.files["in/text.txt"] = Bytes(5, 't');
    files.files["one.scr"] = busy(5);
    return files;
}

// Only a dot inside the last path component starts an extension, and not when it is the first
// character there: `dir.d/pic` and `.hidden` gain `.bmp`, while `a.` has its empty extension
// replaced. Both slash and backslash end a folder name.
TEST(BatchNaming, TheLastExtensionIsReplaced) {
    const std::pair<std::string, std::string> rows[] = {
        {"a.b.scr", "a.b.bmp"}, {"pic", "pic.bmp"},           {"dir.d/pic", "dir.d/pic.bmp"},
        {".hidden", ".hidden.bmp"}, {"a.", "a.bmp"},            {"in/x.scr", "in/x.bmp"},
        {"dir.d\\pic", "dir.d\\pic.bmp"},
    };
    for (const auto& [name, expected] : rows) EXPECT_EQ(withExtension(name, "bmp"), expected) << name;
    EXPECT_EQ(withExtension("pic.scr", "png"), "pic.png");
}

TEST(BatchPlan, EachOperandsOutputs) {
    struct Row {
        std::vector<std::string> operands;
        // When empty, the place follows from the operands: a lone folder `in` goes to `in-bmp` or
        // `in-gif` by format, and several files each get their output beside the input.
        std::optional<std::string> outDir;
        Format format;
        Pairs plan;  // input, output
    };
    // Expected both for `in o` and for `--out-dir=o in`. Paths below the operand are kept, so
    // `in/sub/x.scr` lands in `o/sub`, not directly in `o`.
    const Pairs mirrored = {{"in/a.b.scr", "o/a.b.bmp"},
                            {"in/noext", "o/noext.bmp"},
                            {"in/sub/x.scr", "o/sub/x.bmp"},
                            {"in/text.txt", "o/text.bmp"}};
    // In the row with `a.b.mc`, two inputs want `o/a.b.png`. Their whole names differ, so they
    // become `a.b.scr.png` and `a.b.mc.png`. Both `x.scr` inputs keep `o/x.png`, and that clash is
    // left to the run. Operands that don't exist are planned too.
    const Row rows[] = {
        {{"in"}, std::nullopt, Format::bmp,
         {{"in/a.b.scr", "in-bmp/a.b.bmp"},
          {"in/noext", "in-bmp/noext.bmp"},
          {"in/sub/x.scr", "in-bmp/sub/x.bmp"},
          {"in/text.txt", "in-bmp/text.bmp"}}},
        {{"in/"}, std::nullopt, Format::gif,
         {{"in/a.b.scr", "in-gif/a.b.gif"},
          {"in/noext", "in-gif/noext.gif"},
          {"in/sub/x.scr", "in-gif/sub/x.gif"},
          {"in/text.txt", "in-gif/text.gif"}}},
        {{"in", "o"}, std::nullopt, Format::bmp, mirrored},
        {{"in"}, "o", Format::bmp, mirrored},
        {{"in/sub/x.scr", "one.scr", "missing"}, "o/p", Format::png,
         {{"in/sub/x.scr", "o/p/x.png"}, {"one.scr", "o/p/one.png"}, {"missing", "o/p/missing.png"}}},
        {{"in/sub/x.scr", "one.scr", "in/noext"}, std::nullopt, Format::bmp,
         {{"in/sub/x.scr", "in/sub/x.bmp"}, {"one.scr", "one.bmp"}, {"in/noext", "in/noext.bmp"}}},
        // The output folder inside the input folder is not walked.
        {{"in"}, "in/sub", Format::bmp,
         {{"in/a.b.scr", "in/sub/a.b.bmp"},
          {"in/noext", "in/sub/noext.bmp"},
          {"in/text.txt", "in/sub/text.bmp"}}},
        {{"in/sub", "one.scr"}, "o", Format::bmp,
         {{"in/sub/x.scr", "o/x.bmp"}, {"one.scr", "o/one.bmp"}}},
        // Inputs that would write one name: those of different whole names go under them, those
        // of one whole name keep it (the first with a picture writes it); the names alone decide.
        {{"in/a.b.scr", "a.b.mc", "in/sub/x.scr", "x.scr", "missing/a.b"}, "o", Format::png,
         {{"in/a.b.scr", "o/a.b.scr.png"}, {"a.b.mc", "o/a.b.mc.png"}, {"in/sub/x.scr", "o/x.png"},
          {"x.scr", "o/x.png"}, {"missing/a.b", "o/a.png"}}},
        // An input that is the name itself (an earlier run's output) moves no other input.
        {{"one.scr", "in/noext", "one.bmp"}, std::nullopt, Format::bmp,
         {{"one.scr", "one.bmp"}, {"in/noext", "in/noext.bmp"}, {"one.bmp", "one.bmp"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.operands.front() + (row.outDir ? " --out-dir=" + *row.outDir : ""));
        // Planning may change the files, as the output folder check below shows, so each row
        // starts from a fresh tree.
        MemoryFiles files = tree();
        ConversionOptions options;
        options.operands = row.operands;
        options.outDir = row.outDir;
        Pairs plan;
        // The pairs are compared as a sequence, so the order of the plan is tested too: operands
        // as given, and a folder's files in the order listed.
        for (const BatchInput& entry : planBatch(options, row.format, files)) {
            plan.emplace_back(entry.input, entry.output);
        }
        EXPECT_EQ(plan, row.plan);
        // Planning alone must leave the output folder in place, even a nested one such as `o/p`,
        // of which the tree has no part.
        if (row.outDir) {
            EXPECT_TRUE(files.facts(*row.outDir).directory);
        }
    }
}

// What one run leaves behind: exit status, both text streams, and the files as they stand
// afterwards, inputs included.
struct Ran {
    int status;
    std::string out, err;
    MemoryFiles files;
};

// Takes the files by value, so a caller can use one starting set for many runs. The program name
// goes in front because `run` gets the words as a full command line.
Ran runOn(MemoryFiles files, std::vector<std::string> words) {
    words.insert(words.begin(), "zxconv");
    std::ostringstream out, err;
    const int status = run(words, files, out, err);
    return {status, out.str(), err.str(), std::move(files)};
}

// What a run of the one input makes, in memory.
Bytes single(const MemoryFiles& files, const std::string& input, const std::string& picture = "") {
    std::vector<std::string> words = {input, "ref.bmp"};
    if (!picture.empty()) words.insert(words.begin(), "--picture=" + picture);
    Ran ran = runOn(files, words);
    EXPECT_EQ(ran.status, 0) << input << ": " << ran.out;
    // If the run wrote nothing, the index yields empty bytes. The status check above has by then
    // recorded the failure, and the caller's comparison goes on.
    return ran.files.files["ref.bmp"];
}

TEST(BatchRun, SeveralOperandsAndOutDirInMemory) {
    MemoryFiles start = tree();
    // The disk gives four pictures, written as `disk.bmp`, `disk-2.bmp` and so on, but counts as
    // one input in the summary: with `in/sub/x.scr` that makes "2 converted".
    start.files["disk.trd"] = containerseeds::trd(containerseeds::diskFiles());
    struct Row {
        std::vector<std::string> words;
        std::string err;
        int status;
        Pairs outputs;  // output, input ("input#n": its nth picture)
        std::vector<std::string> unwritable = {};
    };
    const Row rows[] = {
        {{"--out-dir=o", "in", "missing.scr"},
         "Cannot open missing.scr\n3 converted, 1 not pictures, 1 failed\n", 1,
         {{"o/a.b.bmp", "in/a.b.scr"}, {"o/noext.bmp", "in/noext"}, {"o/sub/x.bmp", "in/sub/x.scr"}}},
        {{"one.scr", "in/noext", "in/sub/x.scr"}, "3 converted, 0 not pictures, 0 failed\n", 0,
         {{"one.bmp", "one.scr"}, {"in/noext.bmp", "in/noext"}, {"in/sub/x.bmp", "in/sub/x.scr"}}},
        {{"--out-dir=o", "disk.trd", "in/sub/x.scr", "in/sub"},
         "Cannot create o/x.bmp: also the output of in/sub/x.scr\n"
         "2 converted, 0 not pictures, 1 failed\n",
         1,
         {{"o/disk.bmp", "disk.trd#1"}, {"o/disk-2.bmp", "disk.trd#2"}, {"o/disk-3.bmp", "disk.trd#3"},
          {"o/disk-4.bmp", "disk.trd#4"}, {"o/x.bmp", "in/sub/x.scr"}}},
        {{"--jobs=3", "in", "o"},
         "Cannot create o/noext.bmp\n2 converted, 1 not pictures, 1 failed\n", 1,
         {{"o/a.b.bmp", "in/a.b.scr"}, {"o/sub/x.bmp", "in/sub/x.scr"}}, {"o/noext.bmp"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.words.front());
        // A fresh copy for each row, so that outputs of an earlier row can't be mistaken for those
        // of this one.
        MemoryFiles files = start;
        files.unwritable = row.unwritable;
        const Ran ran = runOn(files, row.words);
        EXPECT_EQ(ran.err, row.err);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.status, row.status);
        // Comparing the complete list of new names also catches an output that should not exist,
        // such as one for `in/text.txt` or for an unwritable name.
        std::vector<std::string> added, wanted;
        for (const auto& [name, bytes] : ran.files.files) {
            if (!start.files.count(name)) added.push_back(name);
        }
        for (const auto& [output, input] : row.outputs) wanted.push_back(output);
        // The new names are gathered in name order, while the rows list outputs in reading order.
        // Sorting matters for the disk: '-' comes before '.', so `o/disk-2.bmp` precedes
        // `o/disk.bmp`.
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(added, wanted);
        for (const auto& [output, input] : row.outputs) {
            // `disk.trd#3` splits into the file `disk.trd` and the picture `3`. Without a '#',
            // `find` gives `npos`, and `substr(0, npos)` is the whole name.
            const size_t hash = input.find('#');
            const Bytes expected = single(start, input.substr(0, hash),
                                          hash == std::string::npos ? "" : input.substr(hash + 1));
            const auto found = ran.files.files.find(output);
            EXPECT_TRUE(found != ran.files.files.end() && found->second == expected) << output;
        }
        // The inputs must come through the run unchanged.
        for (const auto& [name, bytes] : start.files) EXPECT_TRUE(ran.files.files.at(name) == bytes);
    }
}

// --update by the files' times: an output no older than its input is kept, and stays that input's
// own, so that a later input of the same whole name does not take it; an older one is made again.
TEST(BatchRun, UpdateKeepsWhatIsUpToDateAndItsName) {
    MemoryFiles start = tree();
    start.files["more/x.scr"] = busy(6);
    // Filler that no conversion would produce, so kept and rewritten outputs can be told apart by
    // their bytes.
    start.files["o/x.bmp"] = Bytes(7, 'o');
    start.files["o/noext.bmp"] = Bytes(7, 'n');
    // `o/x.bmp` at 20 is newer than `in/sub/x.scr` at 10 and is kept. `more/x.scr` at 30 is newer
    // than that output, but the name is already taken, so it fails. `o/noext.bmp` at 5 is older
    // than its input at 10 and is made again.
    start.modified = {{"in/sub/x.scr", 10}, {"more/x.scr", 30}, {"o/x.bmp", 20},
                      {"in/noext", 10}, {"o/noext.bmp", 5}};
    start.now = 40;
    // The kept output must hold its name with one job or eight, so the claim can't depend on which
    // input is finished first.
    for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
        SCOPED_TRACE(jobs);
        const Ran ran = runOn(start, {jobs, "--update", "--verbose", "--out-dir=o", "in/sub/x.scr",
                                      "more/x.scr", "in/noext"});
        EXPECT_EQ(ran.err,
                  "Skipped in/sub/x.scr: o/x.bmp is up to date\n"
                  "Cannot create o/x.bmp: also the output of in/sub/x.scr\n"
                  "1 converted, 0 not pictures, 1 failed, 1 up to date\n");
        EXPECT_EQ(ran.status, 1);
        EXPECT_TRUE(ran.files.files.at("o/x.bmp") == Bytes(7, 'o'));
        EXPECT_TRUE(ran.files.files.at("o/noext.bmp") == single(start, "in/noext"));
    }
}

TEST(BatchRun, OneJobAndManyGiveTheSameInMemory) {
    MemoryFiles start = tree();
    // Seeds 10 to 49 stay clear of the 1 to 5 used by `tree()`.
    for (int k = 0; k < 40; ++k) start.files["in/m" + std::to_string(k) + ".scr"] = busy(uint32_t(10 + k));
    start.files["in/m7.scr"] = Bytes(3, 0);  // no picture
    start.unwritable = {"o/m20.bmp", "o/m31.bmp"};
    // `in/a.b.scr` is reached twice, by the walk and by name, so its second turn fails. The 45
    // inputs are the 4 visible ones of `in`, the 40 added here and this repeat: 40 converted, 2
    // not pictures, 3 failed.
    const Ran one = runOn(start, {"--jobs=1", "--out-dir=o", "in", "in/a.b.scr"});
    const Ran many = runOn(start, {"--jobs=16", "--out-dir=o", "in", "in/a.b.scr"});
    EXPECT_EQ(one.err,
              "Cannot create o/m20.bmp\nCannot create o/m31.bmp\n"
              "Cannot create o/a.b.bmp: also the output of in/a.b.scr\n"
              "40 converted, 2 not pictures, 3 failed\n");
    // Messages must come in the order of the inputs, not in the order the jobs finish.
    EXPECT_EQ(many.err, one.err);
    EXPECT_EQ(many.status, 1);
    // Compares names and contents of all files, inputs and outputs alike.
    EXPECT_TRUE(many.files.files == one.files.files);
}

}  // namespace
}  // namespace zx
