#include "app/messages.h"

#include <iterator>

namespace zx::cli {
namespace {

// "{}" stands for a subject: a file name, a number, a reason.
constexpr std::string_view kTexts[] = {
    "Wrong mode. Set to 0",                                // wrongMode
    "Wrong scale. Set to 100%",                            // wrongScale
    "Cannot open {}",                                      // cannotOpen: the input
    "Cannot allocate memory!!!",                           // cannotAllocate
    "Cannot create {}",                                    // cannotCreate: the output
    "Cannot recognise {}",                                 // cannotRecognise: the input
    "Cannot open {}: {}",                                  // cannotOpenBecause: input, reason
    "Cannot create {}: {}",                                // cannotCreateBecause: output, reason
    "Cannot open {}: larger than 64 MiB",                  // tooLarge
    "No picture in {}",                                    // noPicture
    "No picture {} in {}",                                 // noPictureNumbered: number, input
    "Will not replace {}: it is a picture file",           // willNotReplace
    "Cannot create {}: more than 256 colours for GIF",     // tooManyColours
    "Cannot create {}: {} output is not built in",         // formatNotBuilt: output, format
    "Cannot create {}: also the output of {}",             // alsoTheOutputOf: output, input
    "Cannot create {}: it is an input of this run",        // alsoAnInput
    "Unknown option {}",                                   // unknownOption: the word
    "Wrong value in {}",                                   // wrongValue: the word
    "Try '{} --help'",                                     // tryHelp: the program's name
    "zxconv {}",                                           // version
    "{}\t{}\t{}",                                          // listedPicture: number, kind, where
    "{} converted, {} not pictures, {} failed",            // summary
    "Cannot open {}: tapes and snapshots need libspectrum, which cannot be loaded",  // noLibrary
    "Cannot open {}: this build cannot read tapes and snapshots",  // noLibraryBuilt
};
static_assert(std::size(kTexts) == size_t(Message::noLibraryBuilt) + 1);

// Lines of the usage text; a leading '*' stands for the program's name.
constexpr std::string_view kUsage[] = {
    "Usage:",
    "* [-mN][-f][-i] [-s[f]<scale>] <infile> [<outfile.bmp>]",
    "\t-mN\tsets the mode N for displaying",
    "\t-f\tsets the flash active",
    "\t-i\tinverse screen data",
    "\t-s<scale>\tlinear rescale bmp to <scale> percents",
    "\t-sf<scale>\tbilinear rescale bmp to <scale> percents",
    "Example:",
    "* -m1f sample.scr",
    "\tconvert file sample.scr as a sprite (mode 1) with active flash",
    "\tto sample.bmp (same filename)",
    "* -m6 -i sample.bit sprite.bmp",
    "\tconvert 6th sprite of file sample.bit to",
    "\tsprite.bmp with inverse",
    "",
};

}  // namespace

namespace {

template <class Subjects>
void sayWith(std::ostream& out, Message message, const Subjects& subjects) {
    std::string_view text = kTexts[size_t(message)];
    auto subject = subjects.begin();
    for (size_t blank; (blank = text.find("{}")) != std::string_view::npos;) {
        out << text.substr(0, blank);
        if (subject != subjects.end()) out << *subject++;
        text.remove_prefix(blank + 2);
    }
    out << text << std::endl;
}

}  // namespace

void say(std::ostream& out, Message message, std::initializer_list<std::string_view> subjects) {
    sayWith(out, message, subjects);
}

void say(std::ostream& out, Message message, std::span<const std::string> subjects) {
    sayWith(out, message, subjects);
}

void printUsage(std::ostream& out, std::string_view programName) {
    for (std::string_view line : kUsage) {
        if (line.starts_with('*')) {
            out << programName;
            line.remove_prefix(1);
        }
        out << line << std::endl;
    }
}

}  // namespace zx::cli
