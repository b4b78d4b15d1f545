// SPDX-License-Identifier: GPL-2.0-or-later
// BMP: a 32-bit uncompressed Windows bitmap, 58 bytes of headers, then the pixels.
//
//   offset  size  field                                value
//   0       2     "BM"
//   2       4     file size                            58 + 4 * width * height
//   6       4     two reserved words                   0
//   10      4     offset of the pixels                 58
//   14      4     size of the information record       40 (BITMAPINFOHEADER)
//   18      4     width
//   22      4     height                               positive: rows bottom-up
//   26      2     planes                               1
//   28      2     bits per pixel                       32
//   30      4     compression                          0 (BI_RGB)
//   34      4     size of the pixels                   4 * width * height
//   38      4     horizontal pixels per metre          10000
//   42      4     vertical pixels per metre            10000
//   46      4     colours used                         0
//   50      4     important colours                    0
//   54      4     one colour entry                     0
//   58            pixels: rows bottom-up, each pixel blue, green, red, 0
// Every number little-endian.
#include "writers/writers.h"

namespace zx {
namespace {

void put(uint8_t* out, uint32_t value, int size) {
    for (int k = 0; k < size; ++k) out[k] = uint8_t(value >> (8 * k));
}

}  // namespace

void storeBmpHeader(uint32_t width, uint32_t height, uint8_t out[kBmpHeaderBytes]) {
    const uint32_t imageBytes = uint32_t(uint64_t(width) * height * 4);
    struct Field {
        uint8_t offset, size;
        uint32_t value;
    };
    const Field fields[] = {
        {0, 1, 'B'}, {1, 1, 'M'}, {2, 4, imageBytes + uint32_t(kBmpHeaderBytes)}, {6, 4, 0},
        {10, 4, uint32_t(kBmpHeaderBytes)}, {14, 4, 40}, {18, 4, width}, {22, 4, height},
        {26, 2, 1}, {28, 2, 32}, {30, 4, 0}, {34, 4, imageBytes}, {38, 4, 10000},
        {42, 4, 10000}, {46, 4, 0}, {50, 4, 0}, {54, 4, 0},
    };
    for (const Field& f : fields) put(out + f.offset, f.value, f.size);
}

Outcome encodeBmp(const ImageView& image, std::vector<uint8_t>& out) {
    const size_t count = size_t(image.width) * image.height;
    const size_t start = out.size();
    out.resize(start + kBmpHeaderBytes + 4 * count);
    storeBmpHeader(image.width, image.height, out.data() + start);
    uint8_t* at = out.data() + start + kBmpHeaderBytes;
    for (size_t i = 0; i < count; ++i, at += 4) put(at, image.pixels[i], 4);
    return Outcome::ok;
}

}  // namespace zx
