// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/registry.h"

#include <algorithm>
#include <cstring>

#include "image/ascii.h"
#include "image/screen.h"
#include "kinds/chunky_screen.h"
#include "kinds/font_sheet.h"
#include "kinds/giga_screen.h"
#include "kinds/multicolor_giga_screen.h"
#include "kinds/multicolor_screen.h"
#include "kinds/standard_screen.h"
#include "kinds/tricolor_screen.h"
#include "packed/bit_sprite_file.h"
#include "packed/lcmp_screen.h"
#include "packed/packed888_screen.h"

namespace zx {
namespace {

// 768 bytes of characters 32 to 127 become a 2048-byte set of 256 characters.
void widenCharacterSet(InputBuffer& input) {
    uint8_t* buffer = input.data();
    std::memmove(buffer + 256, buffer, 768);
    std::fill(buffer, buffer + 256, 0);
    std::fill(buffer + 1024, buffer + 2048, 0);
}

// A bitmap without attributes is shown white on black.
void completeAttributes(InputBuffer& input) {
    std::fill(input.begin() + kAttributeOffset, input.begin() + kScreenBytes, 0x07);
}

using K = Kind;

// The extensions each kind's files are given. A chunky screen has none of its own.
constexpr std::string_view kPacked888Names[] = {".888"};
constexpr std::string_view kLcmpNames[] = {".plc"};
constexpr std::string_view kBitSpriteNames[] = {".bit"};
constexpr std::string_view kMulticolorNames[] = {".mc"};
constexpr std::string_view kMulticolorGigaNames[] = {".mcx"};
constexpr std::string_view kGigaNames[] = {".img"};
constexpr std::string_view kTricolorNames[] = {".rgb"};
constexpr std::string_view kScreenNames[] = {".scr"};
constexpr std::string_view kFontNames[] = {".ch8", ".fnt", ".chr"};

constexpr RecognitionRule kRules[] = {
    // kind                  name                    extension  known as               signatures                                 length
    {K::Packed888Screen,      "Packed888Screen",      ".888", kPacked888Names,      {},                                          {},    nullptr, build<Packed888Screen>},
    {K::LcmpScreen,           "LcmpScreen",           ".plc", kLcmpNames,           {{0, "LCMP"}, {3, {"\xD9\x11\x8E\x00", 4}}}, {},    nullptr, build<LcmpScreen>},
    {K::BitSpriteFile,        "BitSpriteFile",        ".bit", kBitSpriteNames,      {{0, "BIT"}},                                {},    nullptr, build<BitSpriteFile>},
    {K::ChunkyScreen,         "ChunkyScreen",         "",     {},                   {},                                          1536,  nullptr, build<ChunkyScreen>},
    {K::ChunkyByteScreen,     "ChunkyByteScreen",     "",     {},                   {},                                          3072,  nullptr, build<ChunkyByteScreen>},
    {K::MulticolorScreen,     "MulticolorScreen",     ".mc",  kMulticolorNames,     {},                                          12288, nullptr, build<MulticolorScreen>},
    {K::MulticolorGigaScreen, "MulticolorGigaScreen", ".mcx", kMulticolorGigaNames, {},                                          24576, nullptr, build<MulticolorGigaScreen>},
    {K::GigaScreen,           "GigaScreen",           "",     kGigaNames,           {},                                          13824, nullptr, build<GigaScreen>},
    {K::TricolorScreen,       "TricolorScreen",       "",     kTricolorNames,       {},                                          18432, nullptr, build<TricolorScreen>},
    {K::StandardScreen,       "StandardScreen",       "",     kScreenNames,         {},                                          6912,  nullptr, build<StandardScreen>},
    {K::FontSheet,            "FontSheet",            "",     kFontNames,           {},                                          768,   widenCharacterSet, build<FontSheet>},
    {K::FontSheet,            "FontSheet",            "",     kFontNames,           {},                                          2048,  nullptr, build<FontSheet>},
    {K::StandardScreen,       "StandardScreen",       "",     kScreenNames,         {},                                          6144,  completeAttributes, build<StandardScreen>},
};

const RecognitionRule* firstRuleOf(Kind kind) {
    for (const RecognitionRule& rule : kRules) {
        if (rule.kind == kind) return &rule;
    }
    return nullptr;
}

bool matches(const RecognitionRule& rule, const std::optional<std::string>& extension,
             InputBytes input, uint64_t length) {
    if (!rule.extension.empty() && extension && sameExtension(*extension, rule.extension)) {
        return true;
    }
    for (const Signature& s : rule.signatures) {
        if (!s.bytes.empty() &&
            std::memcmp(input.data() + s.offset, s.bytes.data(), s.bytes.size()) == 0) {
            return true;
        }
    }
    return rule.length && *rule.length == length;
}

}  // namespace

std::span<const RecognitionRule> recognitionRules() { return kRules; }

bool sameExtension(std::string_view a, std::string_view b) {
    return sameIgnoringCase(a, b);
}

std::optional<std::string> extensionOf(std::string_view name) {
    const size_t slash = name.rfind('\\');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = last.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return std::string(last.substr(dot));
}

const RecognitionRule* recognise(const std::optional<std::string>& extension, InputBytes input,
                                 uint64_t length) {
    const RecognitionRule* decided = nullptr;
    for (const RecognitionRule& rule : kRules) {
        if (matches(rule, extension, input, decided ? 0 : length)) decided = &rule;
    }
    return decided;
}

const RecognitionRule* ruleForKind(std::string_view name, uint64_t length) {
    const RecognitionRule* first = nullptr;
    for (const RecognitionRule& rule : kRules) {
        if (!sameIgnoringCase(rule.name, name)) continue;
        if (rule.length && *rule.length == length) return &rule;
        if (!first) first = &rule;
    }
    return first;
}

std::string_view kindName(Kind kind) {
    const RecognitionRule* rule = firstRuleOf(kind);
    return rule ? rule->name : std::string_view();
}

std::unique_ptr<ScreenImage> buildKind(Kind kind, InputBytes input) {
    const RecognitionRule* rule = firstRuleOf(kind);
    return rule ? rule->build(input) : nullptr;
}

}  // namespace zx
