// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/messages.h"

#include <algorithm>
#include <iterator>

namespace zx::cli {
namespace {

// Turns messages and failures into the text the user sees. The message list expands into this
// table, which textOf indexes by the enum's value, so both must keep the same order. The printing
// functions pass a text through fill, which puts the subjects in place of its "{}" blanks.
// failureSaid only chooses a message and its subjects, and leaves the printing to its caller.
constexpr std::string_view kTexts[] = {
#define ZXCONV_CLI_MESSAGE_TEXT(name, text) text,
    ZXCONV_CLI_MESSAGES(ZXCONV_CLI_MESSAGE_TEXT)
#undef ZXCONV_CLI_MESSAGE_TEXT
};

// The search resumes past both characters of a blank: "{}: {}" counts 2.
constexpr size_t blanksIn(std::string_view text) {
    size_t blanks = 0;
    for (size_t at = text.find("{}"); at != std::string_view::npos; at = text.find("{}", at + 2)) {
        ++blanks;
    }
    return blanks;
}

// The failures with a message of their own, one a row.
struct FailureRow {
    // Together with the outcome this is the key, since one outcome can arise both in opening and
    // in creating, as noMemory does.
    Failing what;
    Outcome outcome;
    Message message;
};
// A pair without a row gets the general "cannot open" or "cannot create" message in failureSaid.
constexpr FailureRow kFailures[] = {
    {Failing::opening, Outcome::notRecognised, Message::cannotRecognise},
    {Failing::opening, Outcome::noPicture, Message::noPicture},
    {Failing::opening, Outcome::tooLarge, Message::tooLarge},
    {Failing::opening, Outcome::tooLargeUnpacked, Message::tooLargeUnpacked},
    {Failing::opening, Outcome::noLibrary, Message::noLibrary},
    {Failing::opening, Outcome::notBuiltIn, Message::noLibraryBuilt},
    {Failing::opening, Outcome::loadUnfinished, Message::loadUnfinished},
    {Failing::opening, Outcome::noMemory, Message::cannotAllocate},
    {Failing::creating, Outcome::noMemory, Message::cannotAllocate},
    {Failing::creating, Outcome::tooManyColours, Message::tooManyColours},
};

// Fills the blanks of `text` from `subjects`, in turn; a blank past the last subject stays empty.
template <class Subjects>
void fill(std::ostream& out, std::string_view text, const Subjects& subjects) {
    auto subject = subjects.begin();
    // Subjects go straight to the stream and only `text` is searched, so a file name containing
    // "{}" is printed as it is. With "a {} b" and "x" this writes "a " and "x", and leaves " b"
    // for the last line.
    for (size_t blank; (blank = text.find("{}")) != std::string_view::npos;) {
        out << text.substr(0, blank);
        if (subject != subjects.end()) out << *subject++;
        text.remove_prefix(blank + 2);
    }
    // Subjects beyond the last blank are dropped.
    out << text;
}

}  // namespace

std::string_view textOf(Message message) { return kTexts[size_t(message)]; }

void say(std::ostream& out, Message message, std::initializer_list<std::string_view> subjects) {
    fill(out, textOf(message), subjects);
    out << std::endl;
}

void say(std::ostream& out, Message message, std::span<const std::string> subjects) {
    fill(out, textOf(message), subjects);
    out << std::endl;
}

// Unlike say, ends no line, so the flush is what makes the text appear at once.
void show(std::ostream& out, Message message, std::initializer_list<std::string_view> subjects) {
    fill(out, textOf(message), subjects);
    out << std::flush;
}

void printUsage(std::ostream& out, std::string_view programName) {
    // One name for each of up to three blanks; any left over would be ignored.
    say(out, Message::usage, {programName, programName, programName});
}

Said failureSaid(Failing what, Outcome outcome, const std::string& name, const std::string& reason) {
    const auto row = std::find_if(std::begin(kFailures), std::end(kFailures), [&](const FailureRow& r) {
        return r.what == what && r.outcome == outcome;
    });
    if (row != std::end(kFailures)) {
        // A text without blanks gets no subjects, so the result carries no name that would go
        // unprinted.
        if (blanksIn(textOf(row->message)) == 0) return {row->message, {}};
        return {row->message, {name}};
    }
    const bool opening = what == Failing::opening;
    // Only these general messages have room for the system's reason; a row found above leaves it
    // out.
    if (reason.empty()) return {opening ? Message::cannotOpen : Message::cannotCreate, {name}};
    return {opening ? Message::cannotOpenBecause : Message::cannotCreateBecause, {name, reason}};
}

}  // namespace zx::cli
