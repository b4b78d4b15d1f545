// Every text the converter prints, in one table, and the one place that prints them.
#pragma once

#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace zx::cli {

enum class Message {
    wrongMode,
    wrongScale,
    cannotOpen,
    cannotAllocate,
    cannotCreate,
    cannotRecognise,
    cannotOpenBecause,
    cannotCreateBecause,
    tooLarge,
    noPicture,
    noPictureNumbered,
    willNotReplace,
    tooManyColours,
    formatNotBuilt,
    alsoTheOutputOf,
    alsoAnInput,
    unknownOption,
    wrongValue,
    tryHelp,
    version,
    listedPicture,
    summary,
    noLibrary,
    noLibraryBuilt,
};

// Prints the message with its blanks ("{}") filled by `subjects` in turn, and an end of line
// that also flushes the stream.
void say(std::ostream& out, Message message, std::initializer_list<std::string_view> subjects = {});
void say(std::ostream& out, Message message, std::span<const std::string> subjects);
inline void say(std::ostream& out, Message message, std::string_view subject) {
    say(out, message, {subject});
}

// The usage text, 15 lines.
void printUsage(std::ostream& out, std::string_view programName);

}  // namespace zx::cli
