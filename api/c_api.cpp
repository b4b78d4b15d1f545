// SPDX-License-Identifier: GPL-2.0-or-later
// The C API: opaque handles over the C++ layer, for C programs, Python's ctypes and WebAssembly.
// Each function checks its arguments before anything else and catches whatever could escape.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "api/library.h"
#include "image/palette.h"

// Gives the picture library its C face: one handle owns the pictures found in a file, another owns
// one drawn image, and both are created and freed here. The shorter opening calls pass null
// settings on to the fuller ones, which check and translate their arguments and let openInto
// allocate the handle. Drawing turns a picture of a file into an image handle, which the pixel and
// encoding calls then take, while zxconv_write goes from picture to sink with no image handle
// between. Outcomes of the C++ layer travel on as plain ints, and byte results are malloc'd memory
// that goes back through zxconv_bytes_free.
struct zxconv_file {
    std::vector<zx::Picture> pictures;
};

// Owns the drawn image, so the pointer zxconv_image_pixels gives out must not be used after
// zxconv_image_free.
struct zxconv_image {
    zx::Image image;
};

namespace {

constexpr int kInvalid = ZXCONV_INVALID_ARGUMENT;

// Strict on purpose of the range check: 2 or -1 is refused, not read as true.
bool isFlag(int32_t value) { return value == 0 || value == 1; }

// The operations as the C++ layer takes them; false when any is out of its range.
bool operationsOf(const zxconv_operations* o, zx::Operations& operations) {
    // Reset first, so a null `o` succeeds with the defaults and nothing of an earlier value
    // survives.
    operations = zx::Operations();
    if (!o) return true;
    if (!isFlag(o->inverse) || !isFlag(o->flash) || !isFlag(o->bilinear)) return false;
    operations.modeSteps = o->mode_steps;
    operations.inverse = o->inverse != 0;
    operations.flash = o->flash != 0;
    operations.scalePercent = o->scale_percent;
    operations.bilinear = o->bilinear != 0;
    // The flags are settled above; the ranges of the mode steps and the scale are left to the C++
    // layer, so the limits stand in one place.
    return zx::validOperations(operations);
}

const zx::Picture* pictureAt(const zxconv_file* file, size_t index) {
    // Folds a null file and an index past the end into one null, for the getters that have no
    // outcome to return. The pointer belongs to the file handle.
    return file && index < file->pictures.size() ? &file->pictures[index] : nullptr;
}

// The checks of an entry that names a picture: the file, then the index.
int pictureOutcome(const zxconv_file* file, size_t index) {
    if (!file) return kInvalid;
    return index < file->pictures.size() ? ZXCONV_OK : ZXCONV_NO_SUCH_PICTURE;
}

// Hands a byte vector to C as malloc'd memory.
int handOver(const std::vector<uint8_t>& bytes, uint8_t** out, size_t* size) {
    *out = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    // Null means failure and nothing else: an empty vector still asks malloc for 1 byte, since
    // malloc(0) may return null.
    if (!*out) return ZXCONV_NO_MEMORY;
    // An empty vector's data() may be null, which memcpy must not be given even for a size of 0.
    if (!bytes.empty()) std::memcpy(*out, bytes.data(), bytes.size());
    *size = bytes.size();
    return ZXCONV_OK;
}

// A string the C caller gives, or "" for null.
std::string_view textOf(const char* text) { return text ? std::string_view(text) : ""; }

// The settings as the C++ layer takes them (null: the default ones); false for a pointer that is
// null beside a size that is not 0.
bool settingsOf(const zxconv_settings* s, zx::Settings& settings) {
    settings = zx::Settings();
    if (!s) return true;
    // A size with no pointer is refused here, before any span is built over it.
    if ((!s->palette_file && s->palette_file_size) || (!s->rom && s->rom_size)) return false;
    settings.kind = textOf(s->kind);
    settings.palette = textOf(s->palette);
    settings.paletteFile = std::span(s->palette_file, s->palette_file ? s->palette_file_size : 0);
    settings.paletteFileName = textOf(s->palette_file_name);
    settings.border = s->border;
    settings.rom = std::span(s->rom, s->rom ? s->rom_size : 0);
    // The cast takes any number the caller wrote; validSettings then compares the result with the
    // known values, so it has to run after this.
    settings.load = zx::Load(s->load);
    return zx::validSettings(settings);
}

// Clears a pair of byte out-pointers; false when either is null.
bool clearBytes(uint8_t** bytes, size_t* size) {
    // Each pointer that is given gets cleared even when the other is null, so a caller that frees
    // its pointer after a failure never frees a stale one.
    if (bytes) *bytes = nullptr;
    if (size) *size = 0;
    return bytes && size;
}

// Takes a new file of pictures into *file.
template <class Open>
int openInto(zxconv_file** file, Open&& open) {
    // The order matters: once `file` is known to be there it is nulled, and only a complete
    // success fills it again.
    if (!file) return kInvalid;
    *file = nullptr;
    // The unique_ptr owns the handle until release(), so a failed opening also drops the pictures
    // already added to it.
    auto opened = std::unique_ptr<zxconv_file>(new (std::nothrow) zxconv_file);
    if (!opened) return ZXCONV_NO_MEMORY;
    const zx::Outcome outcome = open(opened->pictures);
    if (outcome != zx::Outcome::ok) return int(outcome);
    *file = opened.release();
    return ZXCONV_OK;
}

// A C stream and its length where it can be told (a regular file), for the read callback.
struct Stream {
    // Opened and closed by zxconv_open_path_with; the callback only reads from it.
    std::FILE* file;
    uint64_t length;
};

uint64_t lengthOf(std::FILE* file) {
    // Fails on a stream that cannot seek, such as a pipe; the length is then unknown and
    // openReader reads on to the end.
    if (std::fseek(file, 0, SEEK_END) != 0) return ZXCONV_LENGTH_UNKNOWN;
    const long end = std::ftell(file);
    // Back to the start, as the measuring left the position at the end; rewind also clears the
    // stream's error mark.
    std::rewind(file);
    return end < 0 ? ZXCONV_LENGTH_UNKNOWN : uint64_t(end);
}

// A read callback over a C stream; reads go on from where the last one ended.
int readStream(void* context, uint64_t offset, uint8_t* buffer, size_t size, size_t* got,
               uint64_t* length) {
    auto* stream = static_cast<Stream*>(context);
    // An offset of 0 starts a pass over the file, and there may be two: the first bytes, then the
    // whole file again for a container. Any other offset is taken to be where the last read ended
    // and is not looked at, so a caller that jumps about would get the wrong bytes.
    if (offset == 0) {
        std::rewind(stream->file);
        *length = stream->length;
    }
    *got = std::fread(buffer, 1, size, stream->file);
    // A short count alone is just the end of the file; only with the stream's error mark set is it
    // a failure.
    return *got < size && std::ferror(stream->file) ? ZXCONV_CANNOT_OPEN : ZXCONV_OK;
}

// A sink that collects the pieces into one vector.
int collect(void* context, const zxconv_piece* pieces, size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    // Growing the vector can throw, and the exception is turned into a code here so that it does
    // not travel through the C callback.
    try {
        for (size_t i = 0; i < count; ++i) {
            out->insert(out->end(), pieces[i].bytes, pieces[i].bytes + pieces[i].size);
        }
    } catch (...) {
        return ZXCONV_NO_MEMORY;
    }
    return ZXCONV_OK;
}

}  // namespace

