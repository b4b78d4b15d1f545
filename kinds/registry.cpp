// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/registry.h"

#include <algorithm>
#include <cstring>

#include "image/ascii.h"
#include "image/screen.h"
#include "kinds/attribute_giga_screen.h"
#include "kinds/attribute_screen.h"
#include "kinds/big_font_sheet.h"
#include "kinds/border_screen.h"
#include "kinds/bsp_screen.h"
#include "kinds/chr_dollar_screen.h"
#include "kinds/chunky_screen.h"
#include "kinds/evolution_screen.h"
#include "kinds/font_sheet.h"
#include "kinds/giga_screen.h"
#include "kinds/multicolor_giga_screen.h"
#include "kinds/multiartist.h"
#include "kinds/multicolor_screen.h"
#include "kinds/multicolor_strips.h"
#include "kinds/next_screen.h"
#include "kinds/profi_screen.h"
#include "kinds/sev_screen.h"
#include "kinds/sscii_screen.h"
#include "kinds/standard_screen.h"
#include "kinds/stellar_screen.h"
#include "kinds/timex_screen.h"
#include "kinds/tricolor_brg_screen.h"
#include "kinds/tricolor_screen.h"
#include "kinds/ulaplus_screen.h"
#include "kinds/zxp_screen.h"
#include "packed/bit_sprite_file.h"
#include "packed/lcmp_screen.h"
#include "packed/packed888_screen.h"

