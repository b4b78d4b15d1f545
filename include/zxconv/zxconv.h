/* zxconv — ZX Spectrum pictures to BMP, PNG and GIF: the library.

   One header, usable from C++ (namespace zx) and from C (the zxconv_ functions at the end).

   A FILE'S BYTES IN, PICTURES OUT
   -------------------------------
   `zx::openFile(name, bytes)` takes the whole content of a file and its name (the name only
   decides by its extension, as the executable does: ".scr", ".888", a Hobeta "$c" …) and gives
   the pictures it holds: one for a plain picture file, several for a container (a tape, a
   snapshot, a disk image) that holds several. Each `zx::Picture` knows its kind ("StandardScreen",
   "GigaScreen" …) and where in the file it was found ("" for a plain file, "block 3", "bank 7",
   "file SCREEN.C").

   A PICTURE DRAWN
   ---------------
   `picture.draw(operations, image)` draws it with the operations applied in their fixed order:
   the mode stepped `modeSteps` times, the bitmap inverted, the flash phase 1 shown, the whole
   rescaled to `scalePercent` (nearest neighbour, or bilinear). The result is a `zx::Image`:

       width × height pixels, each a 32-bit value 0x00RRGGBB,
       stored bottom-up (as in a BMP file): the row y counted from the top starts at
       pixels() + (height - 1 - y) * width.

   256 × 192 unless rescaled; a 100 % picture can be drawn any number of times, with any
   operations, from the same `Picture`.

   ENCODED
   -------
   `zx::encode(image, format, bytes)`: the BMP (32 bits per pixel, 58 bytes of headers), PNG
   (palette at the smallest bit depth when there are at most 256 colours) or GIF file of an image.
   `zx::encodeFrames` writes a GIF of several frames (the two flash phases).

   FAILURES
   --------
   Nothing throws. Every call that can fail returns a `zx::Outcome`; `zx::outcomeText` names it.
*/
#ifndef ZXCONV_ZXCONV_H
#define ZXCONV_ZXCONV_H

#ifdef __cplusplus

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zx {

// The one vocabulary of failures, from reading a file to writing one.
enum class Outcome : int {
    ok = 0,
    cannotOpen,      // the input cannot be opened or read
    notRecognised,   // no picture kind recognises the bytes
    noMemory,        // memory for a buffer, a picture or a scaled image cannot be obtained
    cannotCreate,    // the output cannot be created or written whole
    tooManyColours,  // a GIF cannot hold more than 256 colours
    noPicture,       // a container that holds no picture
    noSuchPicture,   // a picture number past the last picture of the file
    tooLarge,        // a container larger than 64 MiB
    pictureFile,     // an existing output that is itself a picture file
    duplicateOutput, // the output of an earlier input of the same run
    noSpace,         // the disk is full
    interrupted,     // a signal stopped the run
    noLibrary,       // a tape or snapshot, and libspectrum, which reads them, cannot be loaded
};

// A short English description of an outcome ("no picture kind recognises the file").
const char* outcomeText(Outcome outcome);

enum class Format : int { bmp = 0, png = 1, gif = 2 };

// The operations of a drawing, applied in this order.
struct Operations {
    int32_t modeSteps = 0;       // nextMode this many times (0 and up)
    bool inverse = false;        // invert the bitmap data
    bool flash = false;          // show flash phase 1
    int32_t scalePercent = 100;  // 1 to 14780
    bool bilinear = false;       // bilinear instead of nearest neighbour
};

class ScreenImage;

// A drawn picture: see "A PICTURE DRAWN" above. Move-only; owns its pixels.
class Image {
public:
    Image();
    Image(Image&&) noexcept;
    Image& operator=(Image&&) noexcept;
    ~Image();

    uint32_t width() const;
    uint32_t height() const;
    const uint32_t* pixels() const;  // bottom-up rows of 0x00RRGGBB
    const uint32_t* row(uint32_t y) const { return pixels() + size_t(height() - 1 - y) * width(); }
    bool empty() const { return !object_; }

    explicit Image(std::unique_ptr<ScreenImage> object);
    ScreenImage* object() const { return object_.get(); }

private:
    std::unique_ptr<ScreenImage> object_;
};

// One recognised picture of a file: its kind, where it was found, and the bytes it is drawn from.
class Picture {
public:
    Picture();
    Picture(Picture&&) noexcept;
    Picture& operator=(Picture&&) noexcept;
    ~Picture();

    std::string_view kind() const;   // "StandardScreen", "LcmpScreen" …
    std::string_view where() const;  // "" for a plain file; "block 3", "bank 7", "file PIC.C"
    // Found in a damaged place of its container (a tape block with a bad checksum or cut short,
    // a disk file that runs past the image): what it holds is drawn all the same.
    bool damaged() const;
    // Draws it; Outcome::noMemory when memory cannot be obtained.
    Outcome draw(const Operations& operations, Image& image) const;
    // Whether the two flash phases of this picture differ (some cell flashes and shows it).
    bool flashes(const Operations& operations) const;

    struct State;
    explicit Picture(std::unique_ptr<State> state);

private:
    std::unique_ptr<State> state_;
};

// The pictures of a file: `bytes` is its whole content, `name` its name (for the extension).
// Outcome::notRecognised when no kind recognises a plain file, noPicture for a container that
// holds none, noMemory, tooLarge.
Outcome openFile(std::string_view name, std::span<const uint8_t> bytes,
                 std::vector<Picture>& pictures);

// The file of an image in a format, appended to `out`.
Outcome encode(const Image& image, Format format, std::vector<uint8_t>& out);
// A GIF of several frames of the same size, each shown 320 ms, looping forever; one frame is a
// still GIF. Outcome::tooManyColours past 256 colours.
Outcome encodeFrames(std::span<const Image* const> frames, std::vector<uint8_t>& out);

// The library's version, "1.1.0".
const char* version();

}  // namespace zx

