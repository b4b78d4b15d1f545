// SPDX-License-Identifier: GPL-2.0-or-later
// What an output name ends up as, through the built executable: a new name, an existing file
// (its mode, owner and group), a symlink, a named pipe, a device, standard output, a hard link,
// the input itself; a signal during a write; a full disk. And the disk writer's own outcomes and
// reasons, called in-process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/files.h"
#include "app/signals.h"
#include "helpers.h"

extern char** environ;

namespace zx {
namespace {

using test::Bytes;
using test::readBytes;
using test::RunResult;
using test::runConverter;
using test::shellQuote;
using test::TempDir;
using test::temporariesBelow;
using test::writeBytes;

namespace fs = std::filesystem;

const Bytes kOld = {'o', 'l', 'd', '\n'};

Bytes testCard() { return readBytes(std::string(ZXCONV_SAMPLES) + "/testcard.scr"); }

// The test card's BMP file, as the converter writes it to a new name.
const Bytes& expectedBmp() {
    static const Bytes bmp = [] {
        TempDir dir;
        writeBytes(dir / "card.scr", testCard());
        runConverter({"card.scr", "card.bmp"}, dir.path().string());
        return readBytes(dir / "card.bmp");
    }();
    return bmp;
}

bool root() { return geteuid() == 0; }

struct stat statOf(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(stat(name.c_str(), &st), 0) << name << ": " << std::strerror(errno);
    return st;
}

struct stat lstatOf(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(lstat(name.c_str(), &st), 0) << name << ": " << std::strerror(errno);
    return st;
}

std::string linkText(const std::string& name) {
    std::error_code e;
    const fs::path target = fs::read_symlink(name, e);
    return e ? std::string("(not a link)") : target.string();
}

int currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return int(mask);
}

// The system's devices and its /dev/stdout link are written only where a faulty writer could
// not replace them: as an ordinary user. As root a row gets a private copy in its own folder
// instead, the same device node (mknod) or the same link.
std::string systemOrPrivateDevice(const TempDir& dir, const std::string& system) {
    if (!root()) return system;
    const std::string copy = dir / ("device-" + fs::path(system).filename().string());
    struct stat st {};
    EXPECT_EQ(stat(system.c_str(), &st), 0) << system;
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << system << " is not a character device";
    EXPECT_EQ(mknod(copy.c_str(), S_IFCHR | 0666, st.st_rdev), 0) << std::strerror(errno);
    return copy;
}

std::string systemOrPrivateStdout(const TempDir& dir) {
    if (!root()) return "/dev/stdout";
    const std::string copy = dir / "stdout-link";
    fs::create_symlink(fs::read_symlink("/dev/stdout"), copy);
    return copy;
}

// A second folder on another file system where there is one (/dev/shm is a tmpfs on Debian), so
// that a temporary file made beside a symlink rather than beside its target could not be renamed
// over the target.
class OtherFolder {
public:
    OtherFolder() {
        struct stat shm {}, tmp {};
        if (stat("/dev/shm", &shm) == 0 && stat(fs::temp_directory_path().c_str(), &tmp) == 0 &&
            shm.st_dev != tmp.st_dev && access("/dev/shm", W_OK | X_OK) == 0) {
            path_ = "/dev/shm/zxconv-test-" + std::to_string(getpid()) + "-" +
                    std::to_string(counter++);
            fs::create_directories(path_);
        }
    }
    ~OtherFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    // Empty when there is no other file system to use.
    const std::string& path() const { return path_; }

private:
    static inline int counter = 0;
    std::string path_;
};

// ---- The table ---------------------------------------------------------------------------------

struct Context {
    TempDir& dir;
    OtherFolder& other;
    std::string output;         // the output name given to the converter (relative to dir)
    std::function<void()> after;  // joins what the row started (a reader thread)
};

struct Row {
    const char* label;
    enum { anyone, rootOnly, userOnly } who = anyone;
    std::function<void(Context&)> setup;       // makes the files, sets `output`
    std::function<void(Context&, const RunResult&)> check;
};

bool attributeHeld = false;  // the row of attributes could set one

void expectConverted(const RunResult& result) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
}

