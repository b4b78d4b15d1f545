#include "app/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zx {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The directory part of a name, including its last separator; empty for a bare name.
std::string directoryOf(const std::string& name) {
#ifdef _WIN32
    const auto cut = name.find_last_of("\\/:");
#else
    const auto cut = name.find_last_of('/');
#endif
    return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

bool replaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// The length of a file too long for the buffer; `unknown` when it cannot be asked.
uint64_t fileLength(const std::string& name, uint64_t unknown) {
#ifdef _WIN32
    // By the narrow name as given, as the file was opened (a std::filesystem::path would be
    // converted to a wide name first).
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) return unknown;
    return uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
#else
    std::error_code error;
    const auto size = std::filesystem::file_size(name, error);
    return error ? unknown : uint64_t{size};
#endif
}

// Creates a new file for writing; fails with errno EEXIST when the name is taken.
std::FILE* createExclusive(const std::string& name) {
#ifdef _WIN32
    // msvcrt, the C library MinGW links, knows no "x" in an fopen mode; _O_EXCL is the same
    // exclusive create.
    const int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                         _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) {
        _close(fd);
        std::remove(name.c_str());
    }
    return file;
#else
    return std::fopen(name.c_str(), "wbx");  // 0666 less the umask
#endif
}

// An existing target that the user may not write is refused, as a plain create would refuse it.
bool targetWritable(const std::string& name) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
#else
    struct stat st {};
    if (stat(name.c_str(), &st) != 0) return true;  // does not exist yet
    if (S_ISDIR(st.st_mode)) return false;
    return access(name.c_str(), W_OK) == 0;
#endif
}

Outcome failed(IoError* error) {
    if (error) error->reason = std::strerror(errno);
    return Outcome::cannotOpen;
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
        length = fileLength(name, uint64_t{capacity} + 1);
        return Outcome::ok;
    }

    Outcome readWhole(const std::string& name, std::vector<uint8_t>& bytes, uint64_t limit,
                      IoError* error) override {
        FilePtr file(std::fopen(name.c_str(), "rb"));
        if (!file) return failed(error);
        bytes.clear();
        uint8_t chunk[65536];
        for (;;) {
            const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
            if (std::ferror(file.get())) return failed(error);
            if (bytes.size() + got > limit) return Outcome::tooLarge;
            bytes.insert(bytes.end(), chunk, chunk + got);
            if (got < sizeof chunk) return Outcome::ok;
        }
    }

    NameFacts facts(const std::string& name) override {
        NameFacts facts;
        std::error_code e;
        const auto link = std::filesystem::symlink_status(name, e);
        facts.symlink = !e && std::filesystem::is_symlink(link);
        const auto st = std::filesystem::status(name, e);
        if (e || !std::filesystem::exists(st)) return facts;
        facts.exists = true;
        facts.regular = std::filesystem::is_regular_file(st);
        facts.directory = std::filesystem::is_directory(st);
#ifndef _WIN32
        struct stat raw {};
        if (stat(name.c_str(), &raw) == 0) {
            facts.device = uint64_t(raw.st_dev);
            facts.inode = uint64_t(raw.st_ino);
        }
#endif
        return facts;
    }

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
                      IoError*) override {
        if (name.empty() || !targetWritable(name)) return Outcome::cannotCreate;
        // A short temporary name beside the target, created exclusively, so that the rename
        // stays within one directory and never takes another run's file.
        const std::string directory = directoryOf(name);
        for (unsigned attempt = 0; attempt < 64; ++attempt) {
            char tail[24];
            std::snprintf(tail, sizeof tail, "zx%05u%02u.tmp",
                          static_cast<unsigned>(processTag() % 100000u), attempt);
            const std::string temporary = directory + tail;
            FilePtr file(createExclusive(temporary));
            if (!file) {
                if (errno == EEXIST) continue;
                return Outcome::cannotCreate;
            }
            bool complete = true;
            for (const ByteSpan part : parts) {
                if (!part.empty() &&
                    std::fwrite(part.data(), 1, part.size(), file.get()) != part.size()) {
                    complete = false;
                    break;
                }
            }
            complete = complete && std::fflush(file.get()) == 0;
            complete = (std::fclose(file.release()) == 0) && complete;
            if (complete && replaceFile(temporary, name)) return Outcome::ok;
            std::remove(temporary.c_str());
            return Outcome::cannotCreate;
        }
        return Outcome::cannotCreate;
    }

private:
    static unsigned processTag() {
#ifdef _WIN32
        return static_cast<unsigned>(GetCurrentProcessId());
#else
        return static_cast<unsigned>(getpid());
#endif
    }
};

}  // namespace

Files& diskFiles() {
    static DiskFiles files;
    return files;
}

}  // namespace zx
