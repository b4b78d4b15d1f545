// Tape images, read by libspectrum: TZX ("ZXTape!" 0x1A), PZX ("PZXT") and TAP.
//
// A TAP file is nothing but its blocks, each a 2-byte little-endian length and that many bytes:
//
//   +--------+------+---------------------+----------+
//   | length | flag |  data (length - 2)  | checksum |   flag 0x00: a header, 0xFF: data;
//   +--------+------+---------------------+----------+   checksum: XOR of flag and data
//
// A file named .tap is taken for one only when its blocks (each of at least 2 bytes) chain
// exactly to its end. A TZX or PZX file is known by its signature.
//
// A ROM-loader header (19 bytes with flag 0x00) is: flag, type (3: bytes), name (10), data
// length (2), start address (2), second parameter (2), checksum.
//
// What a tape yields, block by block (numbered from 1 in libspectrum's list of blocks):
// - a data block of 6912 payload bytes (flag + 6912 + checksum): a screen, whatever its header;
// - a data block of 6144 payload bytes announced by a bytes header loaded at 16384: a bitmap;
// - either with its checksum wrong, its checksum byte missing (6912 or 6144 bytes after the flag
//   and no more), or a length other than its header announced: yielded, marked damaged.
// Standard-speed, turbo, pure-data and PZX data blocks count; headers are those of the same.
#include "containers/tape.h"

#include "containers/bytes.h"
#include "containers/parsers.h"
#include "image/screen.h"

namespace zx {
namespace {

#if ZXCONV_HAVE_LIBSPECTRUM
constexpr size_t kHeaderBlockBytes = 19;

struct Header {
    uint8_t type;
    uint16_t length;
    uint16_t start;
};

bool carriesBytes(libspectrum_tape_type type) {
    return type == LIBSPECTRUM_TAPE_BLOCK_ROM || type == LIBSPECTRUM_TAPE_BLOCK_TURBO ||
           type == LIBSPECTRUM_TAPE_BLOCK_PURE_DATA || type == LIBSPECTRUM_TAPE_BLOCK_DATA_BLOCK;
}

bool checksumAgrees(ByteSpan block) {
    uint8_t sum = 0;
    for (uint8_t b : block) sum ^= b;
    return sum == 0;
}

// The picture in a data block, when there is one.
void yieldBlock(ByteSpan block, const std::optional<Header>& header, int number,
                std::vector<ContainedFile>& files) {
    for (const size_t size : {kScreenBytes, kBitmapBytes}) {
        const bool whole = block.size() == size + 2;
        const bool noChecksum = block.size() == size + 1;
        if (!whole && !noChecksum) continue;
        if (size == kBitmapBytes && !(header && header->type == 3 && header->start == 16384)) {
            continue;
        }
        ContainedFile file;
        file.where = "block " + std::to_string(number);
        file.bytes = copyOf(block.subspan(1, size));
        file.length = size;
        file.damaged = noChecksum || !checksumAgrees(block) || (header && header->length != size);
        files.push_back(std::move(file));
    }
}

#endif

// A TAP file's blocks chain exactly to its end.
bool chainsToTheEnd(ByteSpan whole) {
    uint64_t at = 0;
    while (at < whole.size()) {
        const std::optional<ByteSpan> length = within(whole, at, 2);
        if (!length) return false;
        const uint16_t size = le16(*length, 0);
        if (size < 2) return false;
        at += 2 + uint64_t(size);
    }
    return at == whole.size() && !whole.empty();
}

}  // namespace

#if ZXCONV_HAVE_LIBSPECTRUM
Opened readTape(const Libspectrum& library, ByteSpan whole, libspectrum_id_t type,
                const std::string& name, std::vector<ContainedFile>& files) {
    const auto lock = library.serialise();
    Libspectrum::Tape tape = library.newTape();
    if (!tape) return Opened::noMemory;
    if (library.tape_read(tape.get(), whole.data(), whole.size(), type, name.c_str()) !=
        LIBSPECTRUM_ERROR_NONE) {
        return Opened::notThis;
    }
    std::optional<Header> header;
    libspectrum_tape_iterator it = nullptr;
    int number = 0;
    for (libspectrum_tape_block* block = library.tape_iterator_init(&it, tape.get()); block;
         block = library.tape_iterator_next(&it)) {
        ++number;
        if (!carriesBytes(library.tape_block_type(block))) continue;
        const libspectrum_byte* data = library.tape_block_data(block);
        const size_t length = library.tape_block_data_length(block);
        if (!data || length == 0) continue;
        const ByteSpan bytes(data, length);
        if (length == kHeaderBlockBytes && bytes[0] == 0x00) {
            header = Header{bytes[1], le16(bytes, 12), le16(bytes, 14)};
            continue;
        }
        yieldBlock(bytes, header, number, files);
        header.reset();
    }
    return Opened::files;
}
#endif

bool tzxClaims(const std::optional<std::string>&, ByteSpan head, uint64_t) {
    return startsWith(head, "ZXTape!\x1A") || startsWith(head, "PZXT");
}

Opened tzxOpen(ByteSpan whole, std::string_view name, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    const bool tzx = startsWith(whole, "ZXTape!\x1A");
    if (!tzx && !startsWith(whole, "PZXT")) return Opened::notThis;
#if ZXCONV_HAVE_LIBSPECTRUM
    const Libspectrum* library = libspectrum();
    if (!library) return Opened::noLibrary;
    return readTape(*library, whole, tzx ? LIBSPECTRUM_ID_TAPE_TZX : LIBSPECTRUM_ID_TAPE_PZX,
                    std::string(name), files);
#else
    (void)name;
    (void)files;
    return Opened::noLibrary;
#endif
}

bool tapClaims(const std::optional<std::string>& extension, ByteSpan, uint64_t) {
    return hasExtension(extension, ".tap");
}

Opened tapOpen(ByteSpan whole, std::string_view name, const std::optional<std::string>&,
               std::vector<ContainedFile>& files) {
    if (!chainsToTheEnd(whole)) return Opened::notThis;
#if ZXCONV_HAVE_LIBSPECTRUM
    const Libspectrum* library = libspectrum();
    if (!library) return Opened::noLibrary;
    return readTape(*library, whole, LIBSPECTRUM_ID_TAPE_TAP, std::string(name), files);
#else
    (void)name;
    (void)files;
    return Opened::noLibrary;
#endif
}

}  // namespace zx
