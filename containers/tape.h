// What tapes and snapshots yield once libspectrum has read them: shared by tape.cpp,
// snapshot.cpp and the compressed-file row, which reads either kind.
#pragma once

#if ZXCONV_HAVE_LIBSPECTRUM

#include <string>

#include "containers/container.h"
#include "containers/libspectrum.h"

namespace zx {

// The pictures of a tape image of type `type`; Opened::notThis when libspectrum cannot read it.
Opened readTape(const Libspectrum& library, ByteSpan whole, libspectrum_id_t type,
                const std::string& name, std::vector<ContainedFile>& files);

// The screen of a snapshot of type `type`; Opened::notThis when libspectrum cannot read it.
Opened readSnapshot(const Libspectrum& library, ByteSpan whole, libspectrum_id_t type,
                    const std::string& name, std::vector<ContainedFile>& files);

}  // namespace zx

#endif
