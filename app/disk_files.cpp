#include "app/files.h"
#include "app/names.h"
#include "app/signals.h"

#include <algorithm>
#include <atomic>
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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zx::cli {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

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

Outcome failed(IoError* error) {
    if (error) error->reason = std::strerror(errno);
    return Outcome::cannotOpen;
}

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

// The outcome of a write that failed with the system's error `code`.
Outcome writeFailed(int code, IoError* error) {
    if (error) error->reason = std::strerror(code);
#ifdef EDQUOT
    if (code == EDQUOT) return app::noSpace;
#endif
    return code == ENOSPC ? app::noSpace : Outcome::cannotCreate;
}

// Writes every part to an open descriptor; 0, or the error that stopped it.
int writeParts(int descriptor, std::span<const ByteSpan> parts) {
    for (const ByteSpan part : parts) {
        const uint8_t* at = part.data();
        size_t left = part.size();
        while (left > 0) {
            const unsigned chunk = unsigned(std::min<size_t>(left, size_t{1} << 30));
#ifdef _WIN32
            const long done = _write(descriptor, at, chunk);
#else
            const long done = long(::write(descriptor, at, chunk));
#endif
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

// A short temporary name, unique to this process and attempt: "zx" pid attempt ".tmp". Each
// thread counts its attempts from a number of its own, so that the threads of a batch writing
// into one folder do not all try the same names first.
std::string temporaryName(unsigned attempt) {
#ifdef _WIN32
    const unsigned process = unsigned(GetCurrentProcessId());
#else
    const unsigned process = unsigned(getpid());
#endif
    static std::atomic<unsigned> threads{0};
    thread_local const unsigned first = threads.fetch_add(1, std::memory_order_relaxed);
    char tail[24];
    std::snprintf(tail, sizeof tail, "zx%05u%02u.tmp", process % 100000u,
                  (first + attempt) % 100u);
    return tail;
}
constexpr unsigned kAttempts = 64;

#ifndef _WIN32

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes it now; 0, or the error close reported (EINTR leaves it closed on Linux).
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) != 0 && errno != EINTR ? errno : 0;
    }

private:
    int fd_;
};

bool isStandardOutput(const struct stat& file) {
    struct stat out {};
    return fstat(1, &out) == 0 && out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

// Follows `name` through symlinks, as open would, to the name of the file it finally names
// (which need not exist: a dangling link names the file open would create). 0, or the error.
int followLinks(const std::string& name, std::string& path) {
    constexpr int kMostLinks = 40;  // as the kernel's own bound
    path = name;
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        std::string target(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        for (;;) {
            const ssize_t got = readlink(path.c_str(), target.data(), target.size());
            if (got < 0) return errno;
            if (size_t(got) < target.size()) {
                target.resize(size_t(got));
                break;
            }
            target.resize(target.size() * 2);
        }
        if (target.empty()) return ENOENT;
        // A relative target counts from the link's own directory; the kernel resolves the
        // joined name as it would have resolved the link.
        path = target.front() == '/' ? target : folderPart(path) + target;
    }
    return ELOOP;
}

// Opens a device, pipe or socket as it is and writes it.
Outcome writeInPlace(const std::string& name, std::span<const ByteSpan> parts, IoError* error) {
    Descriptor file(open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return writeFailed(errno, error);
    int code = writeParts(file.get(), parts);
    const int closing = file.close();
    if (!code) code = closing;
    return code ? writeFailed(code, error) : Outcome::ok;
}

// A temporary file beside the target: created exclusively and tracked for the signal handler;
// removed again unless it was renamed over the target.
class Temporary {
public:
    explicit Temporary(int directory) : directory_(directory) {}
    ~Temporary() {
        file_.reset();
        if (ticket_ < 0) return;
        const SignalsHeld held;
        unlinkat(directory_, name_.c_str(), 0);
        untrackTemporary(ticket_);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // 0, or the error that prevented it.
    int create() {
        for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
            name_ = temporaryName(attempt);
            const SignalsHeld held;
            const int fd = openat(directory_, name_.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return errno;
            }
            ticket_ = trackTemporary(directory_, name_.c_str());
            if (ticket_ < 0) {
                ::close(fd);
                unlinkat(directory_, name_.c_str(), 0);
                return EMFILE;
            }
            file_.reset(fd);
            return 0;
        }
        return EEXIST;
    }

    Descriptor& file() { return file_; }

    // Renames it over `target` in the same directory; 0, or the error.
    int commit(const std::string& target) {
        const SignalsHeld held;
        if (renameat(directory_, name_.c_str(), directory_, target.c_str()) != 0) return errno;
        untrackTemporary(ticket_);
        ticket_ = -1;
        return 0;
    }

private:
    int directory_;
    std::string name_;
    int ticket_ = -1;
    Descriptor file_;
};

// Rules for a regular file or a new name: `target` is the file's own name (no symlink).
Outcome replaceWhole(const std::string& target, std::span<const ByteSpan> parts, IoError* error) {
    const std::string base = lastPart(target);
    if (base.empty() || base == "." || base == "..") return writeFailed(EISDIR, error);
    const std::string folder = folderPart(target);
#if defined(O_PATH)
    constexpr int kLookOnly = O_PATH;  // needs no read permission on the folder
#elif defined(O_SEARCH)
    constexpr int kLookOnly = O_SEARCH;
#else
    constexpr int kLookOnly = O_RDONLY;
#endif
    const Descriptor directory(
        open(folder.empty() ? "." : folder.c_str(), kLookOnly | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) return writeFailed(errno, error);

    struct stat old {};
    const bool replacing =
        fstatat(directory.get(), base.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(old.st_mode);

    Temporary temporary(directory.get());
    if (const int code = temporary.create()) return writeFailed(code, error);
    const int fd = temporary.file().get();
    if (replacing) {
        // Owner and group first (a change of owner may clear mode bits), each where the
        // process may set it: a user who is not root can still give the file a group of theirs.
        if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)!fchown(fd, uid_t(-1), old.st_gid);
        if (fchmod(fd, old.st_mode & 0777) != 0) return writeFailed(errno, error);
    }
    int code = writeParts(fd, parts);
    // On the disk before the rename, so that a crash leaves the old file, not an empty one.
    if (!code && replacing && fsync(fd) != 0 && errno != EINVAL) code = errno;
    const int closing = temporary.file().close();
    if (!code) code = closing;
    if (!code) code = temporary.commit(base);
    return code ? writeFailed(code, error) : Outcome::ok;
}

#ifdef O_TMPFILE
// A name that does not exist yet (Linux): the bytes go to a file without a name in the name's
// folder, which is then linked under the name; so the name appears with every byte in it, no
// temporary name is left for a signal to find, and the folder is changed once: threads writing
// into one folder wait on the folder's lock, once per file this way, three times the way below
// (the look, the temporary's creation and the rename). 0, the error of the close, or kNotThisWay
// when anything else fails (the name exists, the file system has no unnamed files, no /proc, an
// error while writing): then the way below decides, as if this one had not been tried.
constexpr int kNotThisWay = -1;
int writeUnnamed(const std::string& name, std::span<const ByteSpan> parts) {
    const std::string folder = folderPart(name);
    Descriptor file(open(folder.empty() ? "." : folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC,
                         0666));
    if (file.get() < 0 || writeParts(file.get(), parts) != 0) return kNotThisWay;
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.get());
    if (linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) return kNotThisWay;
    if (const int code = file.close()) {
        unlink(name.c_str());
        return code;
    }
    return 0;
}
#endif

Outcome writeAnything(const std::string& name, std::span<const ByteSpan> parts, IoError* error) {
    if (name.empty()) return writeFailed(ENOENT, error);
    if (name == "-") {
        const int code = writeParts(1, parts);
        return code ? writeFailed(code, error) : Outcome::ok;
    }
    struct stat st {};
    const bool exists = stat(name.c_str(), &st) == 0;
#ifdef O_TMPFILE
    // Only a name that is not there yet: an existing one would have its bytes written twice.
    if (!exists && errno == ENOENT) {
        if (const int code = writeUnnamed(name, parts); code != kNotThisWay) {
            return code ? writeFailed(code, error) : Outcome::ok;
        }
        errno = ENOENT;
    }
#endif
    if (exists) {
        if (S_ISDIR(st.st_mode)) return writeFailed(EISDIR, error);
        if (isStandardOutput(st)) return writeAnything("-", parts, error);
        if (!S_ISREG(st.st_mode)) return writeInPlace(name, parts, error);
        // An existing file the user may not write is refused, as opening it would be.
        if (access(name.c_str(), W_OK) != 0) return writeFailed(errno, error);
    } else if (errno != ENOENT) {
        return writeFailed(errno, error);
    }
    std::string target;
    if (const int code = followLinks(name, target)) return writeFailed(code, error);
    return replaceWhole(target, parts, error);
}

#else  // _WIN32

// The errno value nearest to a Windows error.
int errnoOf(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}

// The name GetFinalPathNameByHandle gives, without its "\\?\" prefix where a drive follows.
std::string plainPath(std::string path) {
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
    if (path.rfind("\\\\?\\", 0) == 0 && path.size() > 5 && path[5] == ':') return path.substr(4);
    return path;
}

Outcome writeAnything(const std::string& name, std::span<const ByteSpan> parts, IoError* error) {
    if (name.empty()) return writeFailed(ENOENT, error);
    if (name == "-") {
        std::fflush(stdout);
        const int out = _fileno(stdout);
        _setmode(out, _O_BINARY);
        const int code = writeParts(out, parts);
        return code ? writeFailed(code, error) : Outcome::ok;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    const bool exists = GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data) != 0;
    if (exists && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return writeFailed(EISDIR, error);
    }
    if (exists && (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
        return writeFailed(EACCES, error);
    }
    // What is there: a console, a device or a pipe is written as it is; a file on the disk is
    // known by its final name (symlinks followed).
    std::string target = name;
    bool replacing = false;
    const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND) return writeFailed(errnoOf(code), error);
    } else if (GetFileType(handle) != FILE_TYPE_DISK) {
        int code = 0;
        for (const ByteSpan part : parts) {
            size_t done = 0;
            while (!code && done < part.size()) {
                DWORD wrote = 0;
                const DWORD chunk = DWORD(std::min<size_t>(part.size() - done, size_t{1} << 30));
                if (!WriteFile(handle, part.data() + done, chunk, &wrote, nullptr) || !wrote) {
                    code = errnoOf(GetLastError());
                }
                done += wrote;
            }
        }
        CloseHandle(handle);
        return code ? writeFailed(code, error) : Outcome::ok;
    } else {
        replacing = true;
        char path[4096];
        const DWORD got = GetFinalPathNameByHandleA(handle, path, sizeof path,
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (got > 0 && got < sizeof path) target = plainPath(path);
        CloseHandle(handle);
    }
    const std::string folder = folderPart(target);
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string temporary = folder + temporaryName(attempt);
        int fd = -1;
        int ticket = -1;
        {
            const SignalsHeld held;
            fd = _open(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                       _S_IREAD | _S_IWRITE);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return writeFailed(errno, error);
            }
            ticket = trackTemporary(-1, temporary.c_str());
        }
        int code = ticket < 0 ? EMFILE : writeParts(fd, parts);
        if (!code && replacing && _commit(fd) != 0) code = errno;
        if (_close(fd) != 0 && !code) code = errno;
        // ReplaceFile keeps the replaced file's attributes and access control list.
        if (!code && !(replacing && ReplaceFileA(target.c_str(), temporary.c_str(), nullptr,
                                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                                 nullptr)) &&
            !MoveFileExA(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            code = errnoOf(GetLastError());
        }
        if (code) DeleteFileA(temporary.c_str());
        untrackTemporary(ticket);
        return code ? writeFailed(code, error) : Outcome::ok;
    }
    return writeFailed(EEXIST, error);
}

#endif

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
#ifndef _WIN32
        // "-" is standard output itself: what descriptor 1 is open on.
        struct stat raw {};
        if (name == "-") {
            facts.standardOutput = true;
            if (fstat(1, &raw) != 0) return facts;
        } else {
            facts.symlink = lstat(name.c_str(), &raw) == 0 && S_ISLNK(raw.st_mode);
            if (stat(name.c_str(), &raw) != 0) return facts;
            facts.standardOutput = isStandardOutput(raw);
        }
        facts.exists = true;
        facts.regular = S_ISREG(raw.st_mode);
        facts.directory = S_ISDIR(raw.st_mode);
        facts.device = uint64_t(raw.st_dev);
        facts.inode = uint64_t(raw.st_ino);
#else
        facts.standardOutput = name == "-";
        if (facts.standardOutput) return facts;
        std::error_code e;
        const auto link = std::filesystem::symlink_status(name, e);
        facts.symlink = !e && std::filesystem::is_symlink(link);
        const auto st = std::filesystem::status(name, e);
        if (e || !std::filesystem::exists(st)) return facts;
        facts.exists = true;
        facts.regular = std::filesystem::is_regular_file(st);
        facts.directory = std::filesystem::is_directory(st);
        // The file's identity: its volume's serial number and its index on the volume, as the
        // device and inode numbers are elsewhere. A folder opens only with backup semantics.
        const HANDLE handle = CreateFileA(name.c_str(), 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            BY_HANDLE_FILE_INFORMATION info;
            if (GetFileInformationByHandle(handle, &info)) {
                facts.device = info.dwVolumeSerialNumber;
                facts.inode = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
            }
            CloseHandle(handle);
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
                      IoError* error) override {
        return writeAnything(name, parts, error);
    }
};

}  // namespace

Files& diskFiles() {
    static DiskFiles files;
    return files;
}

}  // namespace zx::cli
