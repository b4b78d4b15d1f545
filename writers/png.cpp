// SPDX-License-Identifier: GPL-2.0-or-later
// PNG: the smallest file that holds exactly the picture's pixels.
//
//   89 50 4E 47 0D 0A 1A 0A
//   then chunks, each: length of the data (32 bits), 4 letters of type, the data, CRC-32 of
//   type and data; every number big-endian:
//   IHDR  width, height (32 bits each), bit depth, colour type, 0 (deflate), 0 (filter set 0),
//         0 (rows in order)
//           at most 256 colours: colour type 3 (palette), bit depth 1, 2, 4 or 8, the smallest
//           that numbers every colour (2 colours: 1 bit, 3 or 4: 2, 5 to 16: 4, more: 8)
//           more than 256:       colour type 2 (red, green, blue), bit depth 8
//   PLTE  (palette only) red, green, blue of each colour, in order of first appearance (rows from
//         the top, each from the left): so the colour numbered 0 is the top left pixel's
//   IDAT  the zlib stream of the rows from the top, each a filter byte and its samples (split
//         into chunks of at most 2^31 - 1 bytes)
//   IEND  (no data)
//
// No pHYs: without one a program takes the picture at its own screen's density, as it does
// ImageMagick's and skoolkit's files; with the BMP's 10000 pixels per metre an editor pastes a
// 256 × 192 picture 2.56 cm wide.
//
// A palette row is its colour numbers packed from the top bit of each byte down, the leftmost
// pixel first, the last byte filled with zero bits; with bit depth 2:
//
//   byte  | 7 6 | 5 4 | 3 2 | 1 0 | 7 6 | ...
//   pixel |  0  |  1  |  2  |  3  |  4  | ...
//
// and is stored unfiltered (filter 0): measured on the test card and on screens of drawn art,
// dithering and text (support/art.h), the sub filter and the up filter on rows that repeat the
// row above only make packed colour numbers longer to code. An RGB row (a bilinear rescale) takes
// the filter of filter set 0 (none, sub, up, average, Paeth) whose output bytes, read as signed,
// have the smallest sum of magnitudes.
//
// The zlib stream is made by libdeflate: at level 9 for rows of at most 64 KiB (an unscaled
// screen at any bit depth), at level 6 for more. On 11 real screens (bench/png_sizes.sh,
// bench/README.md) level 9 makes the files 0.81 of ImageMagick's (median; none larger) and 1.0 of
// its 4-bit palette files at zlib's level 9; levels 10 to 12 (near-optimal parsing) would make
// them 0.93 to 0.95 of those, but cost 5 to 10 ms a screen (about 20 times the instructions of
// the whole run at level 6: the test card's run 46 million against 1.9 million; level 9 2.7
// million), which a batch of thousands of screens would feel. The other candidates tried for palette rows, the sub and up filters on every row and
// the up filter on rows that repeat the row above, each at the same level, were smaller than
// unfiltered rows on 1 of 14 screens (by 8 bytes) and larger on the rest, so the rows stay
// unfiltered.
#include "writers/writers.h"

#if ZXCONV_HAVE_PNG
#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "writers/palette.h"
#endif

