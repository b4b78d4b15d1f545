// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <functional>
#include <mutex>

#include "app/files.h"

namespace zx::cli {

// Keeps a small file system in two containers, contents by full name in `files` and folder names
// in `folders`, related only by the text of the names. Each method holds the one mutex from start
// to end, so threads calling them see a write whole or not at all; none may call another, as the
// mutex is not recursive. The IoError is never filled in: the outcome or false alone tells of a
// failure. Writing adds no parent folder, so listing needs makeFolders, or an entry put into
// `folders`, first.
Outcome MemoryFiles::readFile(const std::string& name, uint8_t* buffer, size_t capacity,
                              uint64_t& length, IoError*) {
    const std::lock_guard lock(mutex_);
    const auto found = files.find(name);
    if (found == files.end()) return Outcome::cannotOpen;
    const std::vector<uint8_t>& content = found->second;
    std::copy_n(content.begin(), std::min(capacity, content.size()), buffer);
    // The full size even when less was copied: with a capacity of 4 and 10 bytes held, 4 are
    // copied and `length` is 10.
    length = content.size();
    return Outcome::ok;
}

Outcome MemoryFiles::readWhole(const std::string& name, std::vector<uint8_t>& bytes,
                               uint64_t limit, IoError*) {
    const std::lock_guard lock(mutex_);
    const auto found = files.find(name);
    if (found == files.end()) return Outcome::cannotOpen;
    // A file of exactly `limit` bytes still passes; on failure `bytes` keeps its old content.
    if (found->second.size() > limit) return Outcome::tooLarge;
    bytes = found->second;
    return Outcome::ok;
}

Outcome MemoryFiles::readStandardInput(ByteSpan& bytes, uint64_t limit, IoError*) {
    const std::lock_guard lock(mutex_);
    if (standardInput.size() > limit) return Outcome::tooLarge;
    // A view, not a copy: it holds only until `standardInput` is changed.
    bytes = standardInput;
    return Outcome::ok;
}

Outcome MemoryFiles::writeFile(const std::string& name, std::span<const ByteSpan> parts,
                               IoError*) {
    const std::lock_guard lock(mutex_);
    if (std::find(unwritable.begin(), unwritable.end(), name) != unwritable.end()) {
        return Outcome::cannotCreate;
    }
    if (folders.count(name)) return Outcome::cannotCreate;
    // Built apart from the map, so parts that view the file's old content are read before it is
    // replaced.
    std::vector<uint8_t> content;
    for (const ByteSpan part : parts) content.insert(content.end(), part.begin(), part.end());
    files[name] = std::move(content);
    // The first write gets 1 and the next 2, so a later write always compares as newer.
    modified[name] = now++;
    return Outcome::ok;
}

NameFacts MemoryFiles::facts(const std::string& name) {
    const std::lock_guard lock(mutex_);
    NameFacts facts;
    const auto found = files.find(name);
    if (found != files.end()) {
        facts.exists = facts.regular = true;
        // The name is the file's identity: a number made from it, the same however many files
        // are added.
        facts.device = 1;
        facts.inode = uint64_t(std::hash<std::string>{}(name)) | 1;
        const auto changed = modified.find(name);
        if (changed != modified.end()) facts.modified = changed->second;
    } else if (folders.count(name)) {
        // Device and inode stay zero for a folder, so identified() is false and sameFile never
        // matches it.
        facts.exists = facts.directory = true;
    }
    return facts;
}

bool MemoryFiles::listFolder(const std::string& name, std::vector<DirectoryEntry>& entries,
                             IoError*) {
    const std::lock_guard lock(mutex_);
    if (!folders.count(name)) return false;
    const std::string prefix = name + "/";
    // Below "a", the path "a/b" is direct, while "a/b/c" has a further slash after the prefix and
    // is left out.
    const auto direct = [&](const std::string& path) {
        return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
               path.find('/', prefix.size()) == std::string::npos;
    };
    // Entries are added to what the vector already holds; it is not cleared.
    for (const auto& [path, bytes] : files) {
        if (direct(path)) entries.push_back({path.substr(prefix.size()), false, true});
    }
    for (const std::string& path : folders) {
        if (direct(path)) entries.push_back({path.substr(prefix.size()), true, false});
    }
    return true;
}

bool MemoryFiles::makeFolders(const std::string& name, IoError*) {
    const std::lock_guard lock(mutex_);
    if (files.count(name)) return false;
    // Starting at 1 skips a leading slash, which would give an empty parent. "a/b/c" adds "a" and
    // "a/b" here and the full name below; folders already there are unaffected.
    for (size_t cut = name.find('/', 1); cut != std::string::npos; cut = name.find('/', cut + 1)) {
        folders.insert(name.substr(0, cut));
    }
    folders.insert(name);
    return true;
}

}  // namespace zx::cli