extern "C" {

// The values are matched to the fields by position, so they must follow the order of the struct.
// The 100 is the scale in percent, at which Picture::draw skips rescaling.
zxconv_operations zxconv_default_operations(void) { return {0, 0, 0, 100, 0}; }

zxconv_settings zxconv_default_settings(void) {
    // By position too. Null texts reach the C++ layer as empty ones, which there mean that nothing
    // particular was asked for.
    return {nullptr, nullptr, nullptr, 0, nullptr, ZXCONV_BORDER_NONE, nullptr, 0, ZXCONV_LOAD_AUTO};
}

int zxconv_open(const char* name, const uint8_t* bytes, size_t size, zxconv_file** file) {
    return zxconv_open_with(name, bytes, size, nullptr, file);
}

int zxconv_open_path(const char* path, zxconv_file** file) {
    return zxconv_open_path_with(path, nullptr, file);
}

int zxconv_open_reader(const char* name, zxconv_read_fn read, void* context, zxconv_file** file) {
    return zxconv_open_reader_with(name, read, context, nullptr, file);
}

int zxconv_open_with(const char* name, const uint8_t* bytes, size_t size,
                     const zxconv_settings* settings, zxconv_file** file) {
    zx::Settings checked;
    // openInto is not reached on this path, so the out-pointer is cleared here as well.
    if ((!bytes && size) || !settingsOf(settings, checked)) {
        if (file) *file = nullptr;
        return kInvalid;
    }
    return openInto(file, [&](std::vector<zx::Picture>& pictures) {
        return zx::openFile(textOf(name), std::span(bytes, size), checked, pictures);
    });
}

int zxconv_open_path_with(const char* path, const zxconv_settings* settings, zxconv_file** file) {
    zx::Settings checked;
    if (!path || !settingsOf(settings, checked)) {
        if (file) *file = nullptr;
        return kInvalid;
    }
    if (!file) return kInvalid;
    *file = nullptr;
    // The length is unknown until the stream has proved to be open; lengthOf needs a valid one.
    Stream stream = {std::fopen(path, "rb"), ZXCONV_LENGTH_UNKNOWN};
    if (!stream.file) return ZXCONV_CANNOT_OPEN;
    stream.length = lengthOf(stream.file);
    const int outcome = openInto(file, [&](std::vector<zx::Picture>& pictures) {
        // The path serves as the name, so its extension takes part in the recognition.
        return zx::openReader(path, readStream, &stream, checked, pictures);
    });
    // Reached on success and on failure alike. The pictures hold their own copies of the bytes, so
    // the stream is not needed after the opening.
    std::fclose(stream.file);
    return outcome;
}

int zxconv_open_reader_with(const char* name, zxconv_read_fn read, void* context,
                            const zxconv_settings* settings, zxconv_file** file) {
    zx::Settings checked;
    if (!read || !settingsOf(settings, checked)) {
        if (file) *file = nullptr;
        return kInvalid;
    }
    return openInto(file, [&](std::vector<zx::Picture>& pictures) {
        return zx::openReader(textOf(name), read, context, checked, pictures);
    });
}

size_t zxconv_palette_count(void) { return zx::palettePresets().size(); }

const char* zxconv_palette_name(size_t index) {
    const auto presets = zx::palettePresets();
    // Only the pointer goes to C and the view's length is lost, so a preset's name has to end with
    // a zero byte.
    return index < presets.size() ? presets[index].name.data() : "";
}

void zxconv_file_free(zxconv_file* file) { delete file; }

size_t zxconv_picture_count(const zxconv_file* file) { return file ? file->pictures.size() : 0; }

const char* zxconv_picture_kind(const zxconv_file* file, size_t index) {
    const zx::Picture* picture = pictureAt(file, index);
    // As with the preset names, the kind's text must be zero-terminated for this to work.
    return picture ? picture->kind().data() : "";
}

const char* zxconv_picture_where(const zxconv_file* file, size_t index) {
    const zx::Picture* picture = pictureAt(file, index);
    // Points into the string the picture holds, so it is valid only as long as the file handle.
    return picture ? picture->where().data() : "";
}

int zxconv_picture_damaged(const zxconv_file* file, size_t index) {
    const zx::Picture* picture = pictureAt(file, index);
    return picture && picture->damaged() ? 1 : 0;
}

const char* zxconv_picture_damage(const zxconv_file* file, size_t index) {
    const zx::Picture* picture = pictureAt(file, index);
    return picture ? picture->damage().data() : "";
}

int zxconv_picture_flashes(const zxconv_file* file, size_t index,
                           const zxconv_operations* operations) {
    const zx::Picture* picture = pictureAt(file, index);
    zx::Operations checked;
    // Answers 0 for a missing picture and for refused operations too; a caller cannot tell these
    // from a picture that stays still.
    return picture && operationsOf(operations, checked) && picture->flashes(checked) ? 1 : 0;
}

int zxconv_draw(const zxconv_file* file, size_t index, const zxconv_operations* operations,
                zxconv_image** image) {
    if (!image) return kInvalid;
    *image = nullptr;
    zx::Operations checked;
    // Operations are checked before the file and index, so a call wrong in both ways gets the
    // invalid-argument code, not the missing-picture one.
    if (!operationsOf(operations, checked)) return kInvalid;
    if (const int found = pictureOutcome(file, index); found != ZXCONV_OK) return found;
    auto drawn = std::unique_ptr<zxconv_image>(new (std::nothrow) zxconv_image);
    if (!drawn) return ZXCONV_NO_MEMORY;
    const zx::Outcome outcome = file->pictures[index].draw(checked, drawn->image);
    if (outcome != zx::Outcome::ok) return int(outcome);
    *image = drawn.release();
    return ZXCONV_OK;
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
    if (!clearBytes(bytes, size) || !image) return kInvalid;
    const zx::Image& picture = image->image;
    const size_t count = size_t(picture.width()) * picture.height();
    // Guards the size computed below: count * 4 + 1 must not wrap round size_t.
    if (count > (SIZE_MAX - 1) / 4) return ZXCONV_NO_MEMORY;
    // The extra byte keeps the request above 0 for an image without pixels, so null again means
    // only a lack of memory.
    uint8_t* out = static_cast<uint8_t*>(std::malloc(count * 4 + 1));
    if (!out) return ZXCONV_NO_MEMORY;
    *bytes = out;
    // `out` moves on with every pixel, which is why the start was stored in *bytes first.
    for (uint32_t y = 0; y < picture.height(); ++y) {
        const uint32_t* row = picture.row(y);
        for (uint32_t x = 0; x < picture.width(); ++x, out += 4) {
            // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x00FF8000
            // comes out as 255, 128, 0, 255. The top byte is dropped and alpha is always opaque.
            out[0] = uint8_t(row[x] >> 16);
            out[1] = uint8_t(row[x] >> 8);
            out[2] = uint8_t(row[x]);
            out[3] = 255;
        }
    }
    *size = count * 4;
    return ZXCONV_OK;
}

int zxconv_encode(const zxconv_image* image, int format, uint8_t** bytes, size_t* size) {
    // clearBytes stands first so that it runs whatever the other checks find. The format must be
    // in range before the cast to zx::Format below.
    if (!clearBytes(bytes, size) || !image || !zx::validFormat(format)) return kInvalid;
    std::vector<uint8_t> encoded;
    const zx::Outcome outcome = zx::encode(image->image, zx::Format(format), encoded);
    if (outcome != zx::Outcome::ok) return int(outcome);
    // The vector dies with this call, so its bytes are copied into memory that C can free.
    return handOver(encoded, bytes, size);
}

int zxconv_encode_frames(const zxconv_image* const* frames, size_t count, uint8_t** bytes,
                         size_t* size) {
    if (!clearBytes(bytes, size) || !frames || count == 0) return kInvalid;
    std::vector<const zx::Image*> images;
    try {
        for (size_t i = 0; i < count; ++i) {
            if (!frames[i]) return kInvalid;
            // Only addresses are gathered; the frames stay the caller's and must live through the
            // call.
            images.push_back(&frames[i]->image);
        }
    } catch (...) {
        return ZXCONV_NO_MEMORY;
    }
    std::vector<uint8_t> encoded;
    const zx::Outcome outcome = zx::encodeFrames(images, encoded);
    if (outcome != zx::Outcome::ok) return int(outcome);
    return handOver(encoded, bytes, size);
}

// Pairs with the malloc in handOver and zxconv_image_rgba; null is fine, as free ignores it.
void zxconv_bytes_free(uint8_t* bytes) { std::free(bytes); }

int zxconv_write(const zxconv_file* file, size_t index, const zxconv_operations* operations,
                 int format, zxconv_sink_fn sink, void* context) {
    zx::Operations checked;
    if (!sink || !zx::validFormat(format) || !operationsOf(operations, checked)) return kInvalid;
    if (const int found = pictureOutcome(file, index); found != ZXCONV_OK) return found;
    return int(zx::write(file->pictures[index], checked, zx::Format(format), sink, context));
}

int zxconv_encode_picture(const zxconv_file* file, size_t index,
                          const zxconv_operations* operations, int format, uint8_t** bytes,
                          size_t* size) {
    if (!clearBytes(bytes, size)) return kInvalid;
    std::vector<uint8_t> encoded;
    // The same route as writing to a caller's sink, with collect as the sink, so a GIF made here
    // gets its second flash frame as well. zxconv_encode cannot do that, having a single drawn
    // image.
    const int outcome = zxconv_write(file, index, operations, format, collect, &encoded);
    if (outcome != ZXCONV_OK) return outcome;
    return handOver(encoded, bytes, size);
}

int zxconv_format_of_name(const char* name) {
    // -1 marks no format, for a null name as for an unknown ending.
    if (!name) return -1;
    const std::optional<zx::Format> format = zx::formatOfEnding(name);
    return format ? int(*format) : -1;
}

int zxconv_format_built_in(int format) {
    return zx::validFormat(format) && zx::formatBuiltIn(zx::Format(format)) ? 1 : 0;
}

const char* zxconv_format_extension(int format) {
    return zx::validFormat(format) ? zx::formatExtension(zx::Format(format)).data() : "";
}

const char* zxconv_format_title(int format) {
    return zx::validFormat(format) ? zx::formatTitle(zx::Format(format)).data() : "";
}

int zxconv_is_picture_file_name(const char* name) {
    return name && zx::isPictureFileName(name) ? 1 : 0;
}

const char* zxconv_outcome_text(int outcome) {
    // The cases are generated from the outcome table, which also feeds zx::outcomeText. A number
    // outside it, such as one a caller's own callback returned, falls through to the last line.
    switch (outcome) {
#define ZXCONV_OUTCOME_TEXT(number, constant, name, text) \
    case number:                                          \
        return text;
        ZXCONV_OUTCOMES(ZXCONV_OUTCOME_TEXT)
#undef ZXCONV_OUTCOME_TEXT
    }
    return "unknown outcome";
}

const char* zxconv_version(void) { return zx::version(); }

}  // extern "C"
