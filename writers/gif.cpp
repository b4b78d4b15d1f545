// SPDX-License-Identifier: GPL-2.0-or-later
// GIF89a: a still picture, or the frames of a flashing one shown in turn for ever.
//
//   "GIF89a"
//   logical screen    width, height (16 bits each, little-endian), flags 1 111 0 sss,
//                     background 0, aspect 0: a global colour table of 2^(sss+1) entries
//   colour table      red, green, blue per entry: the picture's colours in order of first
//                     appearance (frame by frame), then black up to the smallest power of two
//                     that holds them (2 at least)
//   [frames > 1]      21 FF 0B "NETSCAPE2.0" 03 01 00 00 00: loop for ever
//   each frame:
//     [frames > 1]    21 F9 04 04 20 00 00 00: leave the frame in place, show it 32 hundredths
//                     of a second (16 frames of the 50 Hz display, one flash phase)
//     image           2C left top width height (16 bits each), flags 00 (no local table, rows in
//                     order), then the LZW-coded colour numbers in blocks of at most 255 bytes
//   3B
//
// The first frame covers the whole picture; a later one only the rectangle that holds every
// pixel in which it differs from the frame before it (the flashing cells of a screen). As every
// frame is left in place, that is the same picture, in fewer bytes.
#include "writers/writers.h"

#if ZXCONV_HAVE_GIF
#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <new>

#include "writers/palette.h"
#endif

namespace zx {

#if ZXCONV_HAVE_GIF
namespace {

constexpr uint32_t kLargest = 65535;  // a 16-bit field
constexpr int kDelayHundredths = 32;
constexpr uint8_t kLeaveInPlace = 1 << 2;  // disposal method 1, in bits 2-4 of the flags

struct Sink {
    std::vector<uint8_t>* out;
    bool noMemory = false;
};

// giflib hands over the bytes of the file as it makes them.
int append(GifFileType* gif, const GifByteType* bytes, int count) {
    Sink& sink = *static_cast<Sink*>(gif->UserData);
    try {
        sink.out->insert(sink.out->end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        sink.noMemory = true;
        return 0;
    }
    return count;
}

struct Rectangle {
    uint32_t left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle outside which `after` equals `before`; one pixel where they are equal
// (a GIF image has at least one).
Rectangle changed(const ImageView& before, const ImageView& after) {
    uint32_t left = after.width, right = 0, top = after.height, bottom = 0;
    for (uint32_t y = 0; y < after.height; ++y) {
        const uint32_t* a = before.row(y);
        const uint32_t* b = after.row(y);
        uint32_t first = 0;
        while (first < after.width && a[first] == b[first]) ++first;
        if (first == after.width) continue;
        uint32_t last = after.width - 1;
        while (a[last] == b[last]) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (top == after.height) return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

struct CloseGif {
    void operator()(GifFileType* gif) const {
        int ignored;
        EGifCloseFile(gif, &ignored);
    }
};
struct FreeMap {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

Outcome writeGif(std::span<const ImageView> frames, const ColourNumbers& numbers, Sink& sink) {
    int bits = 1;
    while ((1u << bits) < numbers.count()) ++bits;
    GifColorType table[ColourNumbers::kMost] = {};
    for (uint32_t k = 0; k < numbers.count(); ++k) {
        const uint32_t colour = numbers.colours()[k];
        table[k] = {GifByteType(colour >> 16), GifByteType(colour >> 8), GifByteType(colour)};
    }
    const std::unique_ptr<ColorMapObject, FreeMap> map(GifMakeMapObject(1 << bits, table));
    if (!map) return Outcome::noMemory;

    int error = 0;
    std::unique_ptr<GifFileType, CloseGif> gif(EGifOpen(&sink, append, &error));
    if (!gif) return Outcome::noMemory;
    const auto failed = [&] {
        return sink.noMemory || gif->Error == E_GIF_ERR_NOT_ENOUGH_MEM ? Outcome::noMemory
                                                                       : Outcome::cannotCreate;
    };
    EGifSetGifVersion(gif.get(), true);
    const ImageView& first = frames[0];
    if (EGifPutScreenDesc(gif.get(), int(first.width), int(first.height), 8, 0, map.get()) ==
        GIF_ERROR) {
        return failed();
    }
    const bool animated = frames.size() > 1;
    if (animated) {
        static const GifByteType kNetscape[] = "NETSCAPE2.0";
        static const GifByteType kLoopForEver[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif.get(), 11, kNetscape) == GIF_ERROR ||
            EGifPutExtensionBlock(gif.get(), 3, kLoopForEver) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif.get()) == GIF_ERROR) {
            return failed();
        }
    }
    const std::unique_ptr<GifPixelType[]> line(new (std::nothrow) GifPixelType[first.width]);
    if (!line) return Outcome::noMemory;
    for (size_t f = 0; f < frames.size(); ++f) {
        const ImageView& frame = frames[f];
        if (animated) {
            const GifByteType control[4] = {kLeaveInPlace, kDelayHundredths, 0, 0};
            if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR) {
                return failed();
            }
        }
        const Rectangle area = f == 0 ? Rectangle{0, 0, frame.width, frame.height}
                                      : changed(frames[f - 1], frame);
        if (EGifPutImageDesc(gif.get(), int(area.left), int(area.top), int(area.width),
                             int(area.height), false, nullptr) == GIF_ERROR) {
            return failed();
        }
        for (uint32_t y = area.top; y < area.top + area.height; ++y) {
            numbers.numberRow(frame.row(y) + area.left, area.width, line.get());
            if (EGifPutLine(gif.get(), line.get(), int(area.width)) == GIF_ERROR) return failed();
        }
    }
    error = 0;
    const int closed = EGifCloseFile(gif.release(), &error);
    if (closed == GIF_ERROR) {
        return sink.noMemory || error == E_GIF_ERR_NOT_ENOUGH_MEM ? Outcome::noMemory
                                                                  : Outcome::cannotCreate;
    }
    return Outcome::ok;
}

}  // namespace

Outcome encodeGif(std::span<const ImageView> frames, std::vector<uint8_t>& out) {
    if (frames.empty()) return Outcome::cannotCreate;
    const uint32_t width = frames[0].width, height = frames[0].height;
    if (width == 0 || height == 0 || width > kLargest || height > kLargest) {
        return Outcome::cannotCreate;
    }
    const std::unique_ptr<ColourNumbers> numbers(new (std::nothrow) ColourNumbers);
    if (!numbers) return Outcome::noMemory;
    for (const ImageView& frame : frames) {
        if (frame.width != width || frame.height != height) return Outcome::cannotCreate;
        if (!numbers->add(frame)) return Outcome::tooManyColours;
    }
    const size_t start = out.size();
    Sink sink{&out};
    const Outcome outcome = writeGif(frames, *numbers, sink);
    if (outcome != Outcome::ok) out.resize(start);
    return outcome;
}

#else

// Without giflib a GIF cannot be written.
Outcome encodeGif(std::span<const ImageView>, std::vector<uint8_t>&) {
    return Outcome::cannotCreate;
}

#endif

}  // namespace zx
