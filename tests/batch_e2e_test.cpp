// SPDX-License-Identifier: GPL-2.0-or-later
// Batches end to end: the built executable on folders the tests build. Every row starts from the
// same tree, runs one command and is checked whole: standard error (standard output stays
// empty), the exit status, every file the run added (each the same bytes as a run of that one
// input makes) and nothing else, every file that was there before unchanged.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <regex>

#include "helpers.h"
#include "samples/testcard.h"
#include "support/container_seeds.h"
#include "support/pictures.h"

extern char** environ;

namespace zx {
namespace {

namespace fs = std::filesystem;
using test::Apart;
using test::Bytes;
using test::readBytes;
using test::runApart;
using test::runConverter;
using test::shellQuote;
using test::TempDir;
using test::temporariesBelow;
using test::writeBytes;

bool root() { return geteuid() == 0; }

void put(const TempDir& dir, const std::string& name, const Bytes& bytes) {
    fs::create_directories((dir.path() / name).parent_path());
    writeBytes(dir / name, bytes);
}

Bytes card() {
    const auto screen = makeTestCard();
    return Bytes(screen.begin(), screen.end());
}

Bytes busy(uint32_t seed) {
    const auto screen = bench::makeBusyScreen(seed);
    return Bytes(screen.begin(), screen.end());
}

Bytes disk() { return containerseeds::trd(containerseeds::diskFiles()); }  // four pictures

Bytes containerFixture(const std::string& name) {
    return readBytes(std::string(ZXCONV_SAMPLES) + "/../tests/fixtures/containers/" + name);
}

// The tree every row starts from.
//   in/a.b.scr  in/noext  in/sub/x.scr  in/text.txt (not a picture)
//   in/.hidden.scr  in/.dot/z.scr (hidden)  in/link.scr -> ../real/r.scr  in/linked -> ../real
//   real/r.scr  more/x.scr  more/p.scr  more/p.bmp (a screen by its length)  more/disk.trd
//   plain (a file)
void buildTree(const TempDir& dir) {
    put(dir, "in/a.b.scr", card());
    put(dir, "in/noext", busy(1));
    put(dir, "in/sub/x.scr", busy(2));
    put(dir, "in/text.txt", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', '\n'});
    put(dir, "in/.hidden.scr", card());
    put(dir, "in/.dot/z.scr", card());
    put(dir, "real/r.scr", busy(3));
    fs::create_symlink("../real/r.scr", dir.path() / "in/link.scr");
    fs::create_directory_symlink("../real", dir.path() / "in/linked");
    put(dir, "more/x.scr", card());
    put(dir, "more/p.scr", busy(4));
    put(dir, "more/p.bmp", busy(5));
    put(dir, "more/disk.trd", disk());
    put(dir, "plain", Bytes(10, 'x'));
}

// Every regular file below the folder (symlinks not followed), by relative name.
std::map<std::string, Bytes> filesBelow(const fs::path& folder) {
    std::map<std::string, Bytes> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.symlink_status().type() == fs::file_type::regular) {
            found[fs::relative(entry.path(), folder).string()] = readBytes(entry.path().string());
        }
    }
    return found;
}

// What a run of the one input makes: "src" or "src#n" for the nth picture of a container.
Bytes singleRun(const TempDir& dir, const std::string& source, const std::string& extension) {
    const TempDir scratch;
    const std::string reference = scratch / ("ref." + extension);
    std::vector<std::string> args;
    const size_t hash = source.find('#');
    if (hash != std::string::npos) args.push_back("--picture=" + source.substr(hash + 1));
    args.push_back(dir / source.substr(0, hash));
    args.push_back(reference);
    const auto result = runConverter(args);
    EXPECT_EQ(result.status, 0) << source << ": " << result.output;
    return readBytes(reference);
}

struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string err;  // standard error, whole
    int status;
    // Every file the run adds, and the input it comes from.
    std::vector<std::pair<std::string, std::string>> outputs;
    // Modes set after the tree is built (and restored before it is compared).
    std::vector<std::pair<std::string, fs::perms>> modes = {};
    bool asUserOnly = false;  // root reads and writes past the modes
    // Files added to the tree for this row; an output among them is replaced.
    std::vector<std::pair<std::string, Bytes>> extra = {};
    // Anything else the row puts into the tree (a symlink, a named pipe).
    std::function<void(const TempDir&)> setup = {};
};

