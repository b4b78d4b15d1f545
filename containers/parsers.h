// The containers' own entry points, gathered into the table by containers.cpp. Each pair is a
// cheap claim (extension or signature) and the structural check with the files it yields.
#pragma once

#include "containers/container.h"

namespace zx {

#define ZXCONV_CONTAINER(name)                                                    \
    bool name##Claims(const std::optional<std::string>& extension, ByteSpan head, \
                      uint64_t length);                                           \
    Opened name##Open(ByteSpan whole, std::string_view name,                      \
                      const std::optional<std::string>& extension,                \
                      std::vector<ContainedFile>& files)

ZXCONV_CONTAINER(plus3dos);
ZXCONV_CONTAINER(trd);
ZXCONV_CONTAINER(scl);
ZXCONV_CONTAINER(tzx);         // TZX and PZX tape images (signature)
ZXCONV_CONTAINER(tap);         // TAP tape images (extension, block chain)
ZXCONV_CONTAINER(snapshot);    // SNA, Z80, SZX, SP, SNP, ZXS snapshots
ZXCONV_CONTAINER(compressed);  // gzip, bzip2 and zip files holding a tape or a snapshot

#undef ZXCONV_CONTAINER

}  // namespace zx
