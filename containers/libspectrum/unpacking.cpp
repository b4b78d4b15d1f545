// SPDX-License-Identifier: GPL-2.0-or-later
// Compressed files unpacked within the bound (unpacking.h). Every stream is unpacked into a
// buffer that grows by doubling and never past one byte more than the room left: reaching that
// byte is Unpacked::tooLarge, whatever the rest of the stream would give. No file of the bound
// can thus make more than kMaxContainerBytes (64 MiB) of output, nor take longer than unpacking
// that much (a fraction of a second for zlib, a second or so for libbz2).
//
// gzip (one member, read by zlib's own header parsing): 1F 8B, method 8, flags, time, extra
// flags, system, [extra] [name] [comment] [header CRC], raw deflate, CRC-32, length.
// zlib (an RZX file's snapshots, inflating.h): 2 bytes of header, raw deflate, Adler-32.
// bzip2: "BZh" and the block size digit, then the blocks (one stream).
// zip, read by its local headers in order (the central directory at its end is not needed):
//
//   offset  size
//   0       4     "PK" 03 04
//   4       2     version needed
//   6       2     flags: bit 0 encrypted, bit 3 sizes in a descriptor after the data
//   8       2     method: 0 stored, 8 deflated (others are passed over)
//   10      8     time, date, CRC-32
//   18      4     compressed size
//   22      4     unpacked size
//   26      2     name length n
//   28      2     extra length m
//   30      n+m   name, extra; then the data, then (bit 3) the descriptor:
//                 ["PK" 07 08] CRC-32, compressed size, unpacked size (12 or 16 bytes)
//
// An entry with bit 3 set is read to the end of its deflate stream; a stored one with bit 3 set,
// an encrypted one or a directory ("/" last) gives nothing, and the reading stops at the first
// bytes that are not a local header.
#include "containers/libspectrum/unpacking.h"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <new>

#include "containers/container.h"
#include "containers/inflating.h"
#include "containers/parsers.h"

namespace zx {
namespace {

constexpr size_t kFirstOutput = size_t{1} << 16;

// The output buffer of a stream: `room` bytes may be kept; one more means too large.
struct Output {
    std::vector<uint8_t>& bytes;
    uint64_t room;
    size_t used = 0;

    // Space for the next call: a pointer and a length, the buffer doubled when full.
    std::span<uint8_t> next() {
        if (used == bytes.size()) {
            const uint64_t limit = room + 1;
            const uint64_t grown = std::max<uint64_t>(kFirstOutput, uint64_t(bytes.size()) * 2);
            bytes.resize(size_t(std::min(grown, limit)));
        }
        return std::span(bytes).subspan(used);
    }
    bool full() const { return used > room; }
    void done() { bytes.resize(std::min<size_t>(used, size_t(room))); }
};

// A raw deflate stream (windowBits -15) or a gzip member (15 + 16) from the start of `in`;
// `consumed` is how much of `in` it took.
Unpacked inflated(ByteSpan in, int windowBits, Output& out, size_t& consumed) {
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK) throw std::bad_alloc();
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(std::min<size_t>(in.size(), UINT32_MAX));
    int result = Z_OK;
    while (result == Z_OK && !out.full()) {
        const std::span<uint8_t> space = out.next();
        z.next_out = space.data();
        z.avail_out = uInt(space.size());
        result = inflate(&z, Z_NO_FLUSH);
        out.used += space.size() - z.avail_out;
        if (result == Z_BUF_ERROR && z.avail_in == 0) break;  // cut short
        if (result == Z_BUF_ERROR && z.avail_out == 0) result = Z_OK;
    }
    consumed = size_t(z.next_in - in.data());
    inflateEnd(&z);
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    if (out.full()) return Unpacked::tooLarge;
    out.done();
    return result == Z_STREAM_END ? Unpacked::whole : Unpacked::damaged;
}

Unpacked bunzipped(const Libspectrum& library, ByteSpan in, Output& out) {
    if (!library.bzDecompressInit || !library.bzDecompress || !library.bzDecompressEnd) {
        return Unpacked::damaged;
    }
    bz_stream b{};
    if (library.bzDecompressInit(&b, 0, 0) != BZ_OK) throw std::bad_alloc();
    b.next_in = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
    b.avail_in = unsigned(std::min<size_t>(in.size(), UINT32_MAX));
    int result = BZ_OK;
    while (result == BZ_OK && !out.full()) {
        const std::span<uint8_t> space = out.next();
        b.next_out = reinterpret_cast<char*>(space.data());
        b.avail_out = unsigned(space.size());
        result = library.bzDecompress(&b);
        const size_t made = space.size() - b.avail_out;
        out.used += made;
        if (result == BZ_OK && b.avail_in == 0 && made == 0) break;  // cut short
    }
    library.bzDecompressEnd(&b);
    if (result == BZ_MEM_ERROR) throw std::bad_alloc();
    if (out.full()) return Unpacked::tooLarge;
    out.done();
    return result == BZ_STREAM_END ? Unpacked::whole : Unpacked::damaged;
}

// The name of what a gzip or bzip2 file holds.
std::string innerName(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return std::string(name);
    }
    return std::string(name.substr(0, dot));
}