namespace zx {
namespace {

// 768 bytes of characters 32 to 127 become a 2048-byte set of 256 characters.
void widenCharacterSet(InputBuffer& input) {
    // The move comes first, because the fill below it would wipe the first 32 characters of the
    // set. Source and destination overlap (0-767 and 256-1023), hence memmove. At 8 bytes a
    // character, character 32 lands at 32 * 8 = 256 and character 127 ends at 1023; codes 0-31 and
    // 128-255 are left blank. The buffer must hold at least 2048 bytes, more than the file itself
    // supplied.
    uint8_t* buffer = input.data();
    std::memmove(buffer + 256, buffer, 768);
    std::fill(buffer, buffer + 256, 0);
    std::fill(buffer + 1024, buffer + 2048, 0);
}

// A bitmap without attributes is shown white on black.
void completeAttributes(InputBuffer& input) {
    // Only the attribute area is written; the bitmap before it stays as loaded. The 6144-byte row
    // can then share its builder with the 6912-byte row, which expects both parts.
    std::fill(input.begin() + kAttributeOffset, input.begin() + kScreenBytes, 0x07);
}

using K = Kind;

// A row of a kind that reads its file itself, up to `reads` bytes.
template <class Kind>
constexpr RecognitionRule fileRule(K kind, std::string_view name, std::string_view extension,
                                   std::span<const std::string_view> known, Signature signature,
                                   std::optional<uint64_t> length, size_t reads) {
    // Both `complete` and `build` are null in such a row, so code that builds from a rule must
    // test `buildFile` before it calls `build`, as buildKind does. The second signature is left
    // empty, which matches() skips.
    return {kind, name, extension, known, {signature, {}}, length, nullptr, nullptr,
            buildFromFile<Kind>, reads};
}

// The extensions each kind's files are given. A chunky screen has none of its own.
constexpr std::string_view kPacked888Names[] = {".888"};
constexpr std::string_view kLcmpNames[] = {".plc"};
constexpr std::string_view kBitSpriteNames[] = {".bit"};
// Extensions are compared whole, so ".mc" does not also catch ".mcx" or ".mc4" files.
constexpr std::string_view kMulticolorNames[] = {".mc"};
constexpr std::string_view kMulticolorGigaNames[] = {".mcx"};
// These two are not in the rule's own `extension`, which is empty: a .img or .gsc file comes to
// GigaScreen by its length of 13824 bytes, not by its name.
constexpr std::string_view kGigaNames[] = {".img", ".gsc"};
constexpr std::string_view kTricolorNames[] = {".rgb"};
// Both StandardScreen rows, 6912 and 6144 bytes, carry this same list.
constexpr std::string_view kScreenNames[] = {".scr"};
// Fonts are found by length, 768 or 2048 bytes. A .ch8 file of another length matches neither font
// row.
constexpr std::string_view kFontNames[] = {".ch8", ".ch4", ".ch6", ".fnt", ".chr"};
// The Spectrum family's other pictures.
constexpr std::string_view kMlt[] = {".mlt"};
constexpr std::string_view kIfl[] = {".ifl"};
constexpr std::string_view kMc4[] = {".mc4"};
constexpr std::string_view kMultiArtistNames[] = {".mg1", ".mg2", ".mg4", ".mg8"};
// A 768-byte .atr file also has the length of a character set; it becomes an AttributeScreen
// because its row, matched by extension, stands below the FontSheet rows.
constexpr std::string_view kAtr[] = {".atr"};
constexpr std::string_view kHlr[] = {".hlr"};
// Such a file may have the 18432 bytes of a TricolorScreen, whose planes come in another order, so
// the extension is what tells the two apart.
constexpr std::string_view kThree[] = {".3"};
// At 3072 bytes the length alone would give ChunkyByteScreen; the extension, on a later row,
// overrides it.
constexpr std::string_view kStl[] = {".stl"};
constexpr std::string_view kChx[] = {".chx"};
constexpr std::string_view kSev[] = {".sev"};
constexpr std::string_view kBsc[] = {".bsc"};
constexpr std::string_view kBmc4[] = {".bmc4"};
constexpr std::string_view kBsp[] = {".bsp"};
// The code an .hlr file starts with: halt, xor a, out (FE),a, ld hl,5800.
constexpr std::string_view kHlrCode{"\x76\xAF\xD3\xFE\x21\x00\x58", 7};
// The row for this extension has no length, since 12288 bytes already stands for MulticolorScreen.
// Under another name such a file is taken for that kind.
constexpr std::string_view kTimexHiColourNames[] = {".shc"};
constexpr std::string_view kTimexHiResNames[] = {".shr"};
constexpr std::string_view kTimexHiResGigaNames[] = {".hrg"};
// The extension is the only way to this kind: its row has neither a signature nor a length, as the
// picture's size varies with its header.
constexpr std::string_view kProfiNames[] = {".grf"};
constexpr std::string_view kEvolutionNames[] = {".sxg"};
constexpr std::string_view kNextImageNames[] = {".nxi"};
constexpr std::string_view kNextLayer2Names[] = {".sl2"};
// Known by its extension alone, for 12288 bytes would be read as a MulticolorScreen.
constexpr std::string_view kNextLoResNames[] = {".slr"};
constexpr std::string_view kZxpNames[] = {".zxp"};

// Row order is part of the behaviour, as the last match wins in recognise(). The lengths given
// here are all different, so a length by itself picks at most one row; order matters when an
// extension or signature matches as well. A kind may have several rows, as FontSheet and
// StandardScreen do. These must share one name and one builder, because kindName and buildKind
// look only at the first of them.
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
    // The Spectrum family's other pictures: after the classic rows, so that their extensions win
    // where the classic rules would read such a file by its length alone (.atr, .stl, .3, .mlt);
    // lengths only where no classic rule has them. A MultiArtist picture, a big font set and a
    // ZX_SSCII picture are known by their first bytes alone: a .chx of a classic font's length
    // stays a font sheet without them, and .zxs is a snapshot's name too. ".ch$" is no known
    // name: the names kept from being written over are letters and digits.
    {K::Multicolor8x1Screen,    "Multicolor8x1Screen",    ".mlt",  kMlt,              {},                                  {},    nullptr, build<Multicolor8x1Screen>},
    {K::Multicolor8x2Screen,    "Multicolor8x2Screen",    ".ifl",  kIfl,              {},                                  9216,  nullptr, build<Multicolor8x2Screen>},
    {K::Multicolor8x4Screen,    "Multicolor8x4Screen",    ".mc4",  kMc4,              {},                                  7680,  nullptr, build<Multicolor8x4Screen>},
    {K::MultiArtistScreen,      "MultiArtistScreen",      "",      kMultiArtistNames, {{0, {"MGH\x01", 4}}},               {},    nullptr, build<MultiArtistScreen>},
    {K::AttributeScreen,        "AttributeScreen",        ".atr",  kAtr,              {},                                  {},    nullptr, build<AttributeScreen>},
    {K::AttributeGigaScreen,    "AttributeGigaScreen",    ".hlr",  kHlr,              {{0, kHlrCode}},                     {},    nullptr, build<AttributeGigaScreen>},
    {K::TricolorBrgScreen,      "TricolorBrgScreen",      ".3",    kThree,            {},                                  {},    nullptr, build<TricolorBrgScreen>},
    {K::StellarScreen,          "StellarScreen",          ".stl",  kStl,              {},                                  {},    nullptr, build<StellarScreen>},
    {K::ChrDollarScreen,        "ChrDollarScreen",        ".ch$",  {},                {{0, "chr$"}},                       {},    nullptr, build<ChrDollarScreen>},
    {K::BigFontSheet,           "BigFontSheet",           "",      kChx,              {{0, {"CHX\0\0", 5}}},              {},    nullptr, build<BigFontSheet>},
    {K::SsciiScreen,            "SsciiScreen",            "",      {},                {{0, "ZX_SSCII"}},                   {},    nullptr, build<SsciiScreen>},
    {K::SevScreen,              "SevScreen",              ".sev",  kSev,              {{0, {"Sev\0", 4}}},                 {},    nullptr, build<SevScreen>},
    {K::BorderScreen,           "BorderScreen",           ".bsc",  kBsc,              {},                                  11136, nullptr, build<BorderScreen>},
    {K::BorderMulticolorScreen, "BorderMulticolorScreen", ".bmc4", kBmc4,             {},                                  11904, nullptr, build<BorderMulticolorScreen>},
    {K::BspScreen,              "BspScreen",              ".bsp",  kBsp,              {},                                  {},    nullptr, build<BspScreen>},
    // The Timex, ULAplus, Profi, ZX Evolution and Spectrum Next kinds, each read from its file
    // (up to the bytes given last): after the classic rows, so that their extensions win over the
    // classic lengths; the three lengths are none of the classic ones (a ULAplus screen or a hi-res
    // picture is a .scr).
    //                           kind                     name                     extension  known as               signature         length  reads
    fileRule<TimexHiColourScreen>(K::TimexHiColourScreen, "TimexHiColourScreen",   ".shc", kTimexHiColourNames,  {},               {},     kTimexHiColourBytes),
    fileRule<TimexHiResScreen>(K::TimexHiResScreen,       "TimexHiResScreen",      ".shr", kTimexHiResNames,     {},               12289,  kTimexHiResBytes),
    fileRule<TimexHiResGigaScreen>(K::TimexHiResGigaScreen, "TimexHiResGigaScreen", ".hrg", kTimexHiResGigaNames, {},              {},     kTimexHiResGigaBytes),
    fileRule<UlaPlusScreen>(K::UlaPlusScreen,             "UlaPlusScreen",         "",     {},                   {},               6976,   kUlaPlusScreenBytes),
    fileRule<UlaPlusHiColourScreen>(K::UlaPlusHiColourScreen, "UlaPlusHiColourScreen", "", {},                  {},               12352,  kUlaPlusHiColourBytes),
    fileRule<ProfiScreen>(K::ProfiScreen,                 "ProfiScreen",           ".grf", kProfiNames,          {},               {},     kProfiMostBytes),
    fileRule<EvolutionScreen>(K::EvolutionScreen,         "EvolutionScreen",       ".sxg", kEvolutionNames,      {0, "\x7FSXG"},  {},     kEvolutionMostBytes),
    fileRule<NextImage>(K::NextImage,                     "NextImage",             ".nxi", kNextImageNames,      {},               {},     kNextImageBytes),
    fileRule<NextLayer2>(K::NextLayer2,                   "NextLayer2",            ".sl2", kNextLayer2Names,     {},               {},     kNextLayer2Bytes),
    fileRule<NextLoRes>(K::NextLoRes,                     "NextLoRes",             ".slr", kNextLoResNames,      {},               {},     kNextLoResBytes),
    // A ZX-Paintbrush picture is text, known by its extension or by its header's first word.
    fileRule<ZxpScreen>(K::ZxpScreen,                     "ZxpScreen",             ".zxp", kZxpNames,            {0, "ZX-Paintbrush "}, {}, kZxpBytes),
};

// What each kind's files hold, one row a kind.
constexpr KindFacts kFacts[] = {
    {K::Packed888Screen,        "any",               "a screen packed by the 888 packer"},
    {K::LcmpScreen,             "any",               "a screen packed by LCMP"},
    {K::BitSpriteFile,          "any",               "sprites of a .bit file, one per mode"},
    {K::ChunkyScreen,           "1536",              "64 x 48 chunks of 16 grey levels, two a byte"},
    {K::ChunkyByteScreen,       "3072",              "64 x 48 chunks of 16 grey levels, one a byte"},
    {K::MulticolorScreen,       "12288",             "multicolour 8 x 1: linear bitmap, attribute per line"},
    {K::MulticolorGigaScreen,   "24576",             "two multicolour 8 x 1 pictures, blended"},
    {K::GigaScreen,             "13824",             "two screens, blended"},
    {K::TricolorScreen,         "18432",             "three bitmaps: red, green, blue"},
    {K::StandardScreen,         "6912 6144",         "a screen: bitmap and attributes (or the bitmap alone)"},
    {K::FontSheet,              "768 2048",          "a character set of 96 or 256 characters"},
    {K::Multicolor8x1Screen,    "12288",             "multicolour 8 x 1: screen-order bitmap, attribute per line"},
    {K::Multicolor8x2Screen,    "9216",              "multicolour 8 x 2: screen-order bitmap, attribute per two lines"},
    {K::Multicolor8x4Screen,    "7680",              "multicolour 8 x 4: screen-order bitmap, attribute per four lines"},
    {K::MultiArtistScreen,      "19456 18688 15616 14080", "MultiArtist: two multicolour pictures (8 x 1, 2, 4, 8), blended"},
    {K::AttributeScreen,        "768",               "attributes only, each cell a checkerboard of ink and paper"},
    {K::AttributeGigaScreen,    "1628",              "two attribute screens over an 8-line texture, blended"},
    {K::TricolorBrgScreen,      "18432",             "three bitmaps: blue, red, green"},
    {K::StellarScreen,          "3072",              "Stellar: 64 x 48 blocks from two attribute screens, blended"},
    {K::ChrDollarScreen,        "any",               "CHR$ (.ch$): character cells at the header's size, one or two screens"},
    {K::BigFontSheet,           "any",               "a big font set (CHX) of characters up to 4 x 4 cells"},
    {K::SsciiScreen,            "2452",              "ZX_SSCII: a screen of characters from its own font"},
    {K::SevScreen,              "any",               "character cells at the header's size in pixels"},
    {K::BorderScreen,           "11136",             "a screen and its border, 384 x 304"},
    {K::BorderMulticolorScreen, "11904",             "a multicolour 8 x 4 picture and its border, 384 x 304"},
    {K::BspScreen,              "any",               "a screen or two (blended) and their border, 384 x 304"},
    {K::TimexHiColourScreen,    "12288",             "Timex hi-colour: bitmap and attributes per line, both in screen order"},
    {K::TimexHiResScreen,       "12289",             "Timex hi-res 512 x 192: two interleaved bitmaps and a colour byte"},
    {K::TimexHiResGigaScreen,   "24578",             "two Timex hi-res pictures, blended"},
    {K::UlaPlusScreen,          "6976",              "ULAplus: a screen and its 64-colour palette"},
    {K::UlaPlusHiColourScreen,  "12352",             "ULAplus: a Timex hi-colour picture and its 64-colour palette"},
    {K::ProfiScreen,            "any",               "Profi 16 colours, 512 x 240: bitmap and attribute byte pairs"},
    {K::EvolutionScreen,        "any",               "ZX Evolution (SXG): 4- or 8-bit indices and their palette"},
    {K::NextImage,              "49152 49664",       "Spectrum Next 256 x 192 at 8 bits, its palette first or the default"},
    {K::NextLayer2,             "49152 49280 81920 81936 81952", "Next Layer 2: 256 x 192, 320 x 256 or 640 x 256 at 4 bits, and a palette"},
    {K::NextLoRes,              "12288",             "Next LoRes 128 x 96 at 8 bits, and a palette"},
    {K::ZxpScreen,              "any",               "ZX-Paintbrush text at its own size: pixel lines of 0 and 1, attributes per 8, 4, 2 or 1 lines, a ULAplus palette"},
};

// For a kind with two rows this is the upper one, whatever the file's length: FontSheet gives the
// 768-byte row. Callers may therefore use its name and builder, but not its `length` or
// `complete`, which differ between the rows.
const RecognitionRule* firstRuleOf(Kind kind) {
    for (const RecognitionRule& rule : kRules) {
        if (rule.kind == kind) return &rule;
    }
    return nullptr;
}

// Any one of the three tests is enough, tried from extension to signatures to length. The
// signature test does not look at `length`, so `input` must be readable up to the end of the
// longest signature even for a shorter file; in this table that is 14 bytes, for "ZX-Paintbrush ".
bool matches(const RecognitionRule& rule, const std::optional<std::string>& extension,
             InputBytes input, uint64_t length) {
    // An empty rule extension means the kind has none, and a name without a dot has no extension
    // to compare; neither may count as a match.
    if (!rule.extension.empty() && extension && sameExtension(*extension, rule.extension)) {
        return true;
    }
    for (const Signature& s : rule.signatures) {
        // The empty test is needed: memcmp over 0 bytes returns 0, so an unused signature slot
        // would match every file.
        if (!s.bytes.empty() &&
            std::memcmp(input.data() + s.offset, s.bytes.data(), s.bytes.size()) == 0) {
            return true;
        }
    }
    // A rule without a length never matches here, and neither does a `length` of 0, since no row
    // is given that value. recognise() relies on this to switch the test off.
    return rule.length && *rule.length == length;
}

}  // namespace