const fs::perms kNone = fs::perms::none;
const fs::perms kReadAndSearch = fs::perms::owner_read | fs::perms::owner_exec |
                                 fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;

const std::vector<std::pair<std::string, std::string>> kMirrored = {
    {"out/a.b.bmp", "in/a.b.scr"},
    {"out/link.bmp", "in/link.scr"},
    {"out/noext.bmp", "in/noext"},
    {"out/sub/x.bmp", "in/sub/x.scr"},
};

std::vector<std::pair<std::string, std::string>> mirroredInto(const std::string& folder,
                                                                const std::string& extension) {
    std::vector<std::pair<std::string, std::string>> outputs;
    for (auto [output, input] : kMirrored) {
        output.replace(0, 4, folder + "/");
        output.replace(output.size() - 3, 3, extension);
        outputs.emplace_back(output, input);
    }
    return outputs;
}

TEST(BatchEndToEnd, EachRowWritesExactlyItsOutputs) {
    const Row rows[] = {
        {"a folder mirrored below --out-dir; hidden entries and a symlinked folder skipped, a "
         "symlinked file followed, a file that is no picture counted",
         {"--out-dir=out", "in"}, "4 converted, 1 not pictures, 0 failed\n", 0, kMirrored},
        {"a folder and its output folder", {"in", "out"},
         "4 converted, 1 not pictures, 0 failed\n", 0, kMirrored},
        {"a folder alone goes beside itself", {"in/"}, "4 converted, 1 not pictures, 0 failed\n", 0,
         mirroredInto("in-bmp", "bmp")},
        {"--format=png", {"--format=png", "--out-dir=out", "in"},
         "4 converted, 1 not pictures, 0 failed\n", 0, mirroredInto("out", "png")},
        {"--format=png on a folder alone", {"--format=png", "in"},
         "4 converted, 1 not pictures, 0 failed\n", 0, mirroredInto("in-png", "png")},
        {"several files, each beside itself", {"in/a.b.scr", "in/noext", "in/sub/x.scr"},
         "3 converted, 0 not pictures, 0 failed\n", 0,
         {{"in/a.b.bmp", "in/a.b.scr"}, {"in/noext.bmp", "in/noext"}, {"in/sub/x.bmp", "in/sub/x.scr"}}},
        {"files into --out-dir by their base names", {"--out-dir=new/deep", "in/sub/x.scr", "real/r.scr"},
         "2 converted, 0 not pictures, 0 failed\n", 0,
         {{"new/deep/x.bmp", "in/sub/x.scr"}, {"new/deep/r.bmp", "real/r.scr"}}},
        {"two inputs for one output: the first wins", {"--out-dir=out", "in/sub/x.scr", "more/x.scr"},
         "Cannot create out/x.bmp: also the output of in/sub/x.scr\n"
         "1 converted, 0 not pictures, 1 failed\n",
         1, {{"out/x.bmp", "in/sub/x.scr"}}},
        // Inputs of one base name each go under their whole name; of one whole name, the first
        // takes the name.
        {"two folders mirrored into one", {"--out-dir=out", "in/sub", "more"},
         "more/p.bmp and more/p.scr both make out/p.bmp: written as out/p.bmp.bmp\n"
         "more/p.scr and more/p.bmp both make out/p.bmp: written as out/p.scr.bmp\n"
         "Cannot create out/x.bmp: also the output of in/sub/x.scr\n"
         "4 converted, 0 not pictures, 1 failed\n",
         1,
         {{"out/x.bmp", "in/sub/x.scr"}, {"out/disk.bmp", "more/disk.trd#1"},
          {"out/disk-2.bmp", "more/disk.trd#2"}, {"out/disk-3.bmp", "more/disk.trd#3"},
          {"out/disk-4.bmp", "more/disk.trd#4"}, {"out/p.bmp.bmp", "more/p.bmp"},
          {"out/p.scr.bmp", "more/p.scr"}}},
        {"two inputs of one base name beside each other",
         {"more/loading.scr", "more/loading.bin", "in/noext"},
         "more/loading.scr and more/loading.bin both make more/loading.bmp: written as more/loading.scr.bmp\n"
         "more/loading.bin and more/loading.scr both make more/loading.bmp: written as more/loading.bin.bmp\n"
         "3 converted, 0 not pictures, 0 failed\n",
         0, {{"more/loading.scr.bmp", "more/loading.scr"}, {"more/loading.bin.bmp", "more/loading.bin"},
             {"in/noext.bmp", "in/noext"}},
         {}, false, {{"more/loading.scr", busy(11)}, {"more/loading.bin", busy(12)}}},
#if ZXCONV_HAVE_LIBSPECTRUM
        {"three tapes of one base name, every picture kept", {"--out-dir=out", "t"},
         "t/two.pzx and t/two.tap both make out/two.bmp: written as out/two.pzx.bmp\n"
         "t/two.tap and t/two.pzx both make out/two.bmp: written as out/two.tap.bmp\n"
         "t/two.tzx and t/two.pzx both make out/two.bmp: written as out/two.tzx.bmp\n"
         "3 converted, 0 not pictures, 0 failed\n",
         0,
         {{"out/two.pzx.bmp", "t/two.pzx#1"}, {"out/two.pzx-2.bmp", "t/two.pzx#2"},
          {"out/two.pzx-3.bmp", "t/two.pzx#3"}, {"out/two.tap.bmp", "t/two.tap#1"},
          {"out/two.tap-2.bmp", "t/two.tap#2"}, {"out/two.tap-3.bmp", "t/two.tap#3"},
          {"out/two.tzx.bmp", "t/two.tzx#1"}, {"out/two.tzx-2.bmp", "t/two.tzx#2"},
          {"out/two.tzx-3.bmp", "t/two.tzx#3"}},
         {}, false,
         {{"t/two.tap", containerFixture("two.tap")}, {"t/two.tzx", containerFixture("two.tzx")},
          {"t/two.pzx", containerFixture("two.pzx")}}},
#endif
        {"an input is never written over", {"--out-dir=more", "more/p.scr", "more/p.bmp"},
         "Cannot create more/p.bmp: it is an input of this run\n"
         "Cannot create more/p.bmp: it is an input of this run\n"
         "0 converted, 0 not pictures, 2 failed\n",
         1, {}},
        {"nor an input read earlier that has a picture", {"--out-dir=more", "more/p.bmp", "more/p.scr"},
         "Cannot create more/p.bmp: it is an input of this run\n"
         "Cannot create more/p.bmp: it is an input of this run\n"
         "0 converted, 0 not pictures, 2 failed\n",
         1, {}},
        // An input of the run is never written over, whatever it holds: the output of an earlier
        // run beside its picture is an input too, when the folder is walked again.
        {"an earlier run's output beside its picture is an input, kept", {"real", "real"},
         "Cannot create real/r.bmp: it is an input of this run\n"
         "0 converted, 1 not pictures, 1 failed\n",
         1, {}, {}, false, {{"real/r.bmp", Bytes(196666, 'B')}}},
        // The names are decided before any file is read: one that holds no picture still moves
        // the others to their whole names.
        {"inputs of one base name, one of them no picture",
         {"--out-dir=out", "in/text.txt", "more/text.scr", "more/text.mc"},
         "more/text.scr and in/text.txt both make out/text.bmp: written as out/text.scr.bmp\n"
         "more/text.mc and in/text.txt both make out/text.bmp: written as out/text.mc.bmp\n"
         "2 converted, 1 not pictures, 0 failed\n",
         0, {{"out/text.scr.bmp", "more/text.scr"}, {"out/text.mc.bmp", "more/text.mc"}}, {}, false,
         {{"more/text.scr", busy(9)}, {"more/text.mc", busy(10)}}},
        {"an output of one whole name goes to the first input that has a picture for it",
         {"--out-dir=out", "real/t/text.scr", "more/text.scr", "in/t/text.scr"},
         "Cannot create out/text.bmp: also the output of more/text.scr\n"
         "1 converted, 1 not pictures, 1 failed\n",
         1, {{"out/text.bmp", "more/text.scr"}}, {}, false,
         {{"real/t/text.scr", Bytes(10, 'x')}, {"more/text.scr", busy(9)}, {"in/t/text.scr", busy(10)}}},
        {"an output folder inside the input folder is not walked",
         {"--out-dir=in/sub", "in"},
         "3 converted, 1 not pictures, 0 failed\n", 0,
         {{"in/sub/a.b.bmp", "in/a.b.scr"}, {"in/sub/link.bmp", "in/link.scr"},
          {"in/sub/noext.bmp", "in/noext"}}},
        {"several pictures of one container", {"--out-dir=out", "more/disk.trd", "in/a.b.scr"},
         "2 converted, 0 not pictures, 0 failed\n", 0,
         {{"out/disk.bmp", "more/disk.trd#1"}, {"out/disk-2.bmp", "more/disk.trd#2"},
          {"out/disk-3.bmp", "more/disk.trd#3"}, {"out/disk-4.bmp", "more/disk.trd#4"},
          {"out/a.b.bmp", "in/a.b.scr"}}},
        {"one picture of each input", {"--picture=3", "--out-dir=out", "more/disk.trd", "in/noext"},
         "No picture 3 in in/noext\n1 converted, 0 not pictures, 1 failed\n", 1,
         {{"out/disk.bmp", "more/disk.trd#3"}}},
        {"a missing input", {"--out-dir=out", "in/a.b.scr", "nothing.scr", "in/text.txt"},
         "Cannot open nothing.scr: No such file or directory\n"
         "1 converted, 1 not pictures, 1 failed\n",
         1, {{"out/a.b.bmp", "in/a.b.scr"}}},
        {"only files that are no pictures", {"--out-dir=out", "in/text.txt", "plain"},
         "0 converted, 2 not pictures, 0 failed\n", 0, {}},
        {"an output folder that cannot be made: one message, no file read",
         {"--out-dir=plain/out", "in"}, "Cannot create plain/out: Not a directory\n", 1, {}},
        {"a mirror folder that cannot be made: once for each folder", {"in"},
         "Cannot create in-bmp: Not a directory\n"
         "Cannot create in-bmp/sub: Not a directory\n"
         "0 converted, 1 not pictures, 4 failed\n",
         1, {}, {}, false, {{"in-bmp", Bytes(3, 'x')}}},
        // --verbose: what is left out and what is no picture, in its place.
        {"--verbose names every skip and every file that is no picture",
         {"--verbose", "--out-dir=in/sub", "in"},
         "Skipped in/.dot: hidden\n"
         "Skipped in/.hidden.scr: hidden\n"
         "Skipped in/linked: a symlink to a folder\n"
         "Skipped in/sub: the output folder\n"
         "Cannot recognise in/text.txt\n"
         "3 converted, 1 not pictures, 0 failed\n",
         0,
         {{"in/sub/a.b.bmp", "in/a.b.scr"}, {"in/sub/link.bmp", "in/link.scr"},
          {"in/sub/noext.bmp", "in/noext"}}},
        // --update: an output older than its input is made again, a newer one kept, a missing
        // one made.
        {"--update converts only what is missing or older", {"--update", "--verbose", "--out-dir=out", "in"},
         "Skipped in/.dot: hidden\n"
         "Skipped in/.hidden.scr: hidden\n"
         "Skipped in/link.scr: out/link.bmp is up to date\n"
         "Skipped in/linked: a symlink to a folder\n"
         "Cannot recognise in/text.txt\n"
         "3 converted, 1 not pictures, 0 failed, 1 up to date\n",
         0, {{"out/a.b.bmp", "in/a.b.scr"}, {"out/noext.bmp", "in/noext"}, {"out/sub/x.bmp", "in/sub/x.scr"}},
         {}, false, {{"out/a.b.bmp", Bytes(7, 'o')}, {"out/link.bmp", Bytes(7, 'n')}},
         [](const TempDir& dir) {
             const auto now = fs::last_write_time(dir / "in/a.b.scr");
             fs::last_write_time(dir / "out/a.b.bmp", now - std::chrono::hours(1));
             fs::last_write_time(dir / "out/link.bmp", now + std::chrono::hours(1));
         }},
        {"--update alone says only the summary", {"--update", "--out-dir=out", "in/a.b.scr", "in/noext"},
         "1 converted, 0 not pictures, 0 failed, 1 up to date\n",
         0, {{"out/noext.bmp", "in/noext"}}, {}, false, {{"out/a.b.bmp", Bytes(7, 'o')}}},
        {"an unreadable file among readable ones", {"--out-dir=out", "in"},
         "Cannot open in/noext: Permission denied\n3 converted, 1 not pictures, 1 failed\n", 1,
         {{"out/a.b.bmp", "in/a.b.scr"}, {"out/link.bmp", "in/link.scr"}, {"out/sub/x.bmp", "in/sub/x.scr"}},
         {{"in/noext", kNone}}, true},
        {"an unreadable folder", {"--out-dir=out", "in"},
         "Cannot open in/sub: Permission denied\n3 converted, 1 not pictures, 1 failed\n", 1,
         {{"out/a.b.bmp", "in/a.b.scr"}, {"out/link.bmp", "in/link.scr"}, {"out/noext.bmp", "in/noext"}},
         {{"in/sub", kNone}}, true},
        {"an unwritable output folder", {"in", "real"},
         "Cannot create real/a.b.bmp: Permission denied\n"
         "Cannot create real/link.bmp: Permission denied\n"
         "Cannot create real/noext.bmp: Permission denied\n"
         "Cannot create real/sub: Permission denied\n"  // a folder it cannot make: said once
         "0 converted, 1 not pictures, 4 failed\n",
         1, {}, {{"real", kReadAndSearch}}, true},
        // The picture-file rule judges the file a symlink finally names: a tape behind the
        // output's name is kept.
        {"an output that is a symlink to a picture file is refused, the file kept",
         {"--out-dir=out", "in/a.b.scr", "in/sub/x.scr"},
         "Will not replace out/a.b.bmp: it is a picture file\n"
         "1 converted, 0 not pictures, 1 failed\n",
         1, {{"out/x.bmp", "in/sub/x.scr"}}, {}, false, {}, [](const TempDir& dir) {
             fs::create_directories(dir / "out");
             fs::create_symlink("../more/disk.trd", dir / "out/a.b.bmp");
         }},
        // A named pipe among the outputs would hold the run in its open: it is refused, and the
        // rest is converted.
        {"an output that is a named pipe is refused, the run goes on",
         {"--out-dir=out", "in/a.b.scr", "in/sub/x.scr"},
         "Cannot create out/a.b.bmp: not a regular file\n"
         "1 converted, 0 not pictures, 1 failed\n",
         1, {{"out/x.bmp", "in/sub/x.scr"}}, {}, false, {}, [](const TempDir& dir) {
             fs::create_directories(dir / "out");
             ASSERT_EQ(mkfifo((dir / "out/a.b.bmp").c_str(), 0644), 0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.asUserOnly && root()) continue;
        const TempDir dir;
        buildTree(dir);
        for (const auto& [name, bytes] : row.extra) put(dir, name, bytes);
        if (row.setup) row.setup(dir);
        std::map<std::string, Bytes> before = filesBelow(dir.path());
        std::map<std::string, std::string> expected(row.outputs.begin(), row.outputs.end());
        for (const auto& [name, source] : expected) before.erase(name);  // replaced
        for (const auto& [name, mode] : row.modes) fs::permissions(dir / name, mode);
        const Apart result = runApart(row.args, dir.path().string());
        for (const auto& [name, mode] : row.modes) {
            fs::permissions(dir / name, fs::perms::owner_all | kReadAndSearch);
        }
        EXPECT_EQ(result.err, row.err);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.status, row.status);

        std::map<std::string, Bytes> after = filesBelow(dir.path());
        for (const auto& [name, bytes] : before) {
            EXPECT_TRUE(after.count(name) && after[name] == bytes) << name << " changed";
            after.erase(name);
        }
        std::vector<std::string> added, wanted;
        for (const auto& [name, bytes] : after) added.push_back(name);
        for (const auto& [name, source] : expected) wanted.push_back(name);
        EXPECT_EQ(added, wanted);
        for (const auto& [name, source] : expected) {
            if (!after.count(name)) continue;
            EXPECT_TRUE(after[name] == singleRun(dir, source, name.substr(name.rfind('.') + 1)))
                << name << " is not what a run of " << source << " makes";
        }
    }
}

// A tree of some sixty inputs with every kind of outcome, converted with one job and with eight:
// the same messages, the same files.
TEST(BatchEndToEnd, OneJobAndEightJobsGiveTheSameBytes) {
    const TempDir dir;
    buildTree(dir);
    for (int k = 0; k < 50; ++k) {
        const std::string name = "more/m" + std::to_string(k) + (k % 7 == 3 ? ".txt" : ".scr");
        put(dir, name, k % 7 == 3 ? Bytes(100, uint8_t(k)) : busy(uint32_t(100 + k)));
    }
    put(dir, "more/sub/x.scr", busy(7));  // out/sub/x.bmp, as in/sub/x.scr's
    put(dir, "more/disk-2.scr", busy(8));  // the container's second picture's name
    std::string err[2];
    std::map<std::string, Bytes> written[2];
    for (int run = 0; run < 2; ++run) {
        const Apart result = runApart({run == 0 ? "--jobs=1" : "--jobs=8", "--out-dir=out", "in",
                                       "more", "in/a.b.scr", "missing.scr"},
                                      dir.path().string());
        EXPECT_EQ(result.status, 1);
        err[run] = result.err;
        written[run] = filesBelow(dir.path() / "out");
        fs::remove_all(dir.path() / "out");
    }
    EXPECT_EQ(err[0], err[1]);
    EXPECT_TRUE(written[0] == written[1]);
    // in: 4; more: disk-2.scr, the container's first, third and fourth pictures (its second's
    // name is disk-2.scr's), 43 screens, p.bmp and p.scr (each under its whole name), x.scr.
    EXPECT_EQ(written[0].size(), 4u + 1u + 3u + 43u + 3u) << err[0];
    // The lines of the first run, less the many that are alike.
    EXPECT_NE(err[0].find("Cannot create out/sub/x.bmp: also the output of in/sub/x.scr\n"),
              std::string::npos)
        << err[0];
    EXPECT_NE(err[0].find("Cannot create out/disk-2.bmp: also the output of more/disk-2.scr\n"),
              std::string::npos)
        << err[0];
    EXPECT_NE(err[0].find("Cannot create out/a.b.bmp: also the output of in/a.b.scr\n"
                          "Cannot open missing.scr: No such file or directory\n"),
              std::string::npos)
        << err[0];
    EXPECT_NE(err[0].find("more/p.bmp and more/p.scr both make out/p.bmp: written as out/p.bmp.bmp\n"
                          "more/p.scr and more/p.bmp both make out/p.bmp: written as out/p.scr.bmp\n"),
              std::string::npos)
        << err[0];
    EXPECT_TRUE(err[0].ends_with("\n51 converted, 8 not pictures, 4 failed\n")) << err[0];
}

// ---- Signals and a full disk ------------------------------------------------------------------

// Waits until `count` files have appeared in the folder (or the child has ended); true if so.
bool waitForFiles(const std::string& folder, size_t count, pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        size_t seen = 0;
        std::error_code e;
        for (fs::directory_iterator it(folder, e), end; !e && it != end; it.increment(e)) ++seen;
        if (seen >= count) return true;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return false;
        usleep(2000);
    }
    return false;
}

