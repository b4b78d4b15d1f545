// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/options.h"

#include "app/formats.h"
#include "app/paths.h"

#include <algorithm>
#include <array>
#include <limits>

namespace zx::cli {
namespace {

// Compares character codes directly, so the locale plays no part and a char with a negative value
// may be passed.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A decimal integer as the C library reads one: optional white space, an optional sign, then
// digits; no digits give 0. Values beyond 32 bits saturate to the nearest bound.
int32_t readInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    // At most one sign is taken: in "+-5" the '-' ends the number before any digit, and the result
    // is 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // One more than the largest int32_t, so that -2147483648 can still be reached once the sign is
    // applied; a positive value stopped here is brought down to 2147483647 by the final clamp.
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        // Capping after each digit keeps the 64-bit value from overflowing however many digits
        // follow.
        value = std::min(value * 10 + (text[i] - '0'), limit);
    }
    if (negative) value = -value;
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// Reads the number that starts at `at` and returns the position after the digits that follow
// `at` directly (a sign or white space is not skipped).
size_t readNumber(std::string_view word, size_t at, int32_t& value) {
    // The value may include a sign that the returned position does not pass. For "-m-3" the value
    // is -3 and the position stays at the second '-', so scanOptionWord warns, sets mode 0, and
    // then skips '-' and '3' as unknown letters.
    value = readInteger(word.substr(at));
    while (at < word.size() && isDigit(word[at])) ++at;
    return at;
}

void scanOptionWord(std::string_view word, ScannedCommandLine& scan) {
    ConversionOptions& o = scan.options;
    // The loop has no step of its own: the switch moves past the letter, and readNumber past its
    // digits. Starting at 1 passes the leading dash, so a lone "-" changes nothing.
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
            // Only an 'f' directly after the 's' means bilinear: "-sf200" is a bilinear 200%,
            // while "-s200f" is a linear 200% with flash on.
            if (i < word.size() && word[i] == 'f') {
                o.bilinear = true;
                ++i;
            }
            i = readNumber(word, i, o.scalePercent);
            // A bare "-s" reads as 0, so it also ends here, with a warning and 100%.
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

// A long option's value as a whole decimal number from `low` to `high`.
std::optional<int32_t> wholeNumber(std::string_view text, int32_t low, int32_t high) {
    // Nine digits give at most 999999999, so the sum below cannot overflow an int32_t. Leading
    // zeros count towards the nine.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int32_t value = 0;
    for (char c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// "bmp", "png" or "gif", in any case, as an output name's ending is.
std::optional<Format> formatNamed(std::string_view text) {
    if (text.size() != 3) return std::nullopt;
    // The array has no terminating zero, so its length is passed along with it; formatAskedBy gets
    // ".png" for "png".
    const char ending[] = {'.', text[0], text[1], text[2]};
    return formatAskedBy(std::string_view(ending, sizeof ending));
}

enum class Takes { nothing, value };

struct LongOption {
    std::string_view name;
    Takes takes;
    Message help;  // the line --help prints
    // Stores the value; false when the value is wrong.
    bool (*store)(ConversionOptions& o, std::string_view value);
};

// The order here is the order of the --help lines. Options without a value return the true they
// assign, so they cannot fail. A wrong --format empties the format, even one set by an earlier
// word, while a wrong number leaves the earlier number as it was.
const LongOption kLongOptions[] = {
    {"help", Takes::nothing, Message::helpHelp,
     [](ConversionOptions& o, std::string_view) { return o.help = true; }},
    {"version", Takes::nothing, Message::helpVersion,
     [](ConversionOptions& o, std::string_view) { return o.version = true; }},
    {"format", Takes::value, Message::helpFormat,
     [](ConversionOptions& o, std::string_view v) { return bool(o.format = formatNamed(v)); }},
    {"out-dir", Takes::value, Message::helpOutDir,
     [](ConversionOptions& o, std::string_view v) {
         if (v.empty()) return false;
         o.outDir = std::string(v);
         return true;
     }},
    {"jobs", Takes::value, Message::helpJobs,
     [](ConversionOptions& o, std::string_view v) {
         // The lowest value is 1 because 0 in ConversionOptions stands for an option not given;
         // the same holds for --picture.
         const auto n = wholeNumber(v, 1, 4096);
         if (n) o.jobs = *n;
         return n.has_value();
     }},
    {"picture", Takes::value, Message::helpPicture,
     [](ConversionOptions& o, std::string_view v) {
         const auto n = wholeNumber(v, 1, 99999999);
         if (n) o.picture = *n;
         return n.has_value();
     }},
    {"list", Takes::nothing, Message::helpList,
     [](ConversionOptions& o, std::string_view) { return o.list = true; }},
    {"thumbnail", Takes::value, Message::helpThumbnail,
     [](ConversionOptions& o, std::string_view v) {
         const auto n = wholeNumber(v, kThumbnailSmallest, kThumbnailLargest);
         if (n) o.thumbnail = *n;
         return n.has_value();
     }},
    {"update", Takes::nothing, Message::helpUpdate,
     [](ConversionOptions& o, std::string_view) { return o.update = true; }},
    {"verbose", Takes::nothing, Message::helpVerbose,
     [](ConversionOptions& o, std::string_view) { return o.verbose = true; }},
};

// The letter after the dashes keeps "--" and words such as "--5" out; before the first operand,
// "--5" goes to scanOptionWord instead.
bool isLongOption(std::string_view word) {
    return word.size() > 2 && word[0] == '-' && word[1] == '-' &&
           ((word[2] >= 'a' && word[2] <= 'z') || (word[2] >= 'A' && word[2] <= 'Z'));
}

// Reads the long option at words[w]; returns the index of the last word it used.
size_t scanLongOption(std::span<const std::string> words, size_t w, ScannedCommandLine& scan) {
    const std::string_view word = words[w];
    const size_t equals = word.find('=');
    // For "--jobs=4" the '=' is at 6, so the name is the 4 characters from position 2, "jobs".
    const std::string_view name = word.substr(2, equals == std::string_view::npos
                                                     ? std::string_view::npos
                                                     : equals - 2);
    const auto found = std::find_if(std::begin(kLongOptions), std::end(kLongOptions),
                                    [&](const LongOption& o) { return o.name == name; });
    if (found == std::end(kLongOptions)) {
        // Only the first unknown word is kept for the message, and scanning goes on after it.
        if (!scan.unknownOption) scan.unknownOption = std::string(word);
        return w;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
        // Even an empty value is refused here, as in "--help=".
        if (found->takes == Takes::nothing) {
            if (!scan.badValue) scan.badValue = std::string(word);
            return w;
        }
        value = word.substr(equals + 1);
    } else if (found->takes == Takes::value) {
        if (w + 1 >= words.size()) {
            if (!scan.badValue) scan.badValue = std::string(word);
            return w;
        }
        // The next word is taken whatever it looks like: "--jobs --list" tries "--list" as the
        // number, and "--out-dir --" names a folder "--" without ending the options.
        value = words[++w];
    }
    if (!found->store(scan.options, value) && !scan.badValue) {
        // An index that moved on means the value was a word of its own, so the message shows both,
        // as in "--jobs x"; "--jobs=x" is shown alone.
        scan.badValue = std::string(words[w]) == std::string(word) ? std::string(word)
                                                                   : std::string(word) + " " + words[w];
    }
    return w;
}

}  // namespace

// The list is built on the first call and kept for the whole run, so the returned span stays
// valid.
std::span<const Message> longOptionLines() {
    static const std::vector<Message> lines = [] {
        std::vector<Message> help;
        for (const LongOption& o : kLongOptions) help.push_back(o.help);
        return help;
    }();
    return lines;
}

// Scanning does not stop at an error: the faults are recorded in the result, and the caller
// decides what to say. The first word is taken as the program's name.
ScannedCommandLine scanCommandLine(std::span<const std::string> words) {
    ScannedCommandLine scan;
    if (words.empty()) return scan;
    ConversionOptions& o = scan.options;
    o.programName = programNameOf(words[0]);
    bool optionsEnded = false;  // by "--"
    for (size_t w = 1; w < words.size(); ++w) {
        const std::string& word = words[w];
        // Tested only until the first "--", so a second one becomes an operand.
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && isLongOption(word)) {
            // The returned index may be that of a separate value word; the loop's own step then
            // moves past it.
            w = scanLongOption(words, w, scan);
        } else if (!optionsEnded && o.operands.empty() && word.starts_with('-')) {
            scanOptionWord(word, scan);  // option letters stand only before the first operand
            scan.loneDash = scan.loneDash || word == "-";
        } else {
            // Once there is an operand, a word such as "-f" lands here too, and as the second
            // operand it becomes the output name.
            o.operands.push_back(word);
        }
    }
    if (o.operands.size() > 0) o.inputName = o.operands[0];
    if (o.operands.size() > 1) o.outputName = o.operands[1];
    return scan;
}

}  // namespace zx::cli
