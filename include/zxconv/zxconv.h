/* SPDX-License-Identifier: GPL-2.0-or-later */
/* zxconv — ZX Spectrum pictures to BMP, PNG and GIF: the library.

   One header. Its first part is the C API, the library's stable ABI: it compiles as C99 and as
   C++17 or later. Its second part, for C++20, is the same library as the classes and functions
   of namespace zx.

   A FILE IN, PICTURES OUT
   -----------------------
   A file is opened from its bytes (zxconv_open), from a path (zxconv_open_path) or through a
   read callback (zxconv_open_reader). Its name decides by its extension, as the executable does:
   ".scr", ".888", a Hobeta "$c" … The opened file holds the pictures it contains: one for a plain
   picture file, several for a container (a tape, a snapshot, a disk image) that holds several.
   Each picture knows its kind ("StandardScreen", "GigaScreen" …) and where in the file it was
   found ("" for a plain file, "block 3", "bank 7", "file SCREEN.C"). A file is read whole only
   when a container claims it, and never past ZXCONV_MAX_INPUT_BYTES (64 MiB); a kind whose
   files are longer than ZXCONV_HEAD_BYTES (a Next .sl2 or .nxi) reads the bytes it needs.

   A PICTURE DRAWN
   ---------------
   zxconv_draw draws a picture with the operations applied in their fixed order: the mode
   stepped `mode_steps` times, the bitmap inverted, the flash phase 1 shown, the whole rescaled
   to `scale_percent` (nearest neighbour, or bilinear). The image is

       width × height pixels, each a 32-bit value 0x00RRGGBB,
       stored bottom-up (as in a BMP file): the row y counted from the top starts at
       pixels + (height - 1 - y) * width.

   A picture has its own size (256 × 192 for the classic kinds) unless rescaled; a picture can
   be drawn any number of times, with any operations.

   ENCODED OR WRITTEN
   ------------------
   zxconv_encode gives the BMP (32 bits per pixel, 58 bytes of headers), PNG (palette at the
   smallest bit depth when there are at most 256 colours) or GIF file of an image;
   zxconv_encode_frames a GIF of several frames. zxconv_write draws, encodes and hands the whole
   file to a sink callback in one call: a GIF gets the two flash phases as two frames where they
   differ, and a BMP's pixels go to the sink without a copy.

   FAILURES
   --------
   Every call that can fail returns an outcome: ZXCONV_OK (0) or one of the ZXCONV_ constants
   below, which zxconv_outcome_text names. Every argument is checked where it enters: a null
   handle or out-pointer, an unknown format, a scale outside 1 to ZXCONV_MAX_SCALE, a negative
   mode step or a flag other than 0 and 1 is ZXCONV_INVALID_ARGUMENT; a picture index at or past
   the count is ZXCONV_NO_SUCH_PICTURE. Out-pointers are set to null (or 0) on failure. Nothing
   throws, nothing aborts: memory that cannot be obtained is ZXCONV_NO_MEMORY.

   OWNERSHIP AND THREADS
   ---------------------
   Whatever a zxconv_ function gives through an out-pointer belongs to the caller, who frees it
   with the matching free function (zxconv_file_free, zxconv_image_free, zxconv_bytes_free; each
   accepts null). Strings the library returns are valid while their file is (kinds, places) or
   forever (outcome texts, names, the version). The library keeps no state between calls except
   what a handle holds, so any function may be called from several threads at once: on different
   handles freely, and on one handle as long as nobody frees it meanwhile (drawing, writing and
   reading a handle never change it).
*/
#ifndef ZXCONV_ZXCONV_H
#define ZXCONV_ZXCONV_H

#include <stddef.h>
#include <stdint.h>

/* What the library exports: on ELF systems the library is compiled hidden and these names alone
   are visible; on Windows the library is static. */
#if defined(_WIN32)
#define ZXCONV_API
#elif defined(__GNUC__) || defined(__clang__)
#define ZXCONV_API __attribute__((visibility("default")))
#else
#define ZXCONV_API
#endif