// The span views a constant table that lives as long as the program, so callers may keep it and
// pointers to its rows.
std::span<const RecognitionRule> recognitionRules() { return kRules; }

// Both sides include the dot: ".SCR" equals ".scr", but "scr" does not.
bool sameExtension(std::string_view a, std::string_view b) {
    return sameIgnoringCase(a, b);
}

// Cutting at the last backslash first keeps a dot in a folder name from counting: "a.b\pic" has no
// extension, where a search of the whole name would give ".b\pic". Only the last dot counts, so
// "pic.old.SCR" gives ".SCR" with its case kept, and "pic." gives a lone ".".
std::optional<std::string> extensionOf(std::string_view name) {
    const size_t slash = name.rfind('\\');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = last.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    // The text is copied into a string of its own, so it stays valid after `name` is gone.
    return std::string(last.substr(dot));
}

// The loop runs to the end of the table instead of stopping at a match, so that a later row can
// replace an earlier one. A 12288-byte .mlt file is first a MulticolorScreen by length, then a
// Multicolor8x1Screen by extension.
const RecognitionRule* recognise(const std::optional<std::string>& extension, InputBytes input,
                                 uint64_t length) {
    const RecognitionRule* decided = nullptr;
    for (const RecognitionRule& rule : kRules) {
        // Once a rule has matched, 0 is passed in place of the length, so only an extension or
        // signature can change the decision. A 6912-byte .mc file stays a MulticolorScreen; with
        // its real length the StandardScreen row further down would take it.
        if (matches(rule, extension, input, decided ? 0 : length)) decided = &rule;
    }
    return decided;
}

