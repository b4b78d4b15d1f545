// SPDX-License-Identifier: GPL-2.0-or-later
// The disk on POSIX systems (see app/disk_files.h); the whole file is for them alone.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/disk_files.h"
#include "app/paths.h"
#include "app/signals.h"

namespace zx::cli::disk {
namespace {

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
            if (!beginCreating()) return EINTR;  // a signal is ending the run
            const int fd = openat(directory_, name_.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd < 0) {
                const int code = errno;
                endCreating();
                if (code == EEXIST) continue;
                return code;
            }
            ticket_ = trackTemporary(directory_, name_.c_str());
            endCreating();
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

// Copies the extended attributes of the file `name` (its access control lists among them, which
// Linux keeps as system.posix_acl_* attributes) to the open file `to`. An attribute the file
// system or the process may not set is left out: the picture is written all the same.
void copyAttributes(const std::string& name, int to) {
#ifdef __linux__
    std::string names(1024, '\0');
    ssize_t length;
    while ((length = listxattr(name.c_str(), names.data(), names.size())) < 0 && errno == ERANGE) {
        const ssize_t needed = listxattr(name.c_str(), nullptr, 0);
        if (needed < 0) return;
        names.resize(size_t(needed) + 1);
    }
    if (length <= 0) return;  // none, or a file system without them
    std::string value;
    for (size_t at = 0; at < size_t(length); at += std::strlen(names.c_str() + at) + 1) {
        const char* attribute = names.c_str() + at;
        const ssize_t size = getxattr(name.c_str(), attribute, nullptr, 0);
        if (size < 0) continue;
        value.resize(size_t(size));
        const ssize_t got = getxattr(name.c_str(), attribute, value.data(), value.size());
        if (got < 0) continue;
        (void)fsetxattr(to, attribute, value.data(), size_t(got), 0);
    }
#else
    (void)name;
    (void)to;
#endif
}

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
        copyAttributes(target, fd);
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

}  // namespace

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

long writeSome(int descriptor, const uint8_t* bytes, unsigned size) {
    return long(::write(descriptor, bytes, size));
}

unsigned processNumber() { return unsigned(getpid()); }

uint64_t fileLength(const std::string& name, uint64_t unknown) {
    std::error_code error;
    const auto size = std::filesystem::file_size(name, error);
    return error ? unknown : uint64_t{size};
}

NameFacts factsOf(const std::string& name) {
    NameFacts facts;
    // "-" is standard output itself: what descriptor 1 is open on.
    struct stat raw {};
    if (name == "-") {
        facts.standardOutput = true;
        if (fstat(1, &raw) != 0) return facts;
    } else {
        facts.symlink = lstat(name.c_str(), &raw) == 0 && S_ISLNK(raw.st_mode);
        if (facts.symlink && followLinks(name, facts.finalName) != 0) facts.finalName.clear();
        if (stat(name.c_str(), &raw) != 0) return facts;
        facts.standardOutput = isStandardOutput(raw);
    }
    facts.exists = true;
    facts.regular = S_ISREG(raw.st_mode);
    facts.directory = S_ISDIR(raw.st_mode);
    facts.device = uint64_t(raw.st_dev);
    facts.inode = uint64_t(raw.st_ino);
#ifdef __APPLE__
    const struct timespec changed = raw.st_mtimespec;
#else
    const struct timespec changed = raw.st_mtim;
#endif
    facts.modified = int64_t(changed.tv_sec) * 1000000000 + changed.tv_nsec;
    return facts;
}

}  // namespace zx::cli::disk

#endif  // not _WIN32