/* The outcomes, one a row: number, C constant, C++ name, text. */
#define ZXCONV_OUTCOMES(X)                                                                     \
    X(0, ZXCONV_OK, ok, "success")                                                             \
    X(1, ZXCONV_CANNOT_OPEN, cannotOpen, "the file cannot be opened or read")                  \
    X(2, ZXCONV_NOT_RECOGNISED, notRecognised, "no picture kind recognises the file")          \
    X(3, ZXCONV_NO_MEMORY, noMemory, "memory cannot be obtained")                              \
    X(4, ZXCONV_CANNOT_CREATE, cannotCreate, "the output cannot be created or written")        \
    X(5, ZXCONV_TOO_MANY_COLOURS, tooManyColours, "more than 256 colours for GIF")             \
    X(6, ZXCONV_NO_PICTURE, noPicture, "the file holds no picture")                            \
    X(7, ZXCONV_NO_SUCH_PICTURE, noSuchPicture, "no picture of that number in the file")       \
    X(8, ZXCONV_TOO_LARGE, tooLarge, "the file is larger than 64 MiB")                         \
    X(13, ZXCONV_NO_LIBRARY, noLibrary, "libspectrum cannot be loaded")                        \
    X(14, ZXCONV_INVALID_ARGUMENT, invalidArgument, "an argument is missing or out of range")  \
    X(15, ZXCONV_NOT_BUILT_IN, notBuiltIn, "not built into this library")                      \
    X(16, ZXCONV_TOO_LARGE_UNPACKED, tooLargeUnpacked, "the file is larger than 64 MiB unpacked") \
    X(17, ZXCONV_LOAD_UNFINISHED, loadUnfinished, "the tape's load does not finish")

/* Numbers 9 to 12 were the command line's own and are not the library's. */
enum {
#define ZXCONV_OUTCOME_CONSTANT(number, constant, name, text) constant = number,
    ZXCONV_OUTCOMES(ZXCONV_OUTCOME_CONSTANT)
#undef ZXCONV_OUTCOME_CONSTANT
    ZXCONV_OUTCOME_END
};

enum { ZXCONV_BMP = 0, ZXCONV_PNG = 1, ZXCONV_GIF = 2 };

#define ZXCONV_MIN_SCALE 1
#define ZXCONV_MAX_SCALE 14780 /* the largest scale whose BMP file size fits its 32-bit field */
#define ZXCONV_MAX_INPUT_BYTES (UINT64_C(64) << 20)
#define ZXCONV_LENGTH_UNKNOWN UINT64_MAX
#define ZXCONV_HEAD_BYTES 49152 /* what is read of a file that no container claims */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zxconv_file zxconv_file;
typedef struct zxconv_image zxconv_image;

typedef struct zxconv_operations {
    int32_t mode_steps;    /* 0 and up */
    int32_t inverse;       /* 0 or 1 */
    int32_t flash;         /* 0 or 1 */
    int32_t scale_percent; /* 100: unscaled; 1 to ZXCONV_MAX_SCALE */
    int32_t bilinear;      /* 0 or 1 */
} zxconv_operations;

/* The operations of a plain drawing: mode 0, 100 %, nothing inverted or flashed. */
ZXCONV_API zxconv_operations zxconv_default_operations(void);

/* Opening. `name` decides by its extension (null is ""); *file is set on success and freed with
   zxconv_file_free. ZXCONV_NOT_RECOGNISED when no kind recognises a plain file, ZXCONV_NO_PICTURE
   for a container that holds none, ZXCONV_TOO_LARGE, ZXCONV_NO_MEMORY; ZXCONV_TOO_LARGE_UNPACKED
   for a compressed file that unpacks past ZXCONV_MAX_INPUT_BYTES or a tape of more blocks than
   its reader keeps (65536), refused before any of it is read further; for a tape or snapshot,
   ZXCONV_NO_LIBRARY when libspectrum cannot be loaded, ZXCONV_NOT_BUILT_IN when this build has
   no libspectrum. */
