// A PNG file as libpng writes it here: the 8-byte signature; IHDR with the width and height of the
// current image, bit depth 8, colour type 2 (RGB, no alpha), no interlace; pHYs with the BMP's
// 10000 pixels per metre; IDAT, the zlib stream of the rows top-down, each a filter byte and three
// bytes red, green, blue per pixel; IEND. The rows are fed straight from the bottom-up pixel buffer
// and libpng drops the zero filler byte of each pixel, so no copy of the image is made.
#include "writers/writers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#if ZXCONV_HAVE_PNG
#include <png.h>

#include <bit>
#include <csetjmp>
#endif

namespace zx {

#if ZXCONV_HAVE_PNG
namespace {

// The encoded file grows here, in malloc'd memory: libpng leaves the encoder by a longjmp on any
// failure, past every frame in between, so nothing it passes through may need a destructor.
struct Sink {
    uint8_t* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;
};

void append(png_structp png, png_bytep bytes, size_t count) {
    Sink& sink = *static_cast<Sink*>(png_get_io_ptr(png));
    if (count > sink.capacity - sink.size) {
        const size_t capacity = std::max({sink.capacity * 2, sink.size + count, size_t{65536}});
        void* grown = std::realloc(sink.data, capacity);
        if (!grown) png_error(png, "out of memory");
        sink.data = static_cast<uint8_t*>(grown);
        sink.capacity = capacity;
    }
    std::memcpy(sink.data + sink.size, bytes, count);
    sink.size += count;
}

void flushNothing(png_structp) {}

// libpng would print its errors and warnings; the converter's messages are its own.
[[noreturn]] void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// Only trivially destructible objects live in this frame, for the longjmp's sake.
bool encode(const uint32_t* pixels, uint32_t width, uint32_t height, Sink* sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, append, flushNothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 10000, 10000, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // A pixel 0x00RRGGBB is the bytes blue, green, red, 0 on a little-endian host and 0, red,
    // green, blue on a big-endian one: drop the filler byte, and put red first where needed.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    // The buffer holds the rows bottom-up; the PNG wants the top row first.
    for (uint32_t row = height; row > 0; --row) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + size_t(row - 1) * width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Outcome encodePng(const ImageView& image, std::vector<uint8_t>& out) {
    Sink sink;
    const bool encoded = encode(image.pixels, image.width, image.height, &sink);
    const std::unique_ptr<uint8_t, decltype(&std::free)> owned(sink.data, &std::free);
    if (!encoded) return Outcome::noMemory;
    out.insert(out.end(), sink.data, sink.data + sink.size);
    return Outcome::ok;
}

#else

// Without libpng a PNG cannot be written.
Outcome encodePng(const ImageView&, std::vector<uint8_t>&) { return Outcome::cannotCreate; }

#endif

}  // namespace zx
