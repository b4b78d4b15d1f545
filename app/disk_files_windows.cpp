// SPDX-License-Identifier: GPL-2.0-or-later
// The disk on Windows (see app/disk_files.h); the whole file is for Windows alone.
#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/disk_files.h"
#include "app/paths.h"
#include "app/signals.h"

namespace zx::cli::disk {
namespace {

// The errno value nearest to a Windows error.
int errnoOf(DWORD code) {
    // A code outside these rows becomes EIO, so the result is never 0 and callers can take it as a
    // failure even where GetLastError gives nothing useful.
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
    // The UNC form is tested first because it also begins with the shorter prefix:
    // "\\?\UNC\server\share\f" loses 8 characters and regains two backslashes, giving
    // "\\server\share\f".
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
    // "\\?\C:\f" has its colon at position 5 and becomes "C:\f"; a name without a drive there
    // keeps the prefix, which it may need to be resolved.
    if (path.rfind("\\\\?\\", 0) == 0 && path.size() > 5 && path[5] == ':') return path.substr(4);
    return path;
}

}  // namespace

// Standard output and devices are written directly. For a file on the disk, new or existing, the
// parts go to a temporary in the same folder, which takes the target's name only once it is
// written and closed, so a failure before that leaves the old content alone.
Outcome writeAnything(const std::string& name, std::span<const ByteSpan> parts, IoError* error) {
    if (name.empty()) return writeFailed(ENOENT, error);
    if (name == "-") {
        // The parts go to the descriptor, past stdio's buffer, so text still waiting there must
        // leave first or it would come out after them.
        std::fflush(stdout);
        const int out = _fileno(stdout);
        // In text mode each byte 0x0A would be written as 0x0D 0x0A, which would spoil binary
        // data.
        _setmode(out, _O_BINARY);
        const int code = writeParts(out, parts);
        return code ? writeFailed(code, error) : Outcome::ok;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Asked before the open, because opening a folder for writing fails with ERROR_ACCESS_DENIED,
    // which would be told as EACCES instead of EISDIR.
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
    // Stays false for a new file, which then needs neither _commit nor ReplaceFile.
    bool replacing = false;
    // OPEN_EXISTING neither creates nor truncates, so this probe leaves a file's content as it is,
    // while asking for write access shows early whether writing is permitted.
    const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // Only a missing file goes on, as a new one. A missing folder gives ERROR_PATH_NOT_FOUND
        // and ends here as ENOENT.
        if (code != ERROR_FILE_NOT_FOUND) return writeFailed(errnoOf(code), error);
    } else if (GetFileType(handle) != FILE_TYPE_DISK) {
        int code = 0;
        for (const ByteSpan part : parts) {
            size_t done = 0;
            while (!code && done < part.size()) {
                DWORD wrote = 0;
                // WriteFile counts in 32 bits, so a part goes out in chunks of at most 1 GiB: 2.5
                // GiB takes at least three calls.
                const DWORD chunk = DWORD(std::min<size_t>(part.size() - done, size_t{1} << 30));
                // Success with no bytes written counts as a failure too, or the loop would never
                // advance.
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
        // A result of 0 is a failure and one not below the buffer's size means that the name did
        // not fit; both keep the name as given. Otherwise a symlink's file is replaced, not the
        // link.
        if (got > 0 && got < sizeof path) target = plainPath(path);
        CloseHandle(handle);
    }
    // Sharing the target's folder keeps the final move on one volume; MoveFileEx without
    // MOVEFILE_COPY_ALLOWED fails across volumes.
    const std::string folder = folderPart(target);
    // Another turn comes only when the temporary name is taken; every other result returns from
    // inside the loop.
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string temporary = folder + temporaryName(attempt);
        int fd = -1;
        int ticket = -1;
        {
            // The hold lasts to the end of this block, covering both the creation and the tracking
            // of the temporary; the longer writing comes after it.
            const SignalsHeld held;
            if (!beginCreating()) return writeFailed(EINTR, error);  // a signal is ending the run
            // _O_EXCL makes a name already in use fail with EEXIST, so another file is never
            // overwritten.
            fd = _open(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                       _S_IREAD | _S_IWRITE);
            if (fd < 0) {
                // Saved at once, since the call to endCreating may change errno.
                const int code = errno;
                endCreating();
                if (code == EEXIST) continue;
                return writeFailed(code, error);
            }
            ticket = trackTemporary(-1, temporary.c_str());
            endCreating();
        }
        // Without a ticket nothing is written, but the code still runs through the common path
        // below, which closes and deletes the empty file.
        int code = ticket < 0 ? EMFILE : writeParts(fd, parts);
        // The new bytes are forced to the disk before the old content is given up.
        if (!code && replacing && _commit(fd) != 0) code = errno;
        // Closed even after a failure, since an open descriptor would block the move or the
        // deletion; the first error is the one kept.
        if (_close(fd) != 0 && !code) code = errno;
        // ReplaceFile keeps the replaced file's attributes and access control list.
        if (!code && !(replacing && ReplaceFileA(target.c_str(), temporary.c_str(), nullptr,
                                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                                 nullptr)) &&
            !MoveFileExA(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            // Reached only when MoveFileEx fails: a failed ReplaceFile alone just falls through to
            // it.
            code = errnoOf(GetLastError());
        }
        // Deleted before it is untracked, so the temporary stays tracked for as long as it may
        // exist.
        if (code) DeleteFileA(temporary.c_str());
        untrackTemporary(ticket);
        return code ? writeFailed(code, error) : Outcome::ok;
    }
    return writeFailed(EEXIST, error);
}

long writeSome(int descriptor, const uint8_t* bytes, unsigned size) {
    return _write(descriptor, bytes, size);
}

unsigned processNumber() { return unsigned(GetCurrentProcessId()); }

// By the narrow name as given, as the file was opened (a std::filesystem::path would be
// converted to a wide name first).
uint64_t fileLength(const std::string& name, uint64_t unknown) {
    // The length comes from the folder's data without opening the file.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) return unknown;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined: high 1 and low 5
    // give 4294967301.
    return uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

// Facts are filled in step by step, and a query that fails leaves its own at their defaults.
NameFacts factsOf(const std::string& name) {
    NameFacts facts;
    facts.standardOutput = name == "-";
    if (facts.standardOutput) return facts;
    std::error_code e;
    // symlink_status looks at the name itself, status at what it leads to, so a dangling link has
    // `symlink` set and `exists` false.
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
    // If the open fails, device and inode stay zero and identified() is false for this file.
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(handle, &info)) {
            facts.device = info.dwVolumeSerialNumber;
            facts.inode = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
            // In units of 100 ns since 1601.
            facts.modified = int64_t(uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32 |
                                     info.ftLastWriteTime.dwLowDateTime);
        }
        char path[4096];
        const DWORD got = GetFinalPathNameByHandleA(handle, path, sizeof path,
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        // Left empty for a name that is no symlink, so that finalNameOf gives the name itself.
        if (facts.symlink && got > 0 && got < sizeof path) facts.finalName = plainPath(path);
        CloseHandle(handle);
    }
    return facts;
}

}  // namespace zx::cli::disk

#endif  // _WIN32