std::vector<Row> rows() {
    return {
        {"a new name: 0666 less the umask", Row::anyone,
         [](Context& c) { c.output = "new.bmp"; },
         [](Context& c, const RunResult& r) {
             expectConverted(r);
             EXPECT_EQ(readBytes(c.dir / "new.bmp"), expectedBmp());
             EXPECT_EQ(int(statOf(c.dir / "new.bmp").st_mode & 07777), 0666 & ~currentUmask());
         }},
        {"an existing 0600 file keeps its mode", Row::anyone,
         [](Context& c) {
             c.output = "private.bmp";
             writeBytes(c.dir / c.output, kOld);
             chmod((c.dir / c.output).c_str(), 0600);
         },
         [](Context& c, const RunResult& r) {
             expectConverted(r);
             EXPECT_EQ(readBytes(c.dir / "private.bmp"), expectedBmp());
             EXPECT_EQ(statOf(c.dir / "private.bmp").st_mode & 07777, 0600u);
         }},
        // As root the file first goes to the group daemon (1), so that keeping it shows.
        {"an existing 0640 file keeps its mode, owner and group", Row::anyone,
         [](Context& c) {
             c.output = "group.bmp";
             writeBytes(c.dir / c.output, kOld);
             if (root()) {
                 ASSERT_EQ(chown((c.dir / c.output).c_str(), uid_t(-1), 1), 0);
             }
             chmod((c.dir / c.output).c_str(), 0640);
         },
         [](Context& c, const RunResult& r) {
             expectConverted(r);
             EXPECT_EQ(readBytes(c.dir / "group.bmp"), expectedBmp());
             const struct stat st = statOf(c.dir / "group.bmp");
             EXPECT_EQ(st.st_mode & 07777, 0640u);
             EXPECT_EQ(st.st_uid, geteuid());
             EXPECT_EQ(st.st_gid, root() ? gid_t(1) : getegid());
         }},
        {"an existing file of another user keeps its owner", Row::rootOnly,
         [](Context& c) {
             c.output = "theirs.bmp";
             writeBytes(c.dir / c.output, kOld);
             ASSERT_EQ(chown((c.dir / c.output).c_str(), 1, 2), 0);
             chmod((c.dir / c.output).c_str(), 0604);
         },
         [](Context& c, const RunResult& r) {
             expectConverted(r);
             const struct stat st = statOf(c.dir / "theirs.bmp");
             EXPECT_EQ(st.st_uid, uid_t(1));
             EXPECT_EQ(st.st_gid, gid_t(2));
             EXPECT_EQ(st.st_mode & 07777, 0604u);
             EXPECT_EQ(readBytes(c.dir / "theirs.bmp"), expectedBmp());
         }},
        // out.bmp -> sub/hop -> <other folder>/real.bmp, relative then absolute; the target
        // lies on another file system where there is one.
        {"a chain of symlinks: the final file is replaced, the links stay", Row::anyone,
         [](Context& c) {
             const std::string far = c.other.path().empty() ? c.dir / "far" : c.other.path();
             fs::create_directories(far);
             fs::create_directories(c.dir / "sub");
             writeBytes(far + "/real.bmp", kOld);
             chmod((far + "/real.bmp").c_str(), 0600);
             fs::create_symlink(far + "/real.bmp", c.dir / "sub/hop");
             fs::create_symlink("sub/hop", c.dir / "out.bmp");
             c.output = "out.bmp";
         },
         [](Context& c, const RunResult& r) {
             const std::string far = c.other.path().empty() ? c.dir / "far" : c.other.path();
             expectConverted(r);
             EXPECT_EQ(linkText(c.dir / "out.bmp"), "sub/hop");
             EXPECT_EQ(linkText(c.dir / "sub/hop"), far + "/real.bmp");
             EXPECT_EQ(readBytes(far + "/real.bmp"), expectedBmp());
             EXPECT_EQ(lstatOf(far + "/real.bmp").st_mode & 07777, 0600u);
             EXPECT_TRUE(temporariesBelow(far).empty());
         }},
        {"a dangling symlink: the file it names is created", Row::anyone,
         [](Context& c) {
             fs::create_directories(c.dir / "sub");
             fs::create_symlink("sub/made.bmp", c.dir / "out.bmp");
             c.output = "out.bmp";
         },
         [](Context& c, const RunResult& r) {
             expectConverted(r);
             EXPECT_EQ(linkText(c.dir / "out.bmp"), "sub/made.bmp");
             EXPECT_EQ(readBytes(c.dir / "sub/made.bmp"), expectedBmp());
         }},
        {"a symlink loop is refused and left alone", Row::anyone,
         [](Context& c) {
             fs::create_symlink("b.bmp", c.dir / "a.bmp");
             fs::create_symlink("a.bmp", c.dir / "b.bmp");
             c.output = "a.bmp";
         },
         [](Context& c, const RunResult& r) {
             EXPECT_EQ(r.status, 1);
             EXPECT_EQ(r.output.rfind("Cannot create a.bmp", 0), 0u) << r.output;
             EXPECT_EQ(linkText(c.dir / "a.bmp"), "b.bmp");
             EXPECT_EQ(linkText(c.dir / "b.bmp"), "a.bmp");
         }},
        {"a named pipe receives the whole BMP and stays a pipe", Row::anyone,
         [](Context& c) {
             const std::string pipe = c.dir / "pipe.bmp";
             ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
             // Opened without waiting for a writer; the thread reads until the writer is gone,
             // or until told that the converter has ended (whatever became of the pipe).
             const int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             auto received = std::make_shared<Bytes>();
             auto stop = std::make_shared<std::atomic<bool>>(false);
             auto reader = std::make_shared<std::thread>([fd, received, stop] {
                 uint8_t chunk[65536];
                 for (;;) {
                     const bool last = stop->load();
                     pollfd ready{fd, POLLIN, 0};
                     // Before any writer has opened the pipe, Linux reports nothing here.
                     if (poll(&ready, 1, last ? 0 : 100) <= 0 && !last) continue;
                     const ssize_t got = read(fd, chunk, sizeof chunk);
                     if (got > 0) {
                         received->insert(received->end(), chunk, chunk + got);
                         continue;
                     }
                     if (last || (got == 0 && (ready.revents & POLLHUP))) break;
                 }
                 close(fd);
             });
             c.output = "pipe.bmp";
             c.after = [received, stop, reader] {
                 stop->store(true);
                 reader->join();
                 EXPECT_EQ(received->size(), expectedBmp().size());
                 EXPECT_TRUE(*received == expectedBmp());
             };
         },
         [](Context& c, const RunResult& r) {
             expectConverted(r);
             c.after();
             c.after = nullptr;
             EXPECT_TRUE(S_ISFIFO(lstatOf(c.dir / "pipe.bmp").st_mode));
         }},
        // /dev/null, or as root a node of the same device that the test makes.
        {"a character device (/dev/null) is written and stays a device", Row::anyone,
         [](Context& c) {
             c.output = systemOrPrivateDevice(c.dir, "/dev/null");
             chmod(c.output.c_str(), 0666);  // the copy's mode, as mknod left it under the umask
         },
         [](Context& c, const RunResult& r) {
             expectConverted(r);
             const struct stat st = lstatOf(c.output);
             EXPECT_TRUE(S_ISCHR(st.st_mode));
             EXPECT_EQ(st.st_rdev, statOf("/dev/null").st_rdev);
             EXPECT_EQ(st.st_mode & 07777, 0666u);
         }},
        {"a device that is full (/dev/full): no space, the device left as it is", Row::anyone,
         [](Context& c) { c.output = systemOrPrivateDevice(c.dir, "/dev/full"); },
         [](Context& c, const RunResult& r) {
             EXPECT_EQ(r.status, 1);
             EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
             EXPECT_TRUE(S_ISCHR(lstatOf(c.output).st_mode));
         }},
        {"a hard-linked file: the other name keeps the old content", Row::anyone,
         [](Context& c) {
             writeBytes(c.dir / "one.bmp", kOld);
             fs::create_hard_link(c.dir / "one.bmp", c.dir / "two.bmp");
             c.output = "one.bmp";
         },
         [](Context& c, const RunResult& r) {
             expectConverted(r);
             EXPECT_EQ(readBytes(c.dir / "one.bmp"), expectedBmp());
             EXPECT_EQ(readBytes(c.dir / "two.bmp"), kOld);
             EXPECT_EQ(statOf(c.dir / "one.bmp").st_nlink, 1u);
             EXPECT_EQ(statOf(c.dir / "two.bmp").st_nlink, 1u);
         }},
        {"the input as the output", Row::anyone,
         [](Context& c) { c.output = "card.scr"; },
         [](Context& c, const RunResult& r) {
             expectConverted(r);
             EXPECT_EQ(readBytes(c.dir / "card.scr"), expectedBmp());
         }},
        {"a file literally named - is ./-", Row::anyone,
         [](Context& c) { c.output = "./-"; },
         [](Context& c, const RunResult& r) {
             expectConverted(r);
             EXPECT_EQ(readBytes(c.dir / "-"), expectedBmp());
         }},
        {"an existing file the user may not write is refused", Row::userOnly,
         [](Context& c) {
             c.output = "locked.bmp";
             writeBytes(c.dir / c.output, kOld);
             chmod((c.dir / c.output).c_str(), 0444);
         },
         [](Context& c, const RunResult& r) {
             EXPECT_EQ(r.status, 1);
             EXPECT_EQ(r.output.rfind("Cannot create locked.bmp", 0), 0u) << r.output;
             EXPECT_EQ(readBytes(c.dir / "locked.bmp"), kOld);
             EXPECT_EQ(statOf(c.dir / "locked.bmp").st_mode & 07777, 0444u);
         }},
        // The picture-file rule judges the file the name finally names, every link followed.
        {"a symlink (through another) to a picture file is refused, the file kept", Row::anyone,
         [](Context& c) {
             writeBytes(c.dir / "victim.scr", kOld);
             fs::create_symlink("victim.scr", c.dir / "hop");
             fs::create_symlink("hop", c.dir / "out.bmp");
             c.output = "out.bmp";
         },
         [](Context& c, const RunResult& r) {
             EXPECT_EQ(r.status, 1);
             EXPECT_EQ(r.output, "Will not replace out.bmp: it is a picture file\n");
             EXPECT_EQ(readBytes(c.dir / "victim.scr"), kOld);
             EXPECT_TRUE(S_ISLNK(lstatOf(c.dir / "out.bmp").st_mode));
         }},
        // Where the file system keeps user attributes (ACLs are system.posix_acl_* ones).
        {"an existing file keeps its extended attributes", Row::anyone,
         [](Context& c) {
             c.output = "tagged.bmp";
             writeBytes(c.dir / c.output, kOld);
             attributeHeld = setxattr((c.dir / c.output).c_str(), "user.zxconv", "kept", 4, 0) == 0;
         },
         [](Context& c, const RunResult& r) {
             expectConverted(r);
             EXPECT_EQ(readBytes(c.dir / "tagged.bmp"), expectedBmp());
             if (!attributeHeld) return;  // no user attributes here
             char value[16] = {};
             EXPECT_EQ(getxattr((c.dir / "tagged.bmp").c_str(), "user.zxconv", value, sizeof value), 4);
             EXPECT_STREQ(value, "kept");
         }},
    };
}