ZXCONV_API int zxconv_open(const char* name, const uint8_t* bytes, size_t size, zxconv_file** file);

/* The same, the file read from `path` (its name is the path). ZXCONV_CANNOT_OPEN when it cannot
   be opened or read. */
ZXCONV_API int zxconv_open_path(const char* path, zxconv_file** file);

/* A read callback: fills `buffer` with up to `size` bytes from `offset` of the file, sets *got
   to the count (fewer only at the end of the file) and returns 0; or returns any other number
   when the file cannot be read, which zxconv_open_reader then returns. *length is
   ZXCONV_LENGTH_UNKNOWN on entry: a callback that knows the file's whole length sets it (a
   stream need not: it is then read to its end). The library reads from the start only what it
   needs (the first 49152 bytes of a plain file, more for a kind that reads more; a container
   whole), never past ZXCONV_MAX_INPUT_BYTES, and calls the callback from the calling thread
   only. */
typedef int (*zxconv_read_fn)(void* context, uint64_t offset, uint8_t* buffer, size_t size,
                              size_t* got, uint64_t* length);

/* The same, through a read callback. */
ZXCONV_API int zxconv_open_reader(const char* name, zxconv_read_fn read, void* context,
                                  zxconv_file** file);

/* Settings of an opening beyond the file's name and bytes; all-zero (or
   zxconv_default_settings) is the plain opening the functions above make. Pointers are read
   during the call only: the file keeps its own copy of what it needs.
   - kind: null or "" recognises the file as usual; a kind's name (as zxconv_reads_entry names
     it, e.g. "StandardScreen") draws every picture the file yields as that kind.
   - palette: null or "" draws with the picture's own palette where it has one (a Next or
     ULAplus picture), else the classic colours; otherwise a preset's name (zxconv_palette_name).
   - palette_file, palette_file_size, palette_file_name: the bytes of a palette file (its name
     decides its format by its extension: ".pal", ".npl", ".nxp"), used in place of any other.
   - border: ZXCONV_BORDER_NONE, a colour 0 to 7 drawn around the picture, or ZXCONV_BORDER_AUTO
     for the colour the container keeps (a snapshot's), none where it keeps none.
   - rom, rom_size: the 16384 bytes of a 48K ROM a tape is loaded with; null: the built-in one.
   - load: ZXCONV_LOAD_AUTO loads a tape as the machine does when none of its blocks gives a
     picture; ZXCONV_LOAD_NEVER never; ZXCONV_LOAD_ALWAYS also when its blocks do. The screen
     the load leaves is one more picture, "loaded", after the blocks'. A load that does not
     finish is ZXCONV_LOAD_UNFINISHED with ZXCONV_LOAD_ALWAYS, and leaves the blocks' outcome
     (ZXCONV_NO_PICTURE) with ZXCONV_LOAD_AUTO.
   Any other value, an unknown kind or palette name, a palette file that is not one, or a ROM of
   another size is ZXCONV_INVALID_ARGUMENT. */
#define ZXCONV_BORDER_NONE (-1)
#define ZXCONV_BORDER_AUTO (-2)
#define ZXCONV_BORDER_PIXELS 32 /* the border's width on each side of the picture */
#define ZXCONV_ROM_BYTES 16384
enum { ZXCONV_LOAD_AUTO = 0, ZXCONV_LOAD_NEVER = 1, ZXCONV_LOAD_ALWAYS = 2 };
typedef struct zxconv_settings {
    const char* kind;
    const char* palette;
    const uint8_t* palette_file;
    size_t palette_file_size;
    const char* palette_file_name;
    int32_t border;
    const uint8_t* rom;
    size_t rom_size;
    int32_t load;
} zxconv_settings;