// The choice of row matters for its `complete`: "fontsheet" with 2048 bytes gets the row that
// changes nothing, while 768 bytes gets the one that widens the set.
const RecognitionRule* ruleForKind(std::string_view name, uint64_t length) {
    const RecognitionRule* first = nullptr;
    for (const RecognitionRule& rule : kRules) {
        if (!sameIgnoringCase(rule.name, name)) continue;
        // An exact length ends the search at once, even when an earlier row of the kind was kept
        // as the fallback. "StandardScreen" with 6144 bytes thus passes over the 6912-byte row and
        // gets the one that fills in attributes.
        if (rule.length && *rule.length == length) return &rule;
        // Only the first row is kept, so a length that fits no row, say 1000 bytes for a
        // FontSheet, gets the 768-byte one. Kinds without a length are always answered this way.
        if (!first) first = &rule;
    }
    return first;
}

// The name is taken from the rule table, so it is spelled in one place. The view points to
// constant text and needs no owner; a kind without a row gives an empty one.
std::string_view kindName(Kind kind) {
    const RecognitionRule* rule = firstRuleOf(kind);
    return rule ? rule->name : std::string_view();
}

// Facts hold no name of their own, so each row's kind is turned into its name through kRules and
// compared. This comparison is exact, unlike ruleForKind's: "fontsheet" finds nothing here. Null
// is returned for an unknown name.
const KindFacts* kindFacts(std::string_view name) {
    for (const KindFacts& facts : kFacts) {
        if (kindName(facts.kind) == name) return &facts;
    }
    return nullptr;
}

// `complete` is not run here, so a short form must have been completed in `input` beforehand. For
// a kind that reads its file, `input` is ignored and `file` must be passed; left at its default,
// the builder gets an empty span.
std::unique_ptr<ScreenImage> buildKind(Kind kind, InputBytes input,
                                       std::span<const uint8_t> file) {
    const RecognitionRule* rule = firstRuleOf(kind);
    if (!rule) return nullptr;
    // The min is required, as first() must not be asked for more bytes than the span has. It also
    // holds a builder to its row's `reads` when the caller passes a longer file.
    return rule->buildFile ? rule->buildFile(file.first(std::min(file.size(), rule->reads)))
                           : rule->build(input);
}

// The smaller value is taken in 64 bits and only then narrowed, so a huge length cannot wrap where
// size_t has 32 bits. A .grf file of 1000000 bytes gives 128 + 262144 = 262272, one of 5000 bytes
// gives 5000.
size_t fileBytesFor(const RecognitionRule& rule, uint64_t length) {
    return rule.buildFile ? size_t(std::min<uint64_t>(length, rule.reads)) : 0;
}

}  // namespace zx