TEST(OutputRules, EachKindOfOutputName) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.label);
        if ((row.who == Row::rootOnly && !root()) || (row.who == Row::userOnly && root())) continue;
        TempDir dir;
        OtherFolder other;
        writeBytes(dir / "card.scr", testCard());
        Context context{dir, other, "", nullptr};
        row.setup(context);
        if (testing::Test::HasFatalFailure()) {
            if (context.after) context.after();
            continue;
        }
        const RunResult result = runConverter({"card.scr", context.output}, dir.path().string());
        row.check(context, result);
        if (context.after) context.after();
        EXPECT_EQ(temporariesBelow(dir.path()), std::vector<std::string>{});
    }
}

// ---- Standard output -----------------------------------------------------------------------------

struct SplitResult {
    int status = -1;
    Bytes out;        // standard output
    std::string err;  // standard error
};

// Runs the converter in `cwd` with standard output into a pipe (or, with `redirect`, where that
// shell redirection sends it) and standard error kept apart.
SplitResult runSplit(const std::vector<std::string>& args, const std::string& cwd,
                     const std::string& redirect = "") {
    TempDir errors;
    std::string command = "cd " + shellQuote(cwd) + " && " + shellQuote(ZXCONV_EXE);
    for (const std::string& a : args) command += " " + shellQuote(a);
    command += " 2>" + shellQuote(errors / "err") + " " + redirect;
    SplitResult result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        result.out.insert(result.out.end(), chunk, chunk + got);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const Bytes err = readBytes(errors / "err");
    result.err.assign(err.begin(), err.end());
    return result;
}