/* The plain opening's settings: no kind forced, the default palette, no border, the built-in
   ROM, tapes loaded where their blocks give no picture. */
ZXCONV_API zxconv_settings zxconv_default_settings(void);

/* zxconv_open, zxconv_open_path and zxconv_open_reader with settings (null: the default ones). */
ZXCONV_API int zxconv_open_with(const char* name, const uint8_t* bytes, size_t size,
                                const zxconv_settings* settings, zxconv_file** file);
ZXCONV_API int zxconv_open_path_with(const char* path, const zxconv_settings* settings,
                                     zxconv_file** file);
ZXCONV_API int zxconv_open_reader_with(const char* name, zxconv_read_fn read, void* context,
                                       const zxconv_settings* settings, zxconv_file** file);

/* The palette presets: their count and the name of preset `index` ("" past the count). */
ZXCONV_API size_t zxconv_palette_count(void);
ZXCONV_API const char* zxconv_palette_name(size_t index);

/* Frees a file; null is allowed. */
ZXCONV_API void zxconv_file_free(zxconv_file* file);

/* The file's pictures: their count (0 for a null file), and for picture `index` (0-based) its
   kind, its place, and whether it was found in a damaged place of its container (a tape block
   with a bad checksum or cut short, a disk file that runs past the image). Kind and place are ""
   for a null file or an index past the count, and valid while the file is. */
ZXCONV_API size_t zxconv_picture_count(const zxconv_file* file);
ZXCONV_API const char* zxconv_picture_kind(const zxconv_file* file, size_t index);
ZXCONV_API const char* zxconv_picture_where(const zxconv_file* file, size_t index);
ZXCONV_API int zxconv_picture_damaged(const zxconv_file* file, size_t index);
/* What is wrong where a picture was found ("block 4: checksum wrong", "tape cut short at byte
   1234"), "" when nothing is; valid while the file is. */
ZXCONV_API const char* zxconv_picture_damage(const zxconv_file* file, size_t index);
/* Whether the two flash phases of a picture differ under these operations (1 or 0; 0 also for
   any bad argument). */
ZXCONV_API int zxconv_picture_flashes(const zxconv_file* file, size_t index,
                                      const zxconv_operations* operations);

/* Draws picture `index` (null operations: the default ones); *image is freed with
   zxconv_image_free. */
ZXCONV_API int zxconv_draw(const zxconv_file* file, size_t index,
                           const zxconv_operations* operations, zxconv_image** image);
ZXCONV_API void zxconv_image_free(zxconv_image* image);
/* An image's size (0 for null) and its bottom-up rows of 0x00RRGGBB pixels (null for null),
   valid while the image is. */
ZXCONV_API uint32_t zxconv_image_width(const zxconv_image* image);
ZXCONV_API uint32_t zxconv_image_height(const zxconv_image* image);
ZXCONV_API const uint32_t* zxconv_image_pixels(const zxconv_image* image);
/* Top-down rows of RGBA bytes (alpha 255), for a canvas: width * height * 4 bytes, freed with
   zxconv_bytes_free. */
ZXCONV_API int zxconv_image_rgba(const zxconv_image* image, uint8_t** bytes, size_t* size);

/* The file of an image (ZXCONV_BMP, ZXCONV_PNG or ZXCONV_GIF), freed with zxconv_bytes_free.
   ZXCONV_NOT_BUILT_IN for a format this build cannot write. */
ZXCONV_API int zxconv_encode(const zxconv_image* image, int format, uint8_t** bytes,
                             size_t* size);
/* A GIF of `count` frames of one size, each shown 320 ms, looping forever; one frame is a still
   GIF. ZXCONV_TOO_MANY_COLOURS past 256 colours. */
ZXCONV_API int zxconv_encode_frames(const zxconv_image* const* frames, size_t count,
                                    uint8_t** bytes, size_t* size);
ZXCONV_API void zxconv_bytes_free(uint8_t* bytes);