// Three hundred pictures magnified to 3 MB files each: a signal once a few outputs exist stops
// the run after the files in progress, with the summary of what was done and 128 + the signal.
TEST(BatchEndToEnd, ASignalStopsAfterTheFilesInProgress) {
    for (const int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(number));
        const TempDir dir;
        constexpr int kFiles = 300;
        for (int k = 0; k < kFiles; ++k) put(dir, "in/p" + std::to_string(1000 + k) + ".scr", busy(uint32_t(k % 5)));
        const std::string out = dir / "out";
        fs::create_directory(out);
        const pid_t child = test::spawnConverter({"--jobs=4", "-s400", "--out-dir=" + out, dir / "in"}, dir / "err");
        ASSERT_GT(child, 0);
        const bool started = waitForFiles(out, 6, child);
        if (started) kill(child, number);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the run ended before a signal could be sent";
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + number);

        const Bytes errBytes = readBytes(dir / "err");
        const std::string err(errBytes.begin(), errBytes.end());
        std::smatch summary;
        ASSERT_TRUE(std::regex_match(err, summary,
                                     std::regex("Interrupted: ([0-9]+) files not started\n"
                                                "([0-9]+) converted, 0 not pictures, 0 failed\n")))
            << err;
        const size_t converted = std::stoul(summary[2]);
        EXPECT_EQ(std::stoul(summary[1]) + converted, size_t(kFiles));
        const std::map<std::string, Bytes> written = filesBelow(out);
        EXPECT_EQ(written.size(), converted);
        EXPECT_GE(converted, 6u);
        EXPECT_LT(converted, size_t(kFiles));
        EXPECT_EQ(temporariesBelow(dir.path()), std::vector<std::string>{});
        // Every output whole: the first files in input order, each as a run of its own makes it.
        std::map<uint32_t, Bytes> references;
        size_t k = 0;
        for (const auto& [name, bytes] : written) {
            EXPECT_EQ(name, "p" + std::to_string(1000 + k) + ".bmp");
            const uint32_t seed = uint32_t(k % 5);
            if (!references.count(seed)) {
                const TempDir scratch;
                put(scratch, "p.scr", busy(seed));
                ASSERT_EQ(runConverter({"-s400", scratch / "p.scr", scratch / "p.bmp"}).status, 0);
                references[seed] = readBytes(scratch / "p.bmp");
            }
            EXPECT_TRUE(bytes == references[seed]) << name << " is not whole";
            ++k;
        }
    }
}