TEST(OutputRules, StandardOutputCarriesThePictureAndMessagesGoToStandardError) {
    const Bytes& bmp = expectedBmp();
    const std::string warning = "Wrong mode. Set to 0\n";
    for (const std::string name : {"-", "/dev/stdout", "/proc/self/fd/1"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        writeBytes(dir / "card.scr", testCard());
        const std::string output = name == "/dev/stdout" ? systemOrPrivateStdout(dir) : name;
        const size_t entries = output == name ? 1 : 2;
        // -m-1 brings a warning, so that the messages' channel shows.
        const SplitResult result = runSplit({"-m-1", "card.scr", output}, dir.path().string());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, warning);
        EXPECT_EQ(result.out.size(), bmp.size());
        EXPECT_TRUE(result.out == bmp);
        EXPECT_TRUE(temporariesBelow(dir.path()).empty());
        EXPECT_EQ(size_t(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator())),
                  entries);
        if (output != name) {
            EXPECT_TRUE(fs::is_symlink(output));
        }

        const SplitResult failed = runSplit({"missing.scr", output}, dir.path().string());
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.err.rfind("Cannot open missing.scr", 0), 0u) << failed.err;
        EXPECT_TRUE(failed.out.empty());
    }
}

// Standard output redirected to a file is written as a stream: the picture follows what the
// file already holds when the shell appends, and no temporary file replaces it.
TEST(OutputRules, StandardOutputOnAFileIsWrittenWhereItStands) {
    TempDir dir;
    writeBytes(dir / "card.scr", testCard());
    for (const std::string& output : {std::string("-"), systemOrPrivateStdout(dir)}) {
        SCOPED_TRACE(output);
        writeBytes(dir / "log", kOld);
        const SplitResult result = runSplit({"card.scr", output}, dir.path().string(), ">> log");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        Bytes expected = kOld;
        expected.insert(expected.end(), expectedBmp().begin(), expectedBmp().end());
        EXPECT_TRUE(readBytes(dir / "log") == expected);
        EXPECT_TRUE(temporariesBelow(dir.path()).empty());
    }
}