Unpacked single(const Libspectrum& library, ByteSpan whole, std::string_view name,
                std::vector<PackedFile>& files) {
    PackedFile file{innerName(name), {}};
    Output out{file.bytes, kMaxContainerBytes};
    size_t consumed = 0;
    const Unpacked unpacked = startsWith(whole, kBzip2Signature)
                                  ? bunzipped(library, whole, out)
                                  : inflated(whole, 15 + 16, out, consumed);
    if (unpacked == Unpacked::whole) files.push_back(std::move(file));
    return unpacked;
}

constexpr std::string_view kLocalHeader = "PK\x03\x04";
constexpr std::string_view kDescriptor = "PK\x07\x08";
constexpr size_t kLocalHeaderBytes = 30;

// One zip entry at `at`: its bytes added to `files` when it gives any; `at` moved past it (to
// the end of `whole` when its end cannot be known).
Unpacked zipEntry(ByteSpan whole, size_t& at, uint64_t& room, std::vector<PackedFile>& files) {
    const ByteSpan header = whole.subspan(at, kLocalHeaderBytes);
    const uint16_t flags = le16(header, 6);
    const uint16_t method = le16(header, 8);
    const uint32_t packedSize = le32(header, 18);
    const size_t nameBytes = le16(header, 26);
    const size_t extraBytes = le16(header, 28);
    const size_t data = at + kLocalHeaderBytes + nameBytes + extraBytes;
    if (data > whole.size()) return Unpacked::damaged;
    PackedFile file;
    file.name.assign(reinterpret_cast<const char*>(whole.data() + at + kLocalHeaderBytes),
                     nameBytes);
    const bool described = flags & 8;
    const bool readable = !(flags & 1) && (method == 8 || (method == 0 && !described)) &&
                          !file.name.ends_with('/');
    const ByteSpan rest = whole.subspan(data);
    if (!readable) {
        if (described || packedSize > rest.size()) return Unpacked::damaged;
        at = data + packedSize;
        return Unpacked::whole;
    }
    Output out{file.bytes, room};
    size_t consumed = packedSize;
    Unpacked unpacked = Unpacked::whole;
    if (method == 0) {
        if (packedSize > rest.size()) return Unpacked::damaged;
        if (packedSize > room) return Unpacked::tooLarge;
        file.bytes = copyOf(rest.first(packedSize));
    } else {
        const ByteSpan packed =
            described ? rest : rest.first(std::min<size_t>(packedSize, rest.size()));
        unpacked = inflated(packed, -15, out, consumed);
        if (unpacked != Unpacked::whole) return unpacked;
    }
    at = data + consumed;
    if (described) at += startsWith(whole.subspan(at), kDescriptor) ? 16 : 12;
    room -= file.bytes.size();
    files.push_back(std::move(file));
    return Unpacked::whole;
}

Unpacked zip(ByteSpan whole, std::vector<PackedFile>& files) {
    uint64_t room = kMaxContainerBytes;
    size_t at = 0;
    while (at + kLocalHeaderBytes <= whole.size() &&
           startsWith(whole.subspan(at), kLocalHeader)) {
        const Unpacked entry = zipEntry(whole, at, room, files);
        if (entry == Unpacked::tooLarge) return entry;
        if (entry == Unpacked::damaged) break;
    }
    return files.empty() ? Unpacked::damaged : Unpacked::whole;
}

}  // namespace

Opened inflateZlib(ByteSpan packed, uint64_t room, std::vector<uint8_t>& out) {
    Output output{out, room};
    size_t consumed = 0;
    switch (inflated(packed, 15, output, consumed)) {
        case Unpacked::whole:
            return Opened::files;
        case Unpacked::tooLarge:
            return Opened::tooLarge;
        case Unpacked::damaged:
            break;
    }
    return Opened::notThis;
}

Unpacked unpack(const Libspectrum& library, ByteSpan whole, std::string_view name,
                std::vector<PackedFile>& files) {
    if (startsWith(whole, kLocalHeader)) return zip(whole, files);
    return single(library, whole, name, files);
}

}  // namespace zx
