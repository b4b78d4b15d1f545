// SPDX-License-Identifier: GPL-2.0-or-later
// Small helpers shared by the tests: temporary directories, files, running the executable, and
// reading pixels out of a BMP file.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>


#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "api/library.h"
#include "app/load.h"
#include "writers/writers.h"
#include "image/screen_image.h"

// The command line's names (zx::cli: files, loading, runs) for every test that includes this.
namespace zx {
using namespace cli;
}  // namespace zx

namespace zx::test {

// A file loaded through the driver's path and its first picture drawn without operations.
struct Loaded {
    Outcome outcome = Outcome::ok;
    Image image;
    ScreenImage* operator->() const { return ImageAccess::object(image); }
};

// The BMP file of a picture object's current image.
inline std::vector<uint8_t> bmpOf(const ScreenImage& image) {
    std::vector<uint8_t> bmp;
    encodeBmp({uint32_t(image.width()), uint32_t(image.height()), image.pixels.get()}, bmp);
    return bmp;
}

inline Loaded loadImage(const std::string& name, Files& files) {
    Loaded loaded;
    std::vector<Picture> pictures;
    loaded.outcome = loadPictures(name, files, pictures);
    if (loaded.outcome == Outcome::ok) loaded.outcome = pictures.front().draw({}, loaded.image);
    return loaded;
}

using Bytes = std::vector<uint8_t>;

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("zxconv-test-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes readBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `length` bytes of noise, the same for the same seed: a red/blue swap, a flip or a shifted row
// shows in a picture made of them.
inline Bytes noise(size_t length, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(length);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

// Quotes a word for /bin/sh.
inline std::string shellQuote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

struct RunResult {
    int status = -1;     // exit status, or -1 when the process did not exit normally
    std::string output;  // standard output and standard error together
};

// Runs a shell command line; what it prints to its standard output, and its exit status.
inline RunResult runShell(const std::string& command) {
    RunResult result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, got);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// The shell words that run the built converter with these arguments in directory `cwd`.
inline std::string converterCommand(const std::vector<std::string>& args, const std::string& cwd) {
    std::string command = "cd ";
    command += shellQuote(cwd);
    command += " && ";
    command += shellQuote(ZXCONV_EXE);
    for (const std::string& a : args) {
        command += ' ';
        command += shellQuote(a);
    }
    return command;
}

// Runs the built converter with the given arguments in directory `cwd`.
inline RunResult runConverter(const std::vector<std::string>& args, const std::string& cwd = ".") {
    std::string command = converterCommand(args, cwd);
    command += " 2>&1";
    return runShell(command);
}

struct Apart {
    int status = -1;
    std::string out, err;  // standard output and standard error, each whole
};

// Runs the built converter in `cwd` with its standard output and standard error kept apart;
// `tail` is shell words after the arguments (a redirection of standard input).
inline Apart runApart(const std::vector<std::string>& args, const std::string& cwd,
                      const std::string& tail = {}) {
    const TempDir logs;
    std::string command = converterCommand(args, cwd);
    command += " 2>";
    command += shellQuote(logs / "err");
    command += ' ';
    command += tail;
    Apart result;
    const RunResult ran = runShell(command);
    result.status = ran.status;
    result.out = ran.output;
    const Bytes err = readBytes(logs / "err");
    result.err.assign(err.begin(), err.end());
    return result;
}

// Every temporary file of the writer ("zx…tmp") anywhere below `folder`, as paths.
inline std::vector<std::string> temporariesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    std::error_code e;
    for (std::filesystem::recursive_directory_iterator it(folder, e), end; !e && it != end;
         it.increment(e)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("zx", 0) == 0 && name.size() > 6 && name.ends_with(".tmp"))
            found.push_back(it->path().string());
    }
    return found;
}

// Starts the built converter with SIGINT, SIGTERM and SIGHUP at their default actions and
// unblocked, whatever this process was given; its standard error goes to `errFile` when one is
// named. The child's process id, or -1.
inline pid_t spawnConverter(const std::vector<std::string>& args, const std::string& errFile = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals, none;
    sigemptyset(&signals);
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> argv = {const_cast<char*>(ZXCONV_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, ZXCONV_EXE, &actions, &attributes, argv.data(), environ) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return child;
}

// The pixel (x, y) of a BMP file, y counted from the top of the picture, as 0x00RRGGBB; the
// file's own width and height place it.
inline uint32_t bmpPixel(const Bytes& bmp, int x, int y) {
    const auto get32 = [&](size_t at) {
        return uint32_t(bmp.at(at)) | uint32_t(bmp.at(at + 1)) << 8 |
               uint32_t(bmp.at(at + 2)) << 16 | uint32_t(bmp.at(at + 3)) << 24;
    };
    const int width = int(get32(18));
    const int height = int(get32(22));
    const size_t at = 58 + (size_t(height - 1 - y) * width + x) * 4;
    return get32(at);
}

// The pixel (x, y) of a 256 x 192 bottom-up pixel buffer.
inline uint32_t pixelAt(const uint32_t* pixels, int x, int y) {
    return pixels[size_t(191 - y) * 256 + x];
}

}  // namespace zx::test