// ---- Signals -------------------------------------------------------------------------------------

// A large rescale (7680 x 5760, about 177 MB) makes the write last long enough to be interrupted:
// the signal is sent as soon as the temporary file appears.
TEST(OutputRules, ASignalDuringTheWriteLeavesNoTemporaryFile) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        TempDir dir;
        writeBytes(dir / "card.scr", testCard());
        writeBytes(dir / "big.bmp", kOld);

        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);

        // The child starts with the three signals at their default action and unblocked,
        // whatever this process was given.
        pid_t child = test::spawnConverter({"-s3000", dir / "card.scr", dir / "big.bmp"});
        ASSERT_GT(child, 0);

        bool seen = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{watch, POLLIN, 0};
            if (poll(&ready, 1, 1000) <= 0) {
                if (waitpid(child, nullptr, WNOHANG) == child) {
                    child = -1;
                    break;
                }
                continue;
            }
            alignas(inotify_event) char events[4096];
            const ssize_t got = read(watch, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                const std::string name = event->len ? event->name : "";
                if (name.rfind("zx", 0) == 0 && name.ends_with(".tmp")) seen = true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        close(watch);
        ASSERT_NE(child, -1) << "the converter ended before its temporary file was seen";
        ASSERT_TRUE(seen) << "no temporary file appeared";
        ASSERT_EQ(kill(child, number), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), number);
        }
        EXPECT_EQ(temporariesBelow(dir.path()), std::vector<std::string>{});
        EXPECT_EQ(readBytes(dir / "big.bmp"), kOld);
    }
}

// ---- The disk writer in-process ---------------------------------------------------------------------

