#include "app/messages.h"

#include <iterator>

namespace zx {
namespace {

constexpr std::string_view kTexts[] = {
    "Wrong mode. Set to 0",       // wrongMode
    "Wrong scale. Set to 100%",   // wrongScale
    "Cannot open ",               // cannotOpen, followed by the input name
    "Cannot allocate memory!!!",  // cannotAllocate; also says "no picture kind recognised"
    "Cannot create ",             // cannotCreate, followed by the output name
};
static_assert(std::size(kTexts) == size_t(Message::cannotCreate) + 1);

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

void say(std::ostream& out, Message message, std::string_view subject) {
    out << kTexts[size_t(message)] << subject << std::endl;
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

}  // namespace zx
