// SPDX-License-Identifier: GPL-2.0-or-later
// +3DOS files: every file saved by the +3 (and the Next) to disk begins with a 128-byte header.
//
//   offset  size  field
//   0       8     "PLUS3DOS"
//   8       1     0x1A (soft end of file)
//   9       1     issue number
//   10      1     version number
//   11      4     the file's length, header included, little-endian
//   15      8     the +3 BASIC header: type (1), data length (2), parameter 1 (2), parameter 2
//                 (2), unused (1)
//   23      104   reserved
//   127     1     checksum: the sum of bytes 0-126 modulo 256
//   128           the data
//
// The header is taken off when the signature is there and either the checksum or the recorded
// length agrees with the file; the data (as long as the BASIC header says) are then recognised
// like any file, by the outer name's extension.
#include <numeric>

#include "containers/bytes.h"
#include "containers/parsers.h"

namespace zx {

Opened plus3dosOpen(ByteSpan whole, std::string_view, const std::optional<std::string>& extension,
                    std::vector<ContainedFile>& files) {
    if (whole.size() < kPlus3dosHeaderBytes || !startsWithAny(whole, kPlus3dosSignatures)) {
        return Opened::notThis;
    }
    const ByteSpan header = whole.first(kPlus3dosHeaderBytes);
    const bool checksumAgrees =
        std::accumulate(header.begin(), header.end() - 1, 0u) % 256 == header[127];
    const bool lengthAgrees = le32(header, 11) == whole.size();
    if (!checksumAgrees && !lengthAgrees) return Opened::notThis;
    const uint16_t dataLength = le16(header, 16);
    const ByteSpan data = upTo(whole, kPlus3dosHeaderBytes, dataLength);
    ContainedFile file;
    file.where = "+3DOS data";
    file.extension = extension;
    file.bytes = copyOf(data);
    file.length = dataLength;
    file.damaged = !checksumAgrees || data.size() < dataLength;
    files.push_back(std::move(file));
    return Opened::files;
}

}  // namespace zx