extern "C" {
#else
#include <stddef.h>
#include <stdint.h>
#endif

/* The C API: opaque handles, explicit free functions. Every int result is a zx::Outcome
   (0 is success). */
typedef struct zxconv_file zxconv_file;
typedef struct zxconv_image zxconv_image;

typedef struct zxconv_operations {
    int32_t mode_steps;
    int32_t inverse;       /* 0 or 1 */
    int32_t flash;         /* 0 or 1 */
    int32_t scale_percent; /* 100: unscaled */
    int32_t bilinear;      /* 0 or 1 */
} zxconv_operations;

enum { ZXCONV_BMP = 0, ZXCONV_PNG = 1, ZXCONV_GIF = 2 };

/* Opens a file's bytes; *file is set on success and freed with zxconv_file_free. */
int zxconv_open(const char* name, const uint8_t* bytes, size_t size, zxconv_file** file);
void zxconv_file_free(zxconv_file* file);
size_t zxconv_picture_count(const zxconv_file* file);
/* The kind and the place of picture `index` (0-based); valid while the file is. */
const char* zxconv_picture_kind(const zxconv_file* file, size_t index);
const char* zxconv_picture_where(const zxconv_file* file, size_t index);
int zxconv_picture_flashes(const zxconv_file* file, size_t index, const zxconv_operations* ops);

/* Draws picture `index`; *image is freed with zxconv_image_free. */
int zxconv_draw(const zxconv_file* file, size_t index, const zxconv_operations* operations,
                zxconv_image** image);
void zxconv_image_free(zxconv_image* image);
uint32_t zxconv_image_width(const zxconv_image* image);
uint32_t zxconv_image_height(const zxconv_image* image);
/* Bottom-up rows of 0x00RRGGBB pixels, as zx::Image. */
const uint32_t* zxconv_image_pixels(const zxconv_image* image);
/* Top-down rows of RGBA bytes (alpha 255), for a canvas: width * height * 4 bytes, freed with
   zxconv_bytes_free. */
int zxconv_image_rgba(const zxconv_image* image, uint8_t** bytes, size_t* size);

/* The file of an image (format ZXCONV_BMP, ZXCONV_PNG or ZXCONV_GIF); freed with
   zxconv_bytes_free. */
int zxconv_encode(const zxconv_image* image, int format, uint8_t** bytes, size_t* size);
/* A GIF of `count` frames. */
int zxconv_encode_frames(const zxconv_image* const* frames, size_t count, uint8_t** bytes,
                         size_t* size);
void zxconv_bytes_free(uint8_t* bytes);

const char* zxconv_outcome_text(int outcome);
const char* zxconv_version(void);

#ifdef __cplusplus
}
#endif

#endif /* ZXCONV_ZXCONV_H */