TEST(DiskWriter, FailuresGiveTheSystemsReason) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    fs::create_symlink("loop.bmp", dir / "loop.bmp");
    writeBytes(dir / "locked.bmp", kOld);
    chmod((dir / "locked.bmp").c_str(), 0444);
    const Bytes bytes(1000, 0x5A);
    const ByteSpan parts[] = {ByteSpan(bytes)};
    struct Case {
        std::string name;
        Outcome outcome;
        int code;
        bool asUserOnly = false;
    };
    const Case cases[] = {
        {systemOrPrivateDevice(dir, "/dev/full"), app::noSpace, ENOSPC},
        {dir / "missing/out.bmp", Outcome::cannotCreate, ENOENT},
        {dir / "folder", Outcome::cannotCreate, EISDIR},
        {dir / "new/", Outcome::cannotCreate, EISDIR},
        {dir / "loop.bmp", Outcome::cannotCreate, ELOOP},
        {"", Outcome::cannotCreate, ENOENT},
        {dir / "locked.bmp", Outcome::cannotCreate, EACCES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asUserOnly && root()) continue;
        IoError error;
        EXPECT_EQ(diskFiles().writeFile(c.name, parts, &error), c.outcome);
        EXPECT_EQ(error.reason, std::strerror(c.code));
        EXPECT_EQ(trackedTemporaries(), 0);
    }
    EXPECT_EQ(readBytes(dir / "locked.bmp"), kOld);
    EXPECT_EQ(temporariesBelow(dir.path()), std::vector<std::string>{});
}

// Descriptor 1 pointed at a file of the test's own for the length of a scope.
class StandardOutputOn {
public:
    explicit StandardOutputOn(const std::string& name) {
        std::fflush(stdout);
        saved_ = dup(1);
        const int fd = open(name.c_str(), O_WRONLY | O_APPEND);
        EXPECT_GE(fd, 0);
        dup2(fd, 1);
        close(fd);
    }
    ~StandardOutputOn() {
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_ = -1;
};

TEST(DiskWriter, StandardOutputFacts) {
    TempDir dir;
    writeBytes(dir / "plain.bmp", kOld);
    writeBytes(dir / "out.log", kOld);
    fs::create_symlink("out.log", dir / "link.log");
    EXPECT_TRUE(diskFiles().facts("-").standardOutput);
    EXPECT_FALSE(diskFiles().facts(dir / "plain.bmp").standardOutput);
    EXPECT_FALSE(diskFiles().facts(dir / "none.bmp").standardOutput);

    const Bytes added = {'n', 'e', 'w'};
    const ByteSpan parts[] = {ByteSpan(added)};
    {
        const StandardOutputOn redirected(dir / "out.log");
        const NameFacts facts = diskFiles().facts(dir / "link.log");
        EXPECT_TRUE(facts.standardOutput);
        EXPECT_TRUE(facts.symlink);
        EXPECT_TRUE(facts.regular);
        EXPECT_TRUE(diskFiles().facts("/dev/stdout").standardOutput);
        EXPECT_TRUE(diskFiles().facts("-").regular);
        // Written through descriptor 1, after what is there, not replaced.
        EXPECT_EQ(diskFiles().writeFile(dir / "link.log", parts), Outcome::ok);
        EXPECT_EQ(diskFiles().writeFile("-", parts), Outcome::ok);
    }
    EXPECT_EQ(readBytes(dir / "out.log"), (Bytes{'o', 'l', 'd', '\n', 'n', 'e', 'w', 'n', 'e', 'w'}));
    EXPECT_TRUE(fs::is_symlink(dir / "link.log"));
}

// A tmpfs of 64 KiB cannot hold the 196666-byte BMP: the write fails with no space, the old
// file stays, no temporary file is left (as root, where mounting is allowed).
TEST(DiskWriter, AFullDiskLeavesTheOldFile) {
    if (!root()) GTEST_SKIP() << "mounting a small file system needs root";
    TempDir dir;
    const std::string small = dir / "small";
    fs::create_directory(small);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{small};
    writeBytes(dir / "card.scr", testCard());
    writeBytes(small + "/out.bmp", kOld);

    const Bytes big(196666, 0x42);
    const ByteSpan parts[] = {ByteSpan(big)};
    IoError error;
    EXPECT_EQ(diskFiles().writeFile(small + "/out.bmp", parts, &error), app::noSpace);
    EXPECT_EQ(error.reason, std::strerror(ENOSPC));
    EXPECT_EQ(trackedTemporaries(), 0);

    const RunResult result = runConverter({"card.scr", "small/out.bmp"}, dir.path().string());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("small/out.bmp"), std::string::npos) << result.output;

    EXPECT_EQ(readBytes(small + "/out.bmp"), kOld);
    EXPECT_EQ(temporariesBelow(small), std::vector<std::string>{});
}

}  // namespace
}  // namespace zx
