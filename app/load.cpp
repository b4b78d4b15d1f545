#include "app/load.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/screen.h"
#include "image/standard_screen.h"
#include "kinds/chunky_screen.h"
#include "kinds/font_sheet.h"
#include "kinds/giga_screen.h"
#include "kinds/multicolor_giga_screen.h"
#include "kinds/multicolor_screen.h"
#include "kinds/tricolor_screen.h"
#include "packed/bit_sprite_file.h"
#include "packed/lcmp_screen.h"
#include "packed/packed888_screen.h"

namespace zx {
namespace {

// 768 bytes of characters 32 to 127 become a 2048-byte set of 256 characters.
void widenCharacterSet(uint8_t* buffer) {
    std::memmove(buffer + 256, buffer, 768);
    std::fill(buffer, buffer + 256, 0);
    std::fill(buffer + 1024, buffer + 2048, 0);
}

// A bitmap without attributes is shown white on black.
void completeAttributes(uint8_t* buffer) {
    std::fill(buffer + kAttributeOffset, buffer + kScreenBytes, 0x07);
}

constexpr RecognitionRule kRules[] = {
    // kind                  extension  signatures                                  length
    {"Packed888Screen",      ".888", {},                                            {},    nullptr, build<Packed888Screen>},
    {"LcmpScreen",           ".plc", {{0, "LCMP"}, {3, {"\xD9\x11\x8E\x00", 4}}},   {},    nullptr, build<LcmpScreen>},
    {"BitSpriteFile",        ".bit", {{0, "BIT"}},                                  {},    nullptr, build<BitSpriteFile>},
    {"ChunkyScreen",         "",     {},                                            1536,  nullptr, build<ChunkyScreen>},
    {"ChunkyByteScreen",     "",     {},                                            3072,  nullptr, build<ChunkyByteScreen>},
    {"MulticolorScreen",     ".mc",  {},                                            12288, nullptr, build<MulticolorScreen>},
    {"MulticolorGigaScreen", ".mcx", {},                                            24576, nullptr, build<MulticolorGigaScreen>},
    {"GigaScreen",           "",     {},                                            13824, nullptr, build<GigaScreen>},
    {"TricolorScreen",       "",     {},                                            18432, nullptr, build<TricolorScreen>},
    {"StandardScreen",       "",     {},                                            6912,  nullptr, build<StandardScreen>},
    {"FontSheet",            "",     {},                                            768,   widenCharacterSet, build<FontSheet>},
    {"FontSheet",            "",     {},                                            2048,  nullptr, build<FontSheet>},
    {"StandardScreen",       "",     {},                                            6144,  completeAttributes, build<StandardScreen>},
};

bool sameExtension(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

bool matches(const RecognitionRule& rule, const std::optional<std::string>& extension,
             const uint8_t* buffer, uint64_t length) {
    if (!rule.extension.empty() && extension && sameExtension(*extension, rule.extension)) {
        return true;
    }
    for (const Signature& s : rule.signatures) {
        if (!s.bytes.empty() && std::memcmp(buffer + s.offset, s.bytes.data(), s.bytes.size()) == 0) {
            return true;
        }
    }
    return rule.length && *rule.length == length;
}

}  // namespace

std::span<const RecognitionRule> recognitionRules() { return kRules; }

std::optional<std::string> extensionOf(std::string_view name) {
    const size_t slash = name.rfind('\\');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = last.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return std::string(last.substr(dot));
}

void unwrapHobeta(uint8_t* buffer, std::optional<std::string>& extension, uint64_t& length) {
    std::string recognisedAs = ".";
    for (size_t i = 8; i < 11 && buffer[i] != 0; ++i) recognisedAs += char(buffer[i]);
    extension = recognisedAs;
    length = uint64_t(buffer[11]) | uint64_t(buffer[12]) << 8;
    // Only what lies inside the buffer moves; the length stays the header's value.
    const size_t moved = std::min<uint64_t>(length, kInputBufferSize - kHobetaHeaderBytes);
    std::memmove(buffer, buffer + kHobetaHeaderBytes, moved);
}

const RecognitionRule* recognise(const std::optional<std::string>& extension,
                                 const uint8_t* buffer, uint64_t length) {
    const RecognitionRule* decided = nullptr;
    for (const RecognitionRule& rule : kRules) {
        if (matches(rule, extension, buffer, decided ? 0 : length)) decided = &rule;
    }
    return decided;
}

LoadResult loadPicture(const std::string& inputName, Files& files) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kInputBufferSize]());
    if (!buffer) return {LoadResult::noPicture, nullptr};
    uint64_t length = 0;
    if (files.readFile(inputName, buffer.get(), kInputBufferSize, length) != Outcome::ok) {
        return {LoadResult::cannotOpen, nullptr};
    }
    std::optional<std::string> extension = extensionOf(inputName);
    if (extension && extension->size() > 1 && (*extension)[1] == '$') {
        unwrapHobeta(buffer.get(), extension, length);
    }
    const RecognitionRule* rule = recognise(extension, buffer.get(), length);
    if (!rule || !rule->build) return {LoadResult::noPicture, nullptr};
    if (rule->complete) rule->complete(buffer.get());
    std::unique_ptr<ScreenImage> image = rule->build(buffer.get());
    if (!image) return {LoadResult::noPicture, nullptr};
    return {LoadResult::picture, std::move(image)};
}

}  // namespace zx
