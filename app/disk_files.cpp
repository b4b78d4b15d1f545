// SPDX-License-Identifier: GPL-2.0-or-later
// The disk: what is the same on every system (see app/disk_files.h).
#include "app/disk_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "app/outcomes.h"

namespace zx::cli {
namespace disk {

// ---- Writing ----------------------------------------------------------------------------------
//
// An output name is one of three things. Standard output ("-", or a name whose file is the one
// standard output already is) is written straight to descriptor 1. A device, a named pipe or a
// socket is opened as it is and written, never created, truncated, renamed over or removed. A
// regular file, or a name that does not exist yet, is replaced whole: the bytes go to a new
// temporary file in the directory of the file the name finally names (symlinks followed), which
// takes the old file's permission bits, owner and group, and is renamed over it once every byte
// is written (and, when it replaces a file, on the disk). So the name shows either the old
// content or the new, never a part; symlinks stay symlinks; other hard links of a replaced file
// keep its old content; and a signal that ends the run removes the temporary file (app/signals).

Outcome writeFailed(int code, IoError* error) {
    if (error) {
        error->reason = std::strerror(code);
        error->code = code;
    }
    if (code == ENOMEM) return Outcome::noMemory;
#ifdef EDQUOT
    if (code == EDQUOT) return app::noSpace;
#endif
    return code == ENOSPC ? app::noSpace : Outcome::cannotCreate;
}

int writeParts(int descriptor, std::span<const ByteSpan> parts) {
    for (const ByteSpan part : parts) {
        const uint8_t* at = part.data();
        size_t left = part.size();
        while (left > 0) {
            const unsigned chunk = unsigned(std::min<size_t>(left, size_t{1} << 30));
            const long done = writeSome(descriptor, at, chunk);
            if (done < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (done == 0) return EIO;
            at += done;
            left -= size_t(done);
        }
    }
    return 0;
}

// Each thread counts its attempts from a number of its own, so that the threads of a batch
// writing into one folder do not all try the same names first.
std::string temporaryName(unsigned attempt) {
    const unsigned process = processNumber();
    static std::atomic<unsigned> threads{0};
    thread_local const unsigned first = threads.fetch_add(1, std::memory_order_relaxed);
    char tail[24];
    std::snprintf(tail, sizeof tail, "zx%05u%02u.tmp", process % 100000u,
                  (first + attempt) % 100u);
    return tail;
}

}  // namespace disk

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

Outcome failed(IoError* error) {
    int code = errno;
#ifdef _WIN32
    if (code == EINVAL) code = ENOENT;  // a name Windows cannot hold ("*.scr") names no file
#endif
    if (error) {
        error->reason = std::strerror(code);
        error->code = code;
    }
    return code == ENOMEM ? Outcome::noMemory : Outcome::cannotOpen;
}

// An open stream read to its end into `bytes`; Outcome::tooLarge past `limit` bytes.
Outcome readStream(std::FILE* file, std::vector<uint8_t>& bytes, uint64_t limit, IoError* error) {
    bytes.clear();
    uint8_t chunk[65536];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (std::ferror(file)) return failed(error);
        if (bytes.size() + got > limit) return Outcome::tooLarge;
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < sizeof chunk) return Outcome::ok;
    }
}

class DiskFiles final : public Files {
public:
    Outcome readFile(const std::string& name, uint8_t* buffer, size_t capacity, uint64_t& length,
                     IoError* error) override {
        FilePtr file(std::fopen(name.c_str(), "rb"));
        if (!file) return failed(error);
        const size_t got = std::fread(buffer, 1, capacity, file.get());
        if (std::ferror(file.get())) return failed(error);  // a directory, or a read error
        if (got < capacity || std::fgetc(file.get()) == EOF) {
            if (std::ferror(file.get())) return failed(error);
            length = got;
            return Outcome::ok;
        }
        // Longer than the buffer: only the length is still needed.
        length = disk::fileLength(name, uint64_t{capacity} + 1);
        return Outcome::ok;
    }

    Outcome readWhole(const std::string& name, std::vector<uint8_t>& bytes, uint64_t limit,
                      IoError* error) override {
        FilePtr file(std::fopen(name.c_str(), "rb"));
        if (!file) return failed(error);
        return readStream(file.get(), bytes, limit, error);
    }

    // Read whole the first time and kept: a thumbnail measures the picture before it writes it.
    Outcome readStandardInput(ByteSpan& bytes, uint64_t limit, IoError* error) override {
        std::lock_guard lock(standardInputRead_);
        if (!standardInput_) {
#ifdef _WIN32
            _setmode(_fileno(stdin), _O_BINARY);
#endif
            standardInput_.emplace();
            standardInputOutcome_ = readStream(stdin, *standardInput_, limit, error);
        }
        bytes = *standardInput_;
        return standardInputOutcome_;
    }

    NameFacts facts(const std::string& name) override { return disk::factsOf(name); }

    bool listFolder(const std::string& name, std::vector<DirectoryEntry>& entries,
                    IoError* error) override {
        std::error_code e;
        std::filesystem::directory_iterator it(name, e), end;
        for (; !e && it != end; it.increment(e)) {
            DirectoryEntry entry;
            entry.name = it->path().filename().string();
            std::error_code ignored;
            const bool link = it->is_symlink(ignored);
            entry.directory = !link && it->is_directory(ignored);
            entry.file = it->is_regular_file(ignored);
            entries.push_back(std::move(entry));
        }
        if (e && error) error->reason = e.message();
        return !e;
    }

    bool makeFolders(const std::string& name, IoError* error) override {
        std::error_code e;
        std::filesystem::create_directories(name, e);
        if (e && error) error->reason = e.message();
        return !e;
    }

    Outcome writeFile(const std::string& name, std::span<const ByteSpan> parts,
                      IoError* error) override {
        return disk::writeAnything(name, parts, error);
    }

private:
    std::mutex standardInputRead_;
    std::optional<std::vector<uint8_t>> standardInput_;  // once read
    Outcome standardInputOutcome_ = Outcome::ok;
};

}  // namespace

Files& diskFiles() {
    static DiskFiles files;
    return files;
}

}  // namespace zx::cli
