// Every text the converter prints, in one table, and the one place that prints them.
#pragma once

#include <ostream>
#include <string_view>

namespace zx {

enum class Message { wrongMode, wrongScale, cannotOpen, cannotAllocate, cannotCreate };

// Prints the message, followed by `subject` (a file name) where the message names one, and an
// end of line that also flushes the stream.
void say(std::ostream& out, Message message, std::string_view subject = {});

// The usage text, 15 lines.
void printUsage(std::ostream& out, std::string_view programName);

}  // namespace zx
