// SPDX-License-Identifier: GPL-2.0-or-later
// The registry of picture kinds: each kind, its name, how it is recognised and how it is built.
//
// Recognition: the rules are tried in table order and the last one that matches decides; after
// any match the length no longer counts. A rule matches by the file's extension (compared whole,
// ignoring case), by a signature in its first bytes (compared exactly), or by its exact length.
// Adding a kind: its own file (its class, built from the input buffer), a name in `Kind`, and its
// row in the table in registry.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "image/screen_image.h"

namespace zx {

enum class Kind : uint8_t {
    Packed888Screen,
    LcmpScreen,
    BitSpriteFile,
    ChunkyScreen,
    ChunkyByteScreen,
    MulticolorScreen,
    MulticolorGigaScreen,
    GigaScreen,
    TricolorScreen,
    StandardScreen,
    FontSheet,
    // The Spectrum family's other pictures.
    Multicolor8x1Screen,
    Multicolor8x2Screen,
    Multicolor8x4Screen,
    MultiArtistScreen,
    AttributeScreen,
    AttributeGigaScreen,
    TricolorBrgScreen,
    StellarScreen,
    ChrDollarScreen,
    BigFontSheet,
    SsciiScreen,
    SevScreen,
    BorderScreen,
    BorderMulticolorScreen,
    BspScreen,
    // The Timex, ULAplus, Profi, ZX Evolution and Spectrum Next kinds.
    TimexHiColourScreen,
    TimexHiResScreen,
    TimexHiResGigaScreen,
    UlaPlusScreen,
    UlaPlusHiColourScreen,
    ProfiScreen,
    EvolutionScreen,
    NextImage,
    NextLayer2,
    NextLoRes,
    ZxpScreen,
};

using Builder = std::unique_ptr<ScreenImage> (*)(InputBytes input);
// A kind whose files may be longer than the input buffer is built from the file's own bytes: the
// first `reads` of them (all of a shorter file), each read checked against their count.
using FileBuilder = std::unique_ptr<ScreenImage> (*)(std::span<const uint8_t> file);

struct Signature {
    uint8_t offset = 0;
    std::string_view bytes;  // empty: no signature
};

struct RecognitionRule {
    Kind kind;
    std::string_view name;       // the kind's name, as the tests and --list show it
    std::string_view extension;  // lower case, with its "."; empty: none
    // The extensions such files are given (lower case, with the "."), the same on every row of a
    // kind (".ch$" is recognised, not listed: listed names are letters and digits): listed for people and kept from being written over (containers/names.h), never used
    // to recognise a file.
    std::span<const std::string_view> knownExtensions;
    Signature signatures[2];
    std::optional<uint64_t> length;
    void (*complete)(InputBuffer& input);  // completes a short form before the kind is built
    Builder build;
    FileBuilder buildFile = nullptr;  // in place of `build` where given
    size_t reads = 0;                 // the bytes buildFile may read
};

std::span<const RecognitionRule> recognitionRules();

// The rule that decides the kind, or null when none matches.
const RecognitionRule* recognise(const std::optional<std::string>& extension, InputBytes input,
                                 uint64_t length);

// The rule a file of `length` is built by when the kind of that name is asked for (the name
// compared ignoring case): that kind's rule for exactly this length, else its first rule; null for
// a name that is no kind's.
const RecognitionRule* ruleForKind(std::string_view name, uint64_t length);

std::string_view kindName(Kind kind);
// What a kind's files hold and their lengths in bytes, for people (--formats): "" for none.
struct KindFacts {
    Kind kind;
    std::string_view sizes;  // "6912", "768 2048", "any" …
    std::string_view holds;
};
const KindFacts* kindFacts(std::string_view name);
// Builds a kind from the input buffer, or a kind that reads its file from `file`; null when memory
// for it cannot be obtained.
std::unique_ptr<ScreenImage> buildKind(Kind kind, InputBytes input,
                                       std::span<const uint8_t> file = {});
// The bytes of a file that a kind of this rule is built from: its own bytes up to `reads`, or
// none for a kind built from the input buffer.
size_t fileBytesFor(const RecognitionRule& rule, uint64_t length);

// The extension of a name: in the part after its last backslash, the text from the last "." on.
std::optional<std::string> extensionOf(std::string_view name);

// Extensions compared whole, ignoring case.
bool sameExtension(std::string_view a, std::string_view b);

}  // namespace zx