namespace zx {

#if ZXCONV_HAVE_PNG
namespace {

constexpr int kSmallLevel = 9, kLargeLevel = 6;
constexpr size_t kSmallRows = 64 * 1024;
constexpr size_t kOnePassPixels = 4 * 256 * 192;
constexpr size_t kLongestChunk = 0x7FFFFFFF;
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kPalette = 3, kTrueColour = 2;
enum Filter : uint8_t { none, sub, up, average, paeth };

// The smallest bit depth whose numbers count `colours` colours.
constexpr uint8_t depthFor(uint32_t colours) {
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

void putBig32(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

// The file as it is built; memory that cannot be obtained is remembered, not thrown.
class File {
public:
    explicit File(std::vector<uint8_t>& out) : out_(out), start_(out.size()) {}

    bool append(const uint8_t* bytes, size_t count) {
        if (!ok_) return false;
        try {
            out_.insert(out_.end(), bytes, bytes + count);
        } catch (const std::bad_alloc&) {
            ok_ = false;
        }
        return ok_;
    }
    bool chunk(const char (&type)[5], const uint8_t* data, size_t length) {
        uint8_t head[8];
        putBig32(head, uint32_t(length));
        std::memcpy(head + 4, type, 4);
        uint32_t crc = libdeflate_crc32(0, head + 4, 4);
        if (length > 0) crc = libdeflate_crc32(crc, data, length);  // (a null buffer restarts it)
        uint8_t tail[4];
        putBig32(tail, crc);
        return append(head, 8) && append(data, length) && append(tail, 4);
    }
    void undo() { out_.resize(start_); }
    bool reserve(size_t more) {
        try {
            out_.reserve(out_.size() + more);
        } catch (const std::bad_alloc&) {
            ok_ = false;
        } catch (const std::length_error&) {
            ok_ = false;
        }
        return ok_;
    }

private:
    std::vector<uint8_t>& out_;
    size_t start_;
    bool ok_ = true;
};

struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Packs a row of colour numbers at `depth` bits each, the leftmost in the top bits of a byte; the
// last byte's unused low bits are zero.
template <unsigned depth>
void pack(const uint8_t* numbers, uint32_t width, uint8_t* packed) {
    constexpr unsigned perByte = 8 / depth;
    uint32_t x = 0;
    for (; x + perByte <= width; x += perByte) {
        unsigned byte = 0;
        for (unsigned k = 0; k < perByte; ++k) byte = byte << depth | numbers[x + k];
        *packed++ = uint8_t(byte);
    }
    if (x < width) {
        unsigned byte = 0, k = 0;
        for (; x < width; ++x, ++k) byte = byte << depth | numbers[x];
        *packed = uint8_t(byte << (depth * (perByte - k)));
    }
}

// Packs rows of colour numbers into the rows of a palette picture: each row filter 0 and the
// numbers at `depth` bits, rowBytes + 1 bytes. With `numbered`, `rows` already holds the numbers,
// a byte each, width + 1 bytes a row after a filter byte's place; each packed row lies at or
// before its numbers, so the rows are packed in order without overwriting numbers still to be
// read. Without it the numbers of each row are looked up here, into `line`, and a row equal to
// the row above is copied from it.
void packRows(const ImageView& image, const ColourNumbers& colours, uint8_t depth,
              size_t rowBytes, bool numbered, uint8_t* rows, uint8_t* line) {
    const size_t stride = size_t(image.width) + 1;
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* row = rows + y * (rowBytes + 1);
        row[0] = Filter::none;
        const uint8_t* numbers = rows + y * stride + 1;
        if (!numbered) {
            if (y > 0 &&
                std::memcmp(image.row(y), image.row(y - 1), size_t(image.width) * 4) == 0) {
                std::memcpy(row + 1, row - rowBytes, rowBytes);
                continue;
            }
            colours.numberRow(image.row(y), image.width, depth == 8 ? row + 1 : line);
            numbers = line;
        }
        switch (depth) {
        case 1: pack<1>(numbers, image.width, row + 1); break;
        case 2: pack<2>(numbers, image.width, row + 1); break;
        case 4: pack<4>(numbers, image.width, row + 1); break;
        default: break;  // 8 bits: the numbers are the row
        }
    }
}

uint8_t paethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The rows of an RGB picture, each with the filter that gives the smallest sum of magnitudes.
// `trial` holds five filtered rows; `samples` two rows of samples, the one above and this one.
void trueColourRows(const ImageView& image, uint8_t* rows, uint8_t* trial, uint8_t* samples) {
    const size_t rowBytes = size_t(image.width) * 3;
    uint8_t* above = samples;
    uint8_t* current = samples + rowBytes;
    std::memset(above, 0, rowBytes);
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint32_t* pixels = image.row(y);
        for (uint32_t x = 0; x < image.width; ++x) {
            current[3 * x] = uint8_t(pixels[x] >> 16);
            current[3 * x + 1] = uint8_t(pixels[x] >> 8);
            current[3 * x + 2] = uint8_t(pixels[x]);
        }
        uint64_t cost[5] = {};
        for (size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= 3 ? current[i - 3] : 0, b = above[i], c = i >= 3 ? above[i - 3] : 0;
            const uint8_t v = current[i];
            const uint8_t out[5] = {v, uint8_t(v - a), uint8_t(v - b), uint8_t(v - (a + b) / 2),
                                    uint8_t(v - paethPredictor(a, b, c))};
            for (int f = 0; f < 5; ++f) {
                trial[f * rowBytes + i] = out[f];
                cost[f] += uint64_t(std::abs(int(int8_t(out[f]))));
            }
        }
        const int best = int(std::min_element(cost, cost + 5) - cost);
        uint8_t* row = rows + y * (rowBytes + 1);
        row[0] = uint8_t(best);
        std::memcpy(row + 1, trial + best * rowBytes, rowBytes);
        std::swap(above, current);
    }
}

}  // namespace

Outcome encodePng(const ImageView& image, std::vector<uint8_t>& out) {
    if (image.width == 0 || image.height == 0 || image.width > kLongestChunk ||
        image.height > kLongestChunk) {
        return Outcome::cannotCreate;
    }
    const std::unique_ptr<ColourNumbers> numbers(new (std::nothrow) ColourNumbers);
    if (!numbers) return Outcome::noMemory;
    // A picture up to four times the size of a screen is numbered in one pass, a byte a pixel, in
    // the place where its rows are then packed; a larger one (a magnification) is numbered twice,
    // row by row, rather than keep a byte for each of its pixels.
    const size_t pixels = size_t(image.width) * image.height;
    const bool onePass = pixels <= kOnePassPixels;
    const size_t numberedBytes = onePass ? (size_t(image.width) + 1) * image.height : 0;
    std::unique_ptr<uint8_t[]> raw;
    if (onePass) {
        raw.reset(new (std::nothrow) uint8_t[numberedBytes]);
        if (!raw) return Outcome::noMemory;
    }
    const bool palette =
        numbers->number(image, onePass ? raw.get() + 1 : nullptr, size_t(image.width) + 1);
    const uint8_t depth = palette ? depthFor(numbers->count()) : 8;
    const size_t rowBytes = palette ? (size_t(image.width) * depth + 7) / 8 : size_t(image.width) * 3;
    const size_t rawBytes = (rowBytes + 1) * image.height;
    if (!onePass || !palette) {
        raw.reset(new (std::nothrow) uint8_t[rawBytes]);
        if (!raw) return Outcome::noMemory;
    }
    if (palette) {
        const std::unique_ptr<uint8_t[]> line(new (std::nothrow) uint8_t[onePass ? 1 : image.width]);
        if (!line) return Outcome::noMemory;
        packRows(image, *numbers, depth, rowBytes, onePass, raw.get(), line.get());
    } else {
        const std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[7 * rowBytes]);
        if (!scratch) return Outcome::noMemory;
        trueColourRows(image, raw.get(), scratch.get(), scratch.get() + 5 * rowBytes);
    }