// A tmpfs of 400 KiB holds two BMP files of a screen: the third file finds no space, the run
// says so once, starts no further file and ends with the summary (as root, where mounting is
// allowed).
TEST(BatchEndToEnd, AFullDiskStopsTheRunWithOneMessage) {
    if (!root()) GTEST_SKIP() << "mounting a small file system needs root";
    for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
        SCOPED_TRACE(jobs);
        const TempDir dir;
        for (int k = 0; k < 40; ++k) put(dir, "in/p" + std::to_string(10 + k) + ".scr", busy(uint32_t(k)));
        const std::string small = dir / "small";
        fs::create_directory(small);
        if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=400k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        struct Unmount {
            std::string at;
            ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
        } unmount{small};

        const Apart result = runApart({jobs, "--out-dir=small", "in"}, dir.path().string());
        EXPECT_EQ(result.status, 1);
        // Files written at the same time may share the last of the space out, so that fewer
        // than two are whole; never more.
        std::smatch lines;
        ASSERT_TRUE(std::regex_match(
            result.err, lines,
            std::regex("Cannot create small/p[0-9]+\\.bmp: No space left on device\n"
                       "([0-9]+) converted, 0 not pictures, ([0-9]+) failed\n")))
            << result.err;
        const size_t converted = std::stoul(lines[1]), failed = std::stoul(lines[2]);
        EXPECT_LE(converted, 2u);
        EXPECT_GE(failed, 1u);
        EXPECT_LT(converted + failed, 40u) << "the run did not stop";
        if (std::string(jobs) == "--jobs=1") {
            EXPECT_EQ(result.err, "Cannot create small/p12.bmp: No space left on device\n"
                                  "2 converted, 0 not pictures, 1 failed\n");
        }
        const std::map<std::string, Bytes> written = filesBelow(small);
        EXPECT_EQ(written.size(), converted);
        for (const auto& [name, bytes] : written) EXPECT_EQ(bytes.size(), 196666u) << name;
        EXPECT_EQ(temporariesBelow(small), std::vector<std::string>{});
    }
}

