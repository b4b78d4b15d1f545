#include "app/options.h"

#include <algorithm>
#include <limits>

namespace zx {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A decimal integer as the C library reads one: optional white space, an optional sign, then
// digits; no digits give 0. Values beyond 32 bits saturate to the nearest bound.
int32_t readInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = std::min(value * 10 + (text[i] - '0'), limit);
    }
    if (negative) value = -value;
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// Reads the number that starts at `at` and returns the position after the digits that follow
// `at` directly (a sign or white space is not skipped).
size_t readNumber(std::string_view word, size_t at, int32_t& value) {
    value = readInteger(word.substr(at));
    while (at < word.size() && isDigit(word[at])) ++at;
    return at;
}

void scanOptionWord(std::string_view word, ScannedCommandLine& scan) {
    ConversionOptions& o = scan.options;
    for (size_t i = 1; i < word.size();) {
        switch (word[i++]) {
        case 'f':
            o.flash = true;
            break;
        case 'i':
            o.inverse = true;
            break;
        case 'm':
            i = readNumber(word, i, o.modeSteps);
            if (o.modeSteps < 0) {
                scan.warnings.push_back(Message::wrongMode);
                o.modeSteps = 0;
            }
            break;
        case 's':
            if (i < word.size() && word[i] == 'f') {
                o.bilinear = true;
                ++i;
            }
            i = readNumber(word, i, o.scalePercent);
            if (o.scalePercent < 1 || o.scalePercent > kMaxScalePercent) {
                scan.warnings.push_back(Message::wrongScale);
                o.scalePercent = 100;
            }
            break;
        default:  // any other character is skipped without a word
            break;
        }
    }
}

}  // namespace

std::string programNameOf(std::string_view firstWord) {
    const size_t cut = firstWord.find_last_of("\\/");
    if (cut == std::string_view::npos || cut == 0) return std::string(firstWord);
    return std::string(firstWord.substr(cut + 1));
}

std::string makeOutputName(std::string_view inputName) {
    const size_t dot = inputName.rfind('.');
    std::string name(dot == std::string_view::npos ? inputName : inputName.substr(0, dot + 1));
    return name + "bmp";
}

ScannedCommandLine scanCommandLine(std::span<const std::string> words) {
    ScannedCommandLine scan;
    if (words.empty()) return scan;
    scan.options.programName = programNameOf(words[0]);
    size_t w = 1;
    for (; w < words.size() && words[w].starts_with('-'); ++w) scanOptionWord(words[w], scan);
    if (w < words.size()) scan.options.inputName = words[w];
    if (w + 1 < words.size()) scan.options.outputName = words[w + 1];
    return scan;
}

}  // namespace zx
