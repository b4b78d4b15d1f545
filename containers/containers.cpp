// The table of containers read whole, in the order they are tried: those known by a signature
// first, then those known by an extension alone. A Hobeta file is not among them: it is unwrapped
// in place in the input buffer (hobeta.cpp). Tapes and snapshots need libspectrum; a build without
// it (ZXCONV_HAVE_LIBSPECTRUM=0, as the Windows build) still knows them by the same checks, and
// says that it cannot read them.
#include <new>

#include "containers/container.h"
#include "containers/parsers.h"

namespace zx {
namespace {

// A container's open with running out of memory turned into its outcome.
template <Opened (*open)(ByteSpan, std::string_view, const std::optional<std::string>&,
                         std::vector<ContainedFile>&)>
Opened guarded(ByteSpan whole, std::string_view name, const std::optional<std::string>& extension,
               std::vector<ContainedFile>& files) {
    try {
        return open(whole, name, extension, files);
    } catch (const std::bad_alloc&) {
        files.clear();
        return Opened::noMemory;
    }
}

// One row a line:
// clang-format off
#define ZXCONV_ROW(label, name) Container{label, name##Claims, guarded<name##Open>}

constexpr Container kContainers[] = {
    ZXCONV_ROW("+3DOS", plus3dos),
    ZXCONV_ROW("SCL", scl),
    ZXCONV_ROW("TZX", tzx),
    ZXCONV_ROW("compressed", compressed),
    ZXCONV_ROW("TRD", trd),
    ZXCONV_ROW("TAP", tap),
    ZXCONV_ROW("snapshot", snapshot),
};

#undef ZXCONV_ROW
// clang-format on

}  // namespace

std::span<const Container> containers() { return kContainers; }

}  // namespace zx
