// File access of the converter: read an input file whole into a fixed buffer, and write an
// output file as a whole or not at all. The disk implementation is the one the executable uses;
// the in-memory one lets tests and the fuzzer run the very same conversion path without a disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace zx {

using ByteSpan = std::span<const uint8_t>;

class Files {
public:
    virtual ~Files() = default;

    // Reads the first `capacity` bytes of the file into `buffer` (bytes past the end of the file
    // are left untouched) and sets `length` to the file's real length. Returns false when the
    // file cannot be opened or read (missing, no permission, a directory, a read error).
    virtual bool readFile(const std::string& name, uint8_t* buffer, size_t capacity,
                          uint64_t& length) = 0;

    // Makes the parts, one after another, the whole content of the file. Either every byte is
    // written and the file replaced, or the file system is left as it was; returns false then.
    virtual bool writeFile(const std::string& name, std::span<const ByteSpan> parts) = 0;
};

// The real file system. Names are used exactly as given, in the narrow character set.
Files& diskFiles();

// Files held in memory, by name.
class MemoryFiles final : public Files {
public:
    bool readFile(const std::string& name, uint8_t* buffer, size_t capacity,
                  uint64_t& length) override;
    bool writeFile(const std::string& name, std::span<const ByteSpan> parts) override;

    std::map<std::string, std::vector<uint8_t>> files;
    // Names that refuse to be written (an unwritable target, a full disk).
    std::vector<std::string> unwritable;
};

}  // namespace zx
