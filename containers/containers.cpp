// The table of containers read whole, in the order they are tried: those known by a signature
// first, then those known by an extension alone. A Hobeta file is not among them: it is unwrapped
// in place in the input buffer (hobeta.cpp). Tapes and snapshots need libspectrum; a build without
// it (ZXCONV_HAVE_LIBSPECTRUM=0, as the Windows build) leaves their rows out.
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
#if ZXCONV_HAVE_LIBSPECTRUM
    ZXCONV_ROW("TZX", tzx),
    ZXCONV_ROW("compressed", compressed),
#endif
    ZXCONV_ROW("TRD", trd),
#if ZXCONV_HAVE_LIBSPECTRUM
    ZXCONV_ROW("TAP", tap),
    ZXCONV_ROW("snapshot", snapshot),
#endif
};

#undef ZXCONV_ROW
// clang-format on

}  // namespace

std::span<const Container> containers() { return kContainers; }

}  // namespace zx
