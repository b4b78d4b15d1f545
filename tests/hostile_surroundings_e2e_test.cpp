// SPDX-License-Identifier: GPL-2.0-or-later
// The built executable in surroundings that fight it: a reader that goes away (SIGPIPE), a
// file-size limit (SIGXFSZ), standard descriptors closed at the start, and signals at random
// moments of a batch. Each of these once depended on timing, so each row runs many times; after
// every run no temporary file is left and the summary and the exit status are right.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "helpers.h"
#include "samples/testcard.h"

namespace zx {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::readBytes;
using test::TempDir;
using test::temporariesBelow;
using test::writeBytes;

constexpr int kInputs = 6;
const Bytes kEarlier = {'o', 'l', 'd'};  // an output of an earlier run  // in b/: 1.scr … 6.scr

Bytes testCard() {
    const auto card = makeTestCard();
    return Bytes(card.begin(), card.end());
}

// Runs a /bin/sh script in `cwd` with $Z the converter; what the script prints to its standard
// output, and its exit status.
test::RunResult runScript(const std::string& script, const std::string& cwd) {
    const std::string command =
        "cd " + test::shellQuote(cwd) + " && Z=" + test::shellQuote(ZXCONV_EXE) + "; " + script;
    return test::runShell(command);
}

// The BMP file a plain run makes of the test card, magnified four times when `big`.
Bytes reference(bool big) {
    const TempDir scratch;
    writeBytes(scratch / "a.scr", testCard());
    std::vector<std::string> args;
    if (big) args.push_back("-s400");
    args.push_back(scratch / "a.scr");
    args.push_back(scratch / "a.bmp");
    EXPECT_EQ(test::runConverter(args).status, 0);
    return readBytes(scratch / "a.bmp");
}

struct Row {
    const char* label;
    // Run with `sh` in a folder holding a.scr and b/1.scr … b/6.scr (each the test card); the
    // script ends by printing "rc=<the converter's status>".
    const char* script;
    const char* printed;  // all the script prints, whole (a regex)
    std::function<void(const TempDir&)> check;
    bool plainMemory = false;  // a ceiling on the address space, which a sanitizer cannot run under
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

void expectBatchOutputs(const TempDir& dir, const Bytes& wanted) {
    for (int k = 1; k <= kInputs; ++k) {
        const std::string name = dir / ("b-bmp/" + std::to_string(k) + ".bmp");
        EXPECT_TRUE(readBytes(name) == wanted) << name << " is not the picture";
    }
}

void expectNoBatchOutputs(const TempDir& dir) {
    for (int k = 1; k <= kInputs; ++k) {
        EXPECT_FALSE(fs::exists(dir / ("b-bmp/" + std::to_string(k) + ".bmp")));
    }
}

TEST(HostileSurroundings, EachRowManyTimes) {
    constexpr int kRuns = 12;
    const Bytes big = reference(true), plain = reference(false);
    const Row rows[] = {
        // A pipe whose reader has gone: the picture's write fails with EPIPE.
        {"standard output to a pipe whose reader is gone",
         "{ { $Z -s400 a.scr - 2>err; echo \"rc=$?\" >&3; } | true; } 3>&1; cat err",
         "rc=1\nCannot create -\nzxconv: -: Broken pipe\n", [](const TempDir&) {}},
        // Standard error to such a pipe: the summary's write fails, the batch does not.
        {"a batch whose standard error is a pipe whose reader is gone",
         "{ { $Z -s400 b 2>&1; echo \"rc=$?\" >&3; } | true; } 3>&1",
         "rc=0\n", [&](const TempDir& dir) { expectBatchOutputs(dir, big); }},
        {"a batch whose messages go to a reader that reads one line",
         "{ { $Z -s400 --out-dir=b-bmp b nothing.scr 2>&1; echo \"rc=$?\" >&3; } | head -1; } 3>&1",
         "(Cannot open nothing.scr: No such file or directory\nrc=1\n|"
         "rc=1\nCannot open nothing.scr: No such file or directory\n)",
         [&](const TempDir& dir) { expectBatchOutputs(dir, big); }},
        // A file-size limit of 100 blocks: a magnified picture does not fit, a plain one does.
        {"one file past the file-size limit",
         "(ulimit -f 100; $Z -s400 a.scr big.bmp; echo \"rc=$?\") 2>&1",
         "Cannot create big.bmp: File too large\nrc=1\n",
         [](const TempDir& dir) { EXPECT_FALSE(fs::exists(dir / "big.bmp")); }},
        {"a batch past the file-size limit",
         "(ulimit -f 100; $Z --jobs=3 -s400 b; echo \"rc=$?\") 2>&1",
         "(Cannot create b-bmp/[1-6].bmp: File too large\n){6}"
         "0 converted, 0 not pictures, 6 failed\nrc=1\n",
         [](const TempDir& dir) { expectNoBatchOutputs(dir); }},
        {"a batch under the file-size limit",
         "(ulimit -f 1000; $Z b; echo \"rc=$?\") 2>&1",
         "6 converted, 0 not pictures, 0 failed\nrc=0\n",
         [&](const TempDir& dir) { expectBatchOutputs(dir, plain); }},
        // A closed descriptor is opened on /dev/null: no output file takes its number.
        {"a batch with standard error closed",
         "$Z --jobs=4 -s400 --out-dir=b-bmp b/1.scr b/2.scr n1.scr b/3.scr b/4.scr n2.scr b/5.scr "
         "b/6.scr 2>&-; echo \"rc=$?\"",
         "rc=1\n",
         [&](const TempDir& dir) { expectBatchOutputs(dir, big); }},
        {"one file with standard output closed",
         "$Z a.scr c.bmp >&-; echo \"rc=$?\"",
         "rc=0\n", [&](const TempDir& dir) { EXPECT_TRUE(readBytes(dir / "c.bmp") == plain); }},
        {"one file with every standard descriptor closed",
         "$Z a.scr c.bmp <&- >&- 2>&-; echo \"rc=$?\"", "rc=0\n",
         [&](const TempDir& dir) { EXPECT_TRUE(readBytes(dir / "c.bmp") == plain); }},
        // 40 MB of address space: a picture magnified fifty times needs more, and so do a
        // batch's 64 threads' stacks.
        {"one file when memory runs out",
         "(ulimit -v 40000; $Z -s5000 a.scr big.bmp; echo \"rc=$?\") 2>&1",
         "Cannot allocate memory!!!\nrc=1\n",
         [](const TempDir& dir) { EXPECT_FALSE(fs::exists(dir / "big.bmp")); }, true},
        {"a batch when memory runs out",
         "(ulimit -v 40000; $Z --jobs=64 -s5000 b; echo \"rc=$?\") 2>&1",
         "(Cannot allocate memory!!!\n){6}0 converted, 0 not pictures, 6 failed\nrc=1\n",
         [](const TempDir& dir) { expectNoBatchOutputs(dir); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.plainMemory && kSanitized) continue;
        for (int run = 0; run < kRuns; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            const TempDir dir;
            writeBytes(dir / "a.scr", testCard());
            fs::create_directory(dir / "b");
            for (int k = 1; k <= kInputs; ++k) {
                writeBytes(dir / ("b/" + std::to_string(k) + ".scr"), testCard());
            }
            const test::RunResult result = runScript(row.script, dir.path().string());
            EXPECT_TRUE(std::regex_match(result.output, std::regex(row.printed))) << result.output;
            row.check(dir);
            EXPECT_EQ(temporariesBelow(dir.path()), std::vector<std::string>{});
            if (testing::Test::HasFailure()) break;  // one failing run tells enough
        }
    }
}

// A batch of magnified pictures replacing files of an earlier run (so each goes through a
// temporary), and SIGINT or SIGTERM at a random moment of it, once or twice
// (the second soon after the first), thirty times. The first signal lets the files in progress
// finish, prints the summary and ends with 128 + the signal; a second one ends the process by
// the signal; a signal before the batch has begun ends it by the signal too. Never is a
// temporary file left.
TEST(HostileSurroundings, SignalsAtRandomMomentsLeaveNoTemporary) {
    constexpr int kRuns = 30;
    constexpr int kFiles = 100;
    std::mt19937 random(std::random_device{}());
    for (int run = 0; run < kRuns; ++run) {
        const int number = random() % 2 ? SIGINT : SIGTERM;
        const bool twice = random() % 2;
        const int firstAfter = int(random() % 200);  // milliseconds
        const int secondAfter = int(random() % 50);
        SCOPED_TRACE("run " + std::to_string(run) + ": " + strsignal(number) + " after " +
                     std::to_string(firstAfter) + " ms" +
                     (twice ? ", again after " + std::to_string(secondAfter) + " ms" : ""));
        const TempDir dir;
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
        for (int k = 0; k < kFiles; ++k) {
            writeBytes(dir / ("in/p" + std::to_string(100 + k) + ".scr"), testCard());
            writeBytes(dir / ("out/p" + std::to_string(100 + k) + ".bmp"), kEarlier);
        }
        const pid_t child = test::spawnConverter(
            {"--jobs=4", "-s400", "--out-dir=" + (dir / "out"), dir / "in"}, dir / "err");
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(firstAfter));
        kill(child, number);
        if (twice) {
            std::this_thread::sleep_for(std::chrono::milliseconds(secondAfter));
            kill(child, number);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const Bytes errBytes = readBytes(dir / "err");
        const std::string err(errBytes.begin(), errBytes.end());
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), number);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            // Stopped by the first signal (which says so), or done before it came.
            std::smatch summary;
            ASSERT_TRUE(std::regex_match(
                err, summary,
                std::regex("(Interrupted: [0-9]+ files not started\n)?"
                           "([0-9]+) converted, 0 not pictures, 0 failed\n")))
                << err;
            const size_t converted = std::stoul(summary[2]);
            EXPECT_TRUE(WEXITSTATUS(status) == 128 + number ||
                        (WEXITSTATUS(status) == 0 && converted == size_t(kFiles)))
                << WEXITSTATUS(status) << ", " << err;
            size_t written = 0;
            for (const auto& entry : fs::directory_iterator(dir / "out")) {
                written += entry.file_size() != kEarlier.size();
            }
            EXPECT_EQ(written, converted);
        }
        EXPECT_EQ(temporariesBelow(dir.path()), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace zx