/* A piece of a file, and a sink that takes a whole file as its pieces in order, in one call:
   it returns 0 when it has taken them, or any other number, which zxconv_write then returns.
   The pieces are valid during the call only. */
typedef struct zxconv_piece {
    const uint8_t* bytes;
    size_t size;
} zxconv_piece;
typedef int (*zxconv_sink_fn)(void* context, const zxconv_piece* pieces, size_t count);

/* Draws picture `index` and hands its file in `format` to the sink. A GIF holds the two flash
   phases as two frames when they differ. */
ZXCONV_API int zxconv_write(const zxconv_file* file, size_t index,
                            const zxconv_operations* operations, int format, zxconv_sink_fn sink,
                            void* context);
/* The same file as zxconv_write hands to its sink, as bytes freed with zxconv_bytes_free. */
ZXCONV_API int zxconv_encode_picture(const zxconv_file* file, size_t index,
                                     const zxconv_operations* operations, int format,
                                     uint8_t** bytes, size_t* size);

/* Names. The format an output name asks for by its ending (".bmp", ".png", ".gif" in any case),
   or -1; whether this build writes a format (1 or 0); a format's file ending ("bmp") and title
   ("BMP"), "" for an unknown format. */
ZXCONV_API int zxconv_format_of_name(const char* name);
ZXCONV_API int zxconv_format_built_in(int format);
ZXCONV_API const char* zxconv_format_extension(int format);
ZXCONV_API const char* zxconv_format_title(int format);

/* Whether a file name is that of a file the library reads (by its extension: the kinds' and
   containers' names, and Hobeta's): 1 or 0. */
ZXCONV_API int zxconv_is_picture_file_name(const char* name);

/* What the library reads, one entry per picture kind and per container: its name
   ("StandardScreen", "TAP"), what it is ("kind" or "container"), the extensions its files are
   known by (lower case, each with its ".", separated by spaces; "" when it is known by its length
   or signature alone), and whether this build reads it (1 or 0). The strings live forever. */
typedef struct zxconv_reads {
    const char* name;
    const char* what;
    const char* extensions;
    int built_in;
} zxconv_reads;
ZXCONV_API size_t zxconv_reads_count(void);
ZXCONV_API int zxconv_reads_entry(size_t index, zxconv_reads* entry);
/* The same entry for people (--formats): the lengths in bytes its files have ("6912", "768 2048",
   "any"; "" where not told) and what they hold, a short English text. The strings live forever. */
ZXCONV_API int zxconv_reads_about(size_t index, const char** sizes, const char** holds);

/* A short English text for an outcome ("unknown outcome" for a number that is none). */
ZXCONV_API const char* zxconv_outcome_text(int outcome);
/* The library's version, "2.1.0". */
ZXCONV_API const char* zxconv_version(void);

#ifdef __cplusplus
}
#endif

