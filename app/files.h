// SPDX-License-Identifier: GPL-2.0-or-later
// File access of the driver: read an input file (its first bytes, or whole), write an output file
// as a whole or not at all, and what batches need (facts about a name, folders). The disk
// implementation is the one the executable uses; the in-memory one lets tests and the fuzzer run
// the very same conversion path without a disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/outcomes.h"
#include "zxconv/zxconv.h"

namespace zx::cli {

using ByteSpan = std::span<const uint8_t>;

// What a failed call says beyond its outcome: the system's reason ("Permission denied"),
// empty where there is none.
struct IoError {
    std::string reason;
    int code = 0;  // the system's error number (errno), 0 where there is none
};

// What a name points at.
struct NameFacts {
    bool exists = false;
    bool regular = false;    // a regular file (after following symlinks)
    bool directory = false;  // a directory (after following symlinks)
    bool symlink = false;    // the name itself is a symlink
    bool standardOutput = false;  // the same file as this process's standard output
    uint64_t device = 0, inode = 0;  // the file's identity (after following symlinks)
    int64_t modified = 0;  // when its content last changed, in the system's units (later: larger)
    std::string finalName;  // of a symlink: the name of the file it finally names (every link
                            // followed); empty where the name is the file's own
};

// The name of the file a name finally names: its own, or a symlink's final one.
inline const std::string& finalNameOf(const std::string& name, const NameFacts& facts) {
    return facts.finalName.empty() ? name : facts.finalName;
}

// Whether the facts tell a file's identity: the disk on Windows and files in memory leave it out
// (zero), and then a file is known by its name alone.
inline bool identified(const NameFacts& facts) {
    return facts.exists && (facts.device || facts.inode);
}

inline bool sameFile(const NameFacts& a, const NameFacts& b) {
    return identified(a) && identified(b) && a.device == b.device && a.inode == b.inode;
}

struct DirectoryEntry {
    std::string name;  // the entry's name alone
    bool directory = false;  // a real folder (a symlinked folder is neither)
    bool file = false;       // a regular file or a symlink to one
};

class Files {
public:
    virtual ~Files() = default;

    // Reads the first `capacity` bytes of the file into `buffer` (bytes past the end of the file
    // are left untouched) and sets `length` to the file's real length. Outcome::cannotOpen when
    // the file cannot be opened or read (missing, no permission, a directory, a read error).
    virtual Outcome readFile(const std::string& name, uint8_t* buffer, size_t capacity,
                             uint64_t& length, IoError* error = nullptr) = 0;

    // Reads the whole file into `bytes`; Outcome::tooLarge past `limit` bytes.
    virtual Outcome readWhole(const std::string& name, std::vector<uint8_t>& bytes, uint64_t limit,
                              IoError* error = nullptr) = 0;

    // Reads standard input to its end, as readWhole, and sets `bytes` to what it held: kept here
    // (valid while this object is), read once, so that a second call gives the same bytes.
    virtual Outcome readStandardInput(ByteSpan& bytes, uint64_t limit,
                                      IoError* error = nullptr) = 0;

    // Makes the parts, one after another, the whole content of the file. The name "-" is the
    // standard output, written directly. Either every byte is
    // written and the file replaced, or the file system is left as it was: Outcome::cannotCreate
    // (app::noSpace when the disk is full).
    virtual Outcome writeFile(const std::string& name, std::span<const ByteSpan> parts,
                              IoError* error = nullptr) = 0;

    virtual NameFacts facts(const std::string& name) = 0;

    // The entries of a folder (without "." and ".."), in no particular order; false when it
    // cannot be read.
    virtual bool listFolder(const std::string& name, std::vector<DirectoryEntry>& entries,
                            IoError* error = nullptr) = 0;

    // Creates a folder and its parents where missing; false when that fails.
    virtual bool makeFolders(const std::string& name, IoError* error = nullptr) = 0;
};

// The real file system. Names are used exactly as given, in the narrow character set.
Files& diskFiles();

// Files held in memory, by name; a folder is a name with "/" entries below it.
class MemoryFiles final : public Files {
public:
    Outcome readFile(const std::string& name, uint8_t* buffer, size_t capacity, uint64_t& length,
                     IoError* error = nullptr) override;
    Outcome readWhole(const std::string& name, std::vector<uint8_t>& bytes, uint64_t limit,
                      IoError* error = nullptr) override;
    Outcome readStandardInput(ByteSpan& bytes, uint64_t limit, IoError* error = nullptr) override;
    Outcome writeFile(const std::string& name, std::span<const ByteSpan> parts,
                      IoError* error = nullptr) override;
    NameFacts facts(const std::string& name) override;
    bool listFolder(const std::string& name, std::vector<DirectoryEntry>& entries,
                    IoError* error = nullptr) override;
    bool makeFolders(const std::string& name, IoError* error = nullptr) override;

    std::map<std::string, std::vector<uint8_t>> files;
    std::set<std::string> folders;
    // Names that refuse to be written (an unwritable target, a full disk).
    std::vector<std::string> unwritable;
    std::vector<uint8_t> standardInput;
    // When each file last changed (a file written here changes at `now`, then `now` moves on);
    // a file not named here changed at 0.
    std::map<std::string, int64_t> modified;
    int64_t now = 1;

private:
    // A batch calls it from several threads; a copy of the files gets a lock of its own.
    struct Lock : std::mutex {
        Lock() = default;
        Lock(const Lock&) {}
        Lock& operator=(const Lock&) { return *this; }
    };
    Lock mutex_;
};

}  // namespace zx::cli
