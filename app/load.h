// Reading the input file and deciding what picture it holds.
//
// The file is read whole into a zeroed 49152-byte buffer. A name whose extension begins with "$"
// is a Hobeta file: its 17-byte header gives the extension to recognise by (offsets 8-10) and
// the data length (offsets 11-12, little-endian), and the data that follow it are moved to the
// start of the buffer. Then the recognition rules decide the kind: the last rule that matches
// wins, and after any match the length no longer counts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/files.h"
#include "image/screen_image.h"

namespace zx {

inline constexpr size_t kHobetaHeaderBytes = 17;

using Builder = std::unique_ptr<ScreenImage> (*)(const uint8_t* buffer);

struct Signature {
    uint8_t offset = 0;
    std::string_view bytes;  // empty: no signature
};

struct RecognitionRule {
    const char* kind;
    std::string_view extension;  // lower case; empty: none
    Signature signatures[2];
    std::optional<uint64_t> length;
    void (*complete)(uint8_t* buffer);  // completes a short form before the kind is built
    Builder build;                      // null while the kind is not built into the converter
};

std::span<const RecognitionRule> recognitionRules();

// The extension of a name: in the part after its last backslash, the text from the last "." on.
std::optional<std::string> extensionOf(std::string_view name);

// Takes the data out of a Hobeta container in place; the new extension and data length are
// returned through the arguments.
void unwrapHobeta(uint8_t* buffer, std::optional<std::string>& extension, uint64_t& length);

// The rule that decides the kind, or null when none matches.
const RecognitionRule* recognise(const std::optional<std::string>& extension,
                                 const uint8_t* buffer, uint64_t length);

struct LoadResult {
    enum Status { picture, cannotOpen, noPicture } status;
    std::unique_ptr<ScreenImage> image;
};

LoadResult loadPicture(const std::string& inputName, Files& files);

}  // namespace zx