// On a terminal a line of progress is rewritten in place and cleared before the summary.
TEST(BatchEndToEnd, ProgressOnATerminalIsClearedBeforeTheSummary) {
    const TempDir dir;
    constexpr int kFiles = 200;
    for (int k = 0; k < kFiles; ++k) put(dir, "in/p" + std::to_string(1000 + k) + ".scr", busy(uint32_t(k)));
    int master = -1, terminal = -1;
    if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) {
        // A chroot or container without devpts has no pseudo-terminal to give.
        GTEST_SKIP() << "no pseudo-terminal can be opened here: " << std::strerror(errno);
    }
    termios raw {};
    tcgetattr(terminal, &raw);
    cfmakeraw(&raw);  // the bytes as written, "\n" not made "\r\n"
    tcsetattr(terminal, TCSANOW, &raw);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, terminal, 2);
    posix_spawn_file_actions_addclose(&actions, master);
    const std::string input = dir / "in", out = "--out-dir=" + (dir / "out");
    std::vector<char*> argv = {const_cast<char*>(ZXCONV_EXE), const_cast<char*>("--jobs=1"),
                               const_cast<char*>("--format=png"), const_cast<char*>("-s400"),
                               const_cast<char*>(out.c_str()), const_cast<char*>(input.c_str()),
                               nullptr};
    const auto started = std::chrono::steady_clock::now();
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, ZXCONV_EXE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(terminal);
    std::string shown;
    char chunk[4096];
    for (ssize_t got; (got = read(master, chunk, sizeof chunk)) > 0;) shown.append(chunk, size_t(got));
    close(master);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(shown.ends_with("\r\x1b[K200 converted, 0 not pictures, 0 failed\n")) << shown;
    if (took < std::chrono::milliseconds(300)) GTEST_SKIP() << "too fast for a line of progress";
    EXPECT_TRUE(std::regex_search(shown, std::regex("^\r[0-9]+/200 files, [0-9]+ per second, 0 failed\x1b\\[K")))
        << shown;
}

}  // namespace
}  // namespace zx
