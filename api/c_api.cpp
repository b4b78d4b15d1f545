// The C API: opaque handles over the C++ API, for C programs, Python's ctypes and WebAssembly.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "api/library.h"

struct zxconv_file {
    std::vector<zx::Picture> pictures;
};

struct zxconv_image {
    zx::Image image;
};

namespace {

zx::Operations operationsOf(const zxconv_operations* o) {
    zx::Operations operations;
    if (!o) return operations;
    operations.modeSteps = o->mode_steps;
    operations.inverse = o->inverse != 0;
    operations.flash = o->flash != 0;
    operations.scalePercent = o->scale_percent;
    operations.bilinear = o->bilinear != 0;
    return operations;
}

const zx::Picture* pictureAt(const zxconv_file* file, size_t index) {
    return file && index < file->pictures.size() ? &file->pictures[index] : nullptr;
}

// Hands a byte vector to C as malloc'd memory.
int handOver(const std::vector<uint8_t>& bytes, uint8_t** out, size_t* size) {
    *out = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!*out) return int(zx::Outcome::noMemory);
    if (!bytes.empty()) std::memcpy(*out, bytes.data(), bytes.size());
    *size = bytes.size();
    return int(zx::Outcome::ok);
}

}  // namespace

extern "C" {

int zxconv_open(const char* name, const uint8_t* bytes, size_t size, zxconv_file** file) {
    if (!file) return int(zx::Outcome::cannotOpen);
    *file = nullptr;
    if (!bytes && size) return int(zx::Outcome::cannotOpen);
    auto opened = std::unique_ptr<zxconv_file>(new (std::nothrow) zxconv_file);
    if (!opened) return int(zx::Outcome::noMemory);
    const zx::Outcome outcome = zx::openFile(name ? name : "", std::span(bytes, size),
                                             opened->pictures);
    if (outcome != zx::Outcome::ok) return int(outcome);
    *file = opened.release();
    return int(zx::Outcome::ok);
}

void zxconv_file_free(zxconv_file* file) { delete file; }

size_t zxconv_picture_count(const zxconv_file* file) { return file ? file->pictures.size() : 0; }

const char* zxconv_picture_kind(const zxconv_file* file, size_t index) {
    const zx::Picture* picture = pictureAt(file, index);
    return picture ? picture->kind().data() : "";
}

const char* zxconv_picture_where(const zxconv_file* file, size_t index) {
    const zx::Picture* picture = pictureAt(file, index);
    return picture ? picture->where().data() : "";
}

int zxconv_picture_flashes(const zxconv_file* file, size_t index, const zxconv_operations* ops) {
    const zx::Picture* picture = pictureAt(file, index);
    return picture && picture->flashes(operationsOf(ops)) ? 1 : 0;
}

int zxconv_draw(const zxconv_file* file, size_t index, const zxconv_operations* operations,
                zxconv_image** image) {
    if (!image) return int(zx::Outcome::noSuchPicture);
    *image = nullptr;
    const zx::Picture* picture = pictureAt(file, index);
    if (!picture) return int(zx::Outcome::noSuchPicture);
    auto drawn = std::unique_ptr<zxconv_image>(new (std::nothrow) zxconv_image);
    if (!drawn) return int(zx::Outcome::noMemory);
    const zx::Outcome outcome = picture->draw(operationsOf(operations), drawn->image);
    if (outcome != zx::Outcome::ok) return int(outcome);
    *image = drawn.release();
    return int(zx::Outcome::ok);
}

void zxconv_image_free(zxconv_image* image) { delete image; }

uint32_t zxconv_image_width(const zxconv_image* image) { return image ? image->image.width() : 0; }

uint32_t zxconv_image_height(const zxconv_image* image) {
    return image ? image->image.height() : 0;
}

const uint32_t* zxconv_image_pixels(const zxconv_image* image) {
    return image ? image->image.pixels() : nullptr;
}

int zxconv_image_rgba(const zxconv_image* image, uint8_t** bytes, size_t* size) {
    if (!image || !bytes || !size) return int(zx::Outcome::cannotCreate);
    const zx::Image& picture = image->image;
    const size_t count = size_t(picture.width()) * picture.height();
    *bytes = static_cast<uint8_t*>(std::malloc(count * 4 + 1));
    if (!*bytes) return int(zx::Outcome::noMemory);
    uint8_t* out = *bytes;
    for (uint32_t y = 0; y < picture.height(); ++y) {
        const uint32_t* row = picture.row(y);
        for (uint32_t x = 0; x < picture.width(); ++x, out += 4) {
            out[0] = uint8_t(row[x] >> 16);
            out[1] = uint8_t(row[x] >> 8);
            out[2] = uint8_t(row[x]);
            out[3] = 255;
        }
    }
    *size = count * 4;
    return int(zx::Outcome::ok);
}

int zxconv_encode(const zxconv_image* image, int format, uint8_t** bytes, size_t* size) {
    if (!image || !bytes || !size || format < ZXCONV_BMP || format > ZXCONV_GIF) {
        return int(zx::Outcome::cannotCreate);
    }
    std::vector<uint8_t> encoded;
    const zx::Outcome outcome = zx::encode(image->image, zx::Format(format), encoded);
    if (outcome != zx::Outcome::ok) return int(outcome);
    return handOver(encoded, bytes, size);
}

int zxconv_encode_frames(const zxconv_image* const* frames, size_t count, uint8_t** bytes,
                         size_t* size) {
    if (!frames || !bytes || !size || count == 0) return int(zx::Outcome::cannotCreate);
    std::vector<const zx::Image*> images;
    for (size_t i = 0; i < count; ++i) images.push_back(frames[i] ? &frames[i]->image : nullptr);
    std::vector<uint8_t> encoded;
    const zx::Outcome outcome = zx::encodeFrames(images, encoded);
    if (outcome != zx::Outcome::ok) return int(outcome);
    return handOver(encoded, bytes, size);
}

void zxconv_bytes_free(uint8_t* bytes) { std::free(bytes); }

const char* zxconv_outcome_text(int outcome) { return zx::outcomeText(zx::Outcome(outcome)); }

const char* zxconv_version(void) { return zx::version(); }

}  // extern "C"