/* The C++ layer. */
#if defined(__cplusplus) && (__cplusplus >= 202002L || (defined(_MSVC_LANG) && _MSVC_LANG >= 202002L))

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zx {

// The outcomes of the rows above, by their C++ names.
enum class Outcome : int {
#define ZXCONV_OUTCOME_NAME(number, constant, name, text) name = number,
    ZXCONV_OUTCOMES(ZXCONV_OUTCOME_NAME)
#undef ZXCONV_OUTCOME_NAME
};

// A short English description of an outcome ("no picture kind recognises the file").
ZXCONV_API const char* outcomeText(Outcome outcome);

enum class Format : int { bmp = ZXCONV_BMP, png = ZXCONV_PNG, gif = ZXCONV_GIF };

// The operations of a drawing, applied in this order; checked as the C API checks them.
struct Operations {
    int32_t modeSteps = 0;       // nextMode this many times (0 and up)
    bool inverse = false;        // invert the bitmap data
    bool flash = false;          // show flash phase 1
    int32_t scalePercent = 100;  // 1 to 14780
    bool bilinear = false;       // bilinear instead of nearest neighbour
};

// The settings of an opening, as zxconv_settings says; the spans and views are read during the
// call only.
inline constexpr int32_t borderNone = ZXCONV_BORDER_NONE;
inline constexpr int32_t borderAuto = ZXCONV_BORDER_AUTO;
enum class Load : int32_t { automatic = ZXCONV_LOAD_AUTO, never = ZXCONV_LOAD_NEVER, always = ZXCONV_LOAD_ALWAYS };
struct Settings {
    std::string_view kind;                   // "" recognises; else a kind's name
    std::string_view palette;                // "" the picture's own or the classic; else a preset
    std::span<const uint8_t> paletteFile;    // a palette file's bytes, used in place of any other
    std::string_view paletteFileName;        // its name, whose extension tells its format
    int32_t border = borderNone;             // borderNone, 0 to 7, or borderAuto
    std::span<const uint8_t> rom;            // empty: the built-in 48K ROM; else 16384 bytes
    Load load = Load::automatic;
};

class ScreenImage;

// A drawn picture: see "A PICTURE DRAWN" above. Move-only; owns its pixels. An empty image (not
// drawn, or moved from) is 0 × 0 with null pixels.
class ZXCONV_API Image {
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

private:
    friend struct ImageAccess;
    std::unique_ptr<ScreenImage> object_;
};

// One recognised picture of a file: its kind, where it was found, and the bytes it is drawn
// from. Move-only; an empty picture (default-made, or moved from) draws nothing.
class ZXCONV_API Picture {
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
    // What is wrong there ("block 4: checksum wrong"), "" when nothing is.
    std::string_view damage() const;
    // Draws it; Outcome::invalidArgument for operations out of range or an empty picture,
    // Outcome::noMemory when memory cannot be obtained.
    Outcome draw(const Operations& operations, Image& image) const;
    // Whether the two flash phases of this picture differ (some cell flashes and shows it).
    bool flashes(const Operations& operations) const;

private:
    friend struct PictureAccess;
    struct State;
    std::unique_ptr<State> state_;
};

// The pictures of a file: `bytes` is its whole content, `name` its name (for the extension).
// Outcome::notRecognised when no kind recognises a plain file, noPicture for a container that
// holds none, noMemory, tooLarge, noLibrary. Pictures are appended to `pictures`.
ZXCONV_API Outcome openFile(std::string_view name, std::span<const uint8_t> bytes,
                            std::vector<Picture>& pictures);
// The same through a read callback (see zxconv_read_fn); the callback's own failure number comes
// back as the outcome of that number.
ZXCONV_API Outcome openReader(std::string_view name, zxconv_read_fn read, void* context,
                              std::vector<Picture>& pictures);
// Both with settings; Outcome::invalidArgument for settings zxconv_settings refuses.
ZXCONV_API Outcome openFile(std::string_view name, std::span<const uint8_t> bytes,
                            const Settings& settings, std::vector<Picture>& pictures);
ZXCONV_API Outcome openReader(std::string_view name, zxconv_read_fn read, void* context,
                              const Settings& settings, std::vector<Picture>& pictures);

// The file of an image in a format, appended to `out`.
ZXCONV_API Outcome encode(const Image& image, Format format, std::vector<uint8_t>& out);
// A GIF of several frames of the same size, each shown 320 ms, looping forever; one frame is a
// still GIF. Outcome::tooManyColours past 256 colours.
ZXCONV_API Outcome encodeFrames(std::span<const Image* const> frames, std::vector<uint8_t>& out);
// Draws a picture and hands its file to the sink, as zxconv_write.
ZXCONV_API Outcome write(const Picture& picture, const Operations& operations, Format format,
                         zxconv_sink_fn sink, void* context);

// The library's version, "2.1.0".
ZXCONV_API const char* version();

}  // namespace zx

#endif /* C++20 */

#endif /* ZXCONV_ZXCONV_H */