    const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
        libdeflate_alloc_compressor(rawBytes <= kSmallRows ? kSmallLevel : kLargeLevel));
    if (!compressor) return Outcome::noMemory;
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawBytes);
    const std::unique_ptr<uint8_t[]> stream(new (std::nothrow) uint8_t[bound]);
    if (!stream) return Outcome::noMemory;
    const size_t streamBytes =
        libdeflate_zlib_compress(compressor.get(), raw.get(), rawBytes, stream.get(), bound);
    if (streamBytes == 0) return Outcome::cannotCreate;

    File file(out);
    if (!file.reserve(8 + 25 + (palette ? 12 + 3 * size_t(numbers->count()) : 0) +
                      12 * (streamBytes / kLongestChunk + 1) + streamBytes + 12)) {
        return Outcome::noMemory;
    }
    uint8_t header[13];
    putBig32(header, image.width);
    putBig32(header + 4, image.height);
    header[8] = depth;
    header[9] = palette ? kPalette : kTrueColour;
    header[10] = header[11] = header[12] = 0;
    uint8_t colours[3 * ColourNumbers::kMost];
    for (uint32_t k = 0; palette && k < numbers->count(); ++k) {
        const uint32_t colour = numbers->colours()[k];
        colours[3 * k] = uint8_t(colour >> 16);
        colours[3 * k + 1] = uint8_t(colour >> 8);
        colours[3 * k + 2] = uint8_t(colour);
    }
    bool written = file.append(kSignature, sizeof kSignature) &&
                   file.chunk("IHDR", header, sizeof header) &&
                   (!palette || file.chunk("PLTE", colours, 3 * size_t(numbers->count())));
    for (size_t at = 0; written && at < streamBytes; at += kLongestChunk) {
        written = file.chunk("IDAT", stream.get() + at, std::min(kLongestChunk, streamBytes - at));
    }
    written = written && file.chunk("IEND", nullptr, 0);
    if (!written) {
        file.undo();
        return Outcome::noMemory;
    }
    return Outcome::ok;
}

#else

// Without libdeflate a PNG cannot be written.
Outcome encodePng(const ImageView&, std::vector<uint8_t>&) { return Outcome::cannotCreate; }

#endif

}  // namespace zx
