// SPDX-License-Identifier: GPL-2.0-or-later
// The C API's contract, through zxconv_ functions alone: every argument refused where it enters
// (a null handle or out-pointer, an unknown format, a scale outside 1 to ZXCONV_MAX_SCALE, a
// negative mode step, a flag other than 0 and 1, an index at or past the count), every
// out-pointer cleared when a call fails, and the numbers of the callbacks' own failures handed
// back unchanged.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "zxconv/zxconv.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Calls the C functions with good and bad arguments and compares outcome numbers, out-pointers and
// encoded bytes. Most inputs are plain screens from screen(), opened from memory or fed through
// Reader. File, Image and Encoded own what the library hands out and free it when they go out of
// scope. Before calls that should fail, out-pointers are given kStale values, so one left alone
// differs from one cleared. kEntries gives draw, write and encode_picture one signature, which
// lets the same tables of bad arguments run over all three. Good encodings are checked by reaching
// the same bytes in two ways, or by counting frames with gifFrames.
constexpr size_t kScreenBytes = 6912;  // 6144 bytes of bitmap, 768 of attributes

// A standard screen with every ink pixel set and every attribute `attribute`: 0x87 flashes
// (flash, paper 0, ink 7), 0x07 is the same screen still.
Bytes screen(uint8_t attribute) {
    // The fill sets the bitmap and the attributes alike; the next step replaces the last 768
    // bytes. With every pixel ink, a screen of one attribute is one solid colour.
    Bytes bytes(kScreenBytes, 0xFF);
    std::memset(bytes.data() + 6144, attribute, 768);
    return bytes;
}

// An opened file, freed at the end of the test.
struct File {
    zxconv_file* file = nullptr;
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    // If opening fails, the test runs on and its later checks fail too.
    explicit File(const Bytes& bytes) {
        EXPECT_EQ(zxconv_open("picture.scr", bytes.data(), bytes.size(), &file), ZXCONV_OK);
    }
    // Takes over a handle opened elsewhere, which the caller must then not free. Tests also pass
    // nullptr and let an open call fill `file` afterwards.
    explicit File(zxconv_file* opened) : file(opened) {}
    ~File() { zxconv_file_free(file); }
    // A copy would hold the same handle, and both destructors would free it.
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

// Owns one drawn image. It starts null and is filled through &image, once per object, since a
// second draw into it would lose the first handle. A null left by a failed draw can still be
// freed.
struct Image {
    zxconv_image* image = nullptr;
    Image() = default;
    ~Image() { zxconv_image_free(image); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

// Owns one encoded buffer in the same way. copy() gives a vector, so two encodings can be compared
// by content rather than by address.
struct Encoded {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    ~Encoded() { zxconv_bytes_free(bytes); }
    Bytes copy() const { return Bytes(bytes, bytes + size); }
};

// Values an out-pointer holds before a call, so that a failing call is seen to clear it.
char garbage;
// The address of a real object, so it is not null, but these pointers are just compared and must
// not be followed or freed.
zxconv_file* const kStaleFile = reinterpret_cast<zxconv_file*>(&garbage);
zxconv_image* const kStaleImage = reinterpret_cast<zxconv_image*>(&garbage);
uint8_t* const kStaleBytes = reinterpret_cast<uint8_t*>(&garbage);
constexpr size_t kStaleSize = 12345;

// Starts from the defaults and lets `change` set what a test is about, so a refusal can come from
// that field alone.
zxconv_operations operationsWith(std::function<void(zxconv_operations&)> change) {
    zxconv_operations o = zxconv_default_operations();
    change(o);
    return o;
}

// The frames of a GIF file: its image descriptors, found by walking its blocks.
//   header 6, logical screen 7 (flags bit 7: a global table of 3 * 2^(n+1) bytes), then blocks:
//   21 label sub-blocks… 00 | 2C descriptor(9) [local table] code-size sub-blocks… 00 | 3B
int gifFrames(const Bytes& gif) {
    // Takes the position of a length byte and returns the position after the closing zero. For 02
    // 4C 01 00 it steps over three bytes to the zero and returns the fourth position past the
    // start.
    auto skipSubBlocks = [&](size_t at) {
        while (at < gif.size() && gif[at] != 0) at += size_t(gif[at]) + 1;
        return at + 1;
    };
    // 13 bytes are the header and the logical screen, the least that must be there before the
    // flags at byte 10 can be read. -1 stands for a malformed file throughout.
    if (gif.size() < 13 || std::memcmp(gif.data(), "GIF89a", 6) != 0) return -1;
    size_t at = 13;
    // The low three bits n give the table's length: n = 0 is 2 colours in 6 bytes, n = 7 is 256
    // colours in 768 bytes.
    if (gif[10] & 0x80) at += 3 * (size_t(2) << (gif[10] & 7));
    int frames = 0;
    while (at < gif.size()) {
        switch (gif[at]) {
        case 0x21:
            // Steps over the 21 and the label to the first length byte.
            at = skipSubBlocks(at + 2);
            break;
        case 0x2C: {
            // The flags are the last byte of the descriptor, after the 2C and four two-byte fields
            // for position and size. They have to be read before `at` moves on.
            const uint8_t flags = gif[at + 9];
            at += 10;
            if (flags & 0x80) at += 3 * (size_t(2) << (flags & 7));
            // One byte, the code size, stands before the image's sub-blocks.
            at = skipSubBlocks(at + 1);
            ++frames;
            break;
        }
        case 0x3B:
            // The trailer has to be the file's last byte; anything after it makes the file
            // malformed.
            return at + 1 == gif.size() ? frames : -1;
        default:
            return -1;
        }
    }
    // The blocks ran out before a trailer was met.
    return -1;
}

// Opening

TEST(CContract, OpeningRefusesMissingArgumentsAndClearsTheFile) {
    const Bytes bytes = screen(0x07);
    // Given to a call that must be refused for its null out-pointer. If it ever runs, the
    // arguments were checked too late.
    const zxconv_read_fn neverRead = [](void*, uint64_t, uint8_t*, size_t, size_t*, uint64_t*) {
        ADD_FAILURE() << "read with an argument refused";
        return 1;
    };
    struct Case {
        const char* what;
        std::function<int(zxconv_file**)> open;
        int outcome;
    };
    // Null bytes are refused only together with a size; with size 0 they are an empty file, which
    // opens as far as recognition and fails there. A path that is missing or names a folder is a
    // failure to open, not a bad argument.
    const Case cases[] = {
        {"null bytes of some size",
         [&](zxconv_file** f) { return zxconv_open("a.scr", nullptr, 6912, f); },
         ZXCONV_INVALID_ARGUMENT},
        {"null bytes of size 0 (an empty file)",
         [&](zxconv_file** f) { return zxconv_open("a.scr", nullptr, 0, f); },
         ZXCONV_NOT_RECOGNISED},
        {"a null path", [&](zxconv_file** f) { return zxconv_open_path(nullptr, f); },
         ZXCONV_INVALID_ARGUMENT},
        {"a missing file",
         [&](zxconv_file** f) { return zxconv_open_path("/nonexistent/zxconv/picture.scr", f); },
         ZXCONV_CANNOT_OPEN},
        {"a folder", [&](zxconv_file** f) { return zxconv_open_path(ZXCONV_SAMPLES, f); },
         ZXCONV_CANNOT_OPEN},
        {"a null read callback",
         [&](zxconv_file** f) { return zxconv_open_reader("a.scr", nullptr, nullptr, f); },
         ZXCONV_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        zxconv_file* file = kStaleFile;
        EXPECT_EQ(c.open(&file), c.outcome) << c.what;
        EXPECT_EQ(file, nullptr) << c.what;
    }
    // A null out-pointer, with every other argument good.
    EXPECT_EQ(zxconv_open("a.scr", bytes.data(), bytes.size(), nullptr), ZXCONV_INVALID_ARGUMENT);
    // The path is a real sample, so the null out-pointer is the sole reason to refuse.
    EXPECT_EQ(zxconv_open_path(ZXCONV_SAMPLES "/testcard.scr", nullptr), ZXCONV_INVALID_ARGUMENT);
    EXPECT_EQ(zxconv_open_reader("a.scr", neverRead, nullptr, nullptr), ZXCONV_INVALID_ARGUMENT);
    // A null name is "": a screen is still known by its length.
    File unnamed(nullptr);
    // The library writes straight into the holder, whose destructor then frees the file even if a
    // later check ends the test.
    ASSERT_EQ(zxconv_open(nullptr, bytes.data(), bytes.size(), &unnamed.file), ZXCONV_OK);
    EXPECT_STREQ(zxconv_picture_kind(unnamed.file, 0), "StandardScreen");
}

// A file handed to the read callback in pieces of at most `piece` bytes; `failAt` is the number
// of the call that fails (0: none) and `failure` its number; `tellLength` sets *length.
struct Reader {
    Bytes bytes;
    size_t piece = 1000;
    int failAt = 0;
    int failure = 0;
    bool tellLength = false;
    int calls = 0;

    // Static, so it can be passed as a C callback; the Reader itself travels as the context.
    static int read(void* context, uint64_t offset, uint8_t* buffer, size_t size, size_t* got,
                    uint64_t* length) {
        auto& r = *static_cast<Reader*>(context);
        // The count goes up before the comparison, so the first call is number 1 and a failAt of 0
        // never matches.
        if (++r.calls == r.failAt) return r.failure;
        if (r.tellLength) *length = r.bytes.size();
        // An offset at or past the end is brought back to the length, which makes the count below
        // zero bytes, the sign of the end. Comparing as uint64_t keeps a large offset from being
        // cut short first.
        const size_t at = size_t(std::min<uint64_t>(offset, r.bytes.size()));
        *got = std::min({size, r.piece, r.bytes.size() - at});
        // Read in order in pieces of 700, a 6912-byte screen comes as nine full pieces and a last
        // one of 612.
        std::memcpy(buffer, r.bytes.data() + at, *got);
        return 0;
    }
};

TEST(CContract, AFailingReadCallbackGivesBackItsOwnNumber) {
    // The first read fails, a later one while the first 49152 bytes are read, and a stream's read
    // past them (its first read took all 49152 at once).
    struct Case {
        int failAt, failure;
        size_t piece;
    };
    // The failure numbers include one of the library's own, two it does not define and a negative
    // one, since each must come back as it is. The piece of 1 MB lets the first call give all that
    // is asked for, so call 2 is the read beyond it.
    for (const Case c : {Case{1, 77, 1000}, Case{1, ZXCONV_CANNOT_OPEN, 1000},
                         Case{3, 4242, 1000}, Case{2, -5, size_t(1) << 20}}) {
        // Only the bytes are given; the other members keep their defaults until they are set
        // below.
        Reader reader{screen(0x07)};
        reader.bytes.resize(60000);  // a length no kind has: the stream is read to its end
        reader.failAt = c.failAt;
        reader.failure = c.failure;
        reader.piece = c.piece;
        zxconv_file* file = kStaleFile;
        // The number must come back bare, not turned into one of the library's outcomes.
        EXPECT_EQ(zxconv_open_reader("stream", Reader::read, &reader, &file), c.failure)
            << "call " << c.failAt;
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(reader.calls, c.failAt) << "no read after the one that failed";
    }
}

TEST(CContract, AStreamOfUnknownLengthOpensAsItsBytesDo) {
    const Bytes bytes = screen(0x87);
    File direct(bytes);
    // A screen is recognised by its length. When the callback does not tell it, the length is
    // known only once the reads reach the end, and the result has to be the same.
    for (const bool tellLength : {false, true}) {
        Reader reader{bytes};
        reader.piece = 700;
        reader.tellLength = tellLength;
        File streamed(nullptr);
        ASSERT_EQ(zxconv_open_reader("picture.scr", Reader::read, &reader, &streamed.file),
                  ZXCONV_OK);
        ASSERT_EQ(zxconv_picture_count(streamed.file), 1u);
        EXPECT_STREQ(zxconv_picture_kind(streamed.file, 0), "StandardScreen");
        Encoded a, b;
        ASSERT_EQ(zxconv_encode_picture(direct.file, 0, nullptr, ZXCONV_BMP, &a.bytes, &a.size),
                  ZXCONV_OK);
        ASSERT_EQ(zxconv_encode_picture(streamed.file, 0, nullptr, ZXCONV_BMP, &b.bytes, &b.size),
                  ZXCONV_OK);
        // Equal BMP files mean that the pieces were joined in the right order with nothing lost or
        // repeated.
        EXPECT_EQ(a.copy(), b.copy()) << "length told: " << tellLength;
    }
}

// The pictures of a file

TEST(CContract, PictureQueriesOfANullFileOrAnIndexPastTheCountAreEmpty) {
    File file(screen(0x87));
    ASSERT_EQ(zxconv_picture_count(file.file), 1u);
    EXPECT_EQ(zxconv_picture_count(nullptr), 0u);
    EXPECT_STREQ(zxconv_picture_kind(file.file, 0), "StandardScreen");
    EXPECT_STREQ(zxconv_picture_where(file.file, 0), "");
    // Null operations stand for the defaults. The answer 1 matters below: it makes a 0 for a bad
    // index the work of the index check and not of a still screen.
    EXPECT_EQ(zxconv_picture_flashes(file.file, 0, nullptr), 1);
    struct Case {
        const zxconv_file* file;
        size_t index;
    };
    // 1 is the first index past the end of a one-picture file, and SIZE_MAX would wrap to 0 if a
    // check added one to it.
    for (const Case c : {Case{nullptr, 0}, Case{file.file, 1}, Case{file.file, SIZE_MAX}}) {
        EXPECT_STREQ(zxconv_picture_kind(c.file, c.index), "") << c.index;
        EXPECT_STREQ(zxconv_picture_where(c.file, c.index), "") << c.index;
        EXPECT_EQ(zxconv_picture_damaged(c.file, c.index), 0) << c.index;
        EXPECT_EQ(zxconv_picture_flashes(c.file, c.index, nullptr), 0) << c.index;
    }
}

// Each entry that names a picture, as one call: draw, write, encode_picture.
struct Entry {
    const char* name;
    // Calls the entry; `cleared` tells whether its out-pointers were cleared (write has none).
    std::function<int(const zxconv_file*, size_t, const zxconv_operations*, int, bool& cleared)>
        call;
};

// A sink for calls that must be refused before anything is written. Being called fails the test at
// once, and 99 would show up as a wrong outcome too.
int refuseAll(void*, const zxconv_piece*, size_t) {
    ADD_FAILURE() << "the sink was called for a call that is refused";
    return 99;
}

// The order matters: the format checks further down pick elements 1 and 2 as the entries that take
// a format, while draw ignores the one it is given.
const Entry kEntries[] = {
    {"zxconv_draw",
     [](const zxconv_file* f, size_t i, const zxconv_operations* o, int, bool& cleared) {
         zxconv_image* image = kStaleImage;
         const int outcome = zxconv_draw(f, i, o, &image);
         // Noted before the image is freed. The free runs only if a call that should have failed
         // succeeds, so that such a failure does not also leak.
         cleared = image == nullptr;
         if (outcome == ZXCONV_OK) zxconv_image_free(image);
         return outcome;
     }},
    {"zxconv_write",
     [](const zxconv_file* f, size_t i, const zxconv_operations* o, int format, bool& cleared) {
         // There is no out-pointer to clear, so this entry passes that check by definition.
         cleared = true;
         return zxconv_write(f, i, o, format, refuseAll, nullptr);
     }},
    {"zxconv_encode_picture",
     [](const zxconv_file* f, size_t i, const zxconv_operations* o, int format, bool& cleared) {
         uint8_t* bytes = kStaleBytes;
         size_t size = kStaleSize;
         const int outcome = zxconv_encode_picture(f, i, o, format, &bytes, &size);
         // Both must be cleared; a null pointer beside an old size would still mislead a caller.
         cleared = bytes == nullptr && size == 0;
         if (outcome == ZXCONV_OK) zxconv_bytes_free(bytes);
         return outcome;
     }},
};

TEST(CContract, OperationsOutOfRangeAreRefusedByEveryEntry) {
    File file(screen(0x87));
    using O = zxconv_operations;
    struct Case {
        const char* what;
        O operations;
    };
    // Each case breaks one field. They sit just outside a range, such as 0 and ZXCONV_MAX_SCALE +
    // 1 for the scale, or at the far ends of int32_t, where careless arithmetic would overflow.
    const Case cases[] = {
        {"scale 0", operationsWith([](O& o) { o.scale_percent = 0; })},
        {"scale -1", operationsWith([](O& o) { o.scale_percent = -1; })},
        {"scale 14781", operationsWith([](O& o) { o.scale_percent = ZXCONV_MAX_SCALE + 1; })},
        {"scale INT32_MAX", operationsWith([](O& o) { o.scale_percent = INT32_MAX; })},
        {"scale INT32_MIN", operationsWith([](O& o) { o.scale_percent = INT32_MIN; })},
        {"mode steps -1", operationsWith([](O& o) { o.mode_steps = -1; })},
        {"mode steps INT32_MIN", operationsWith([](O& o) { o.mode_steps = INT32_MIN; })},
        {"inverse 2", operationsWith([](O& o) { o.inverse = 2; })},
        {"inverse -1", operationsWith([](O& o) { o.inverse = -1; })},
        {"flash 2", operationsWith([](O& o) { o.flash = 2; })},
        {"bilinear 2", operationsWith([](O& o) { o.bilinear = 2; })},
        {"bilinear INT32_MIN", operationsWith([](O& o) { o.bilinear = INT32_MIN; })},
    };
    for (const Entry& entry : kEntries) {
        for (const Case& c : cases) {
            bool cleared = false;
            EXPECT_EQ(entry.call(file.file, 0, &c.operations, ZXCONV_BMP, cleared),
                      ZXCONV_INVALID_ARGUMENT)
                << entry.name << ", " << c.what;
            EXPECT_TRUE(cleared) << entry.name << ", " << c.what;
        }
    }
    for (const Case& c : cases) {
        // This query has no outcome to report a refusal with. The screen does flash, so 0 can only
        // come from the bad operations.
        EXPECT_EQ(zxconv_picture_flashes(file.file, 0, &c.operations), 0) << c.what;
    }
}

TEST(CContract, TheEdgesOfTheRangesAreTaken) {
    File file(screen(0x87));
    using O = zxconv_operations;
    // The largest scale is an argument like any other (its image is drawn in the memory-limit
    // run): whether the screen flashes does not depend on the scale, so it is answered at once.
    const O largest = operationsWith([](O& o) { o.scale_percent = ZXCONV_MAX_SCALE; });
    const O past = operationsWith([](O& o) { o.scale_percent = ZXCONV_MAX_SCALE + 1; });
    // This pair pins the limit from both sides: the same flashing screen answers 1 at the largest
    // scale and 0 one percent above it.
    EXPECT_EQ(zxconv_picture_flashes(file.file, 0, &largest), 1);
    EXPECT_EQ(zxconv_picture_flashes(file.file, 0, &past), 0);
    // The smallest scale: 256 × 192 at 1 % is 2 × 1.
    const O smallest = operationsWith([](O& o) { o.scale_percent = ZXCONV_MIN_SCALE; });
    Image tiny;
    ASSERT_EQ(zxconv_draw(file.file, 0, &smallest, &tiny.image), ZXCONV_OK);
    // Sizes are rounded down: 256 * 1 / 100 is 2 and 192 * 1 / 100 is 1, so even the smallest
    // scale leaves a pixel in each direction.
    EXPECT_EQ(zxconv_image_width(tiny.image), 2u);
    EXPECT_EQ(zxconv_image_height(tiny.image), 1u);
    // As many mode steps as there can be: a screen of one mode stops at once, drawn as mode 0.
    const O steps = operationsWith([](O& o) { o.mode_steps = INT32_MAX; });
    Encoded plain, stepped;
    ASSERT_EQ(zxconv_encode_picture(file.file, 0, nullptr, ZXCONV_BMP, &plain.bytes, &plain.size),
              ZXCONV_OK);
    ASSERT_EQ(
        zxconv_encode_picture(file.file, 0, &steps, ZXCONV_BMP, &stepped.bytes, &stepped.size),
        ZXCONV_OK);
    // Equal files show that the steps changed nothing. Finishing quickly matters as well, because
    // two thousand million real steps would stall the test.
    EXPECT_EQ(plain.copy(), stepped.copy());
}

TEST(CContract, ANullFileAnIndexPastTheCountAndAnUnknownFormatAreRefused) {
    File file(screen(0x87));
    struct Case {
        const char* what;
        const zxconv_file* file;
        size_t index;
        int format;
        int outcome;
    };
    // A null file is a bad argument, but a good file with an index past its count has an outcome
    // of its own, so a caller can tell the two apart.
    const Case cases[] = {
        {"null file", nullptr, 0, ZXCONV_BMP, ZXCONV_INVALID_ARGUMENT},
        {"index = count", file.file, 1, ZXCONV_BMP, ZXCONV_NO_SUCH_PICTURE},
        {"index SIZE_MAX", file.file, SIZE_MAX, ZXCONV_BMP, ZXCONV_NO_SUCH_PICTURE},
    };
    for (const Entry& entry : kEntries) {
        for (const Case& c : cases) {
            bool cleared = false;
            EXPECT_EQ(entry.call(c.file, c.index, nullptr, c.format, cleared), c.outcome)
                << entry.name << ", " << c.what;
            EXPECT_TRUE(cleared) << entry.name << ", " << c.what;
        }
    }
    // Formats: only the entries that take one.
    for (const Entry& entry : {kEntries[1], kEntries[2]}) {
        // -1 is also what zxconv_format_of_name gives for a name it does not know, so handing that
        // result straight on is refused.
        for (const int format : {-1, 3, INT_MIN, INT_MAX}) {
            bool cleared = false;
            EXPECT_EQ(entry.call(file.file, 0, nullptr, format, cleared), ZXCONV_INVALID_ARGUMENT)
                << entry.name << ", format " << format;
            EXPECT_TRUE(cleared) << entry.name << ", format " << format;
        }
    }
    // Null out-pointers and a null sink.
    EXPECT_EQ(zxconv_draw(file.file, 0, nullptr, nullptr), ZXCONV_INVALID_ARGUMENT);
    EXPECT_EQ(zxconv_write(file.file, 0, nullptr, ZXCONV_BMP, nullptr, nullptr),
              ZXCONV_INVALID_ARGUMENT);
    uint8_t* bytes = kStaleBytes;
    size_t size = kStaleSize;
    // With one out-pointer missing, the other one still has to be cleared. The next call checks
    // the same thing the other way round.
    EXPECT_EQ(zxconv_encode_picture(file.file, 0, nullptr, ZXCONV_BMP, nullptr, &size),
              ZXCONV_INVALID_ARGUMENT);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(zxconv_encode_picture(file.file, 0, nullptr, ZXCONV_BMP, &bytes, nullptr),
              ZXCONV_INVALID_ARGUMENT);
    EXPECT_EQ(bytes, nullptr);
}

// Images

TEST(CContract, ANullImageHasNoSizeAndCannotBeEncoded) {
    EXPECT_EQ(zxconv_image_width(nullptr), 0u);
    EXPECT_EQ(zxconv_image_height(nullptr), 0u);
    EXPECT_EQ(zxconv_image_pixels(nullptr), nullptr);
    // Freeing null must do nothing. The destructors of File, Image and Encoded rely on it whenever
    // a call failed or the holder was never filled.
    zxconv_image_free(nullptr);
    zxconv_file_free(nullptr);
    zxconv_bytes_free(nullptr);

    File file(screen(0x07));
    Image image;
    ASSERT_EQ(zxconv_draw(file.file, 0, nullptr, &image.image), ZXCONV_OK);
    struct Case {
        const char* what;
        const zxconv_image* image;
        int format;
        // Whether the address of each out-pointer is passed; false passes null in its place.
        bool bytes, size;
    };
    const Case cases[] = {
        {"null image", nullptr, ZXCONV_BMP, true, true},
        {"format -1", image.image, -1, true, true},
        {"format 3", image.image, 3, true, true},
        {"null bytes", image.image, ZXCONV_BMP, false, true},
        {"null size", image.image, ZXCONV_BMP, true, false},
    };
    for (const Case& c : cases) {
        uint8_t* bytes = kStaleBytes;
        size_t size = kStaleSize;
        EXPECT_EQ(zxconv_encode(c.image, c.format, c.bytes ? &bytes : nullptr,
                                c.size ? &size : nullptr),
                  ZXCONV_INVALID_ARGUMENT)
            << c.what;
        // An out-pointer that was passed must be cleared. One that was not passed is out of the
        // call's reach, so the local variable keeps its stale value.
        EXPECT_TRUE(bytes == (c.bytes ? nullptr : kStaleBytes)) << c.what;
        EXPECT_EQ(size, c.size ? 0u : kStaleSize) << c.what;
        if (c.format != ZXCONV_BMP) continue;  // the RGBA bytes take no format
        bytes = kStaleBytes;
        size = kStaleSize;
        EXPECT_EQ(zxconv_image_rgba(c.image, c.bytes ? &bytes : nullptr, c.size ? &size : nullptr),
                  ZXCONV_INVALID_ARGUMENT)
            << c.what;
        EXPECT_TRUE(bytes == (c.bytes ? nullptr : kStaleBytes)) << c.what;
        EXPECT_EQ(size, c.size ? 0u : kStaleSize) << c.what;
    }
}

TEST(CContract, FramesMustBeSomeAllPresentAndOfOneSize) {
    File file(screen(0x87));
    Image full, half;
    // Half size is 128 by 96, which cannot share an animation with the full 256 by 192.
    const zxconv_operations halved = operationsWith([](zxconv_operations& o) { o.scale_percent = 50; });
    ASSERT_EQ(zxconv_draw(file.file, 0, nullptr, &full.image), ZXCONV_OK);
    ASSERT_EQ(zxconv_draw(file.file, 0, &halved, &half.image), ZXCONV_OK);
    // The same image twice is allowed: frames need equal sizes, not different contents.
    const zxconv_image* const same[] = {full.image, full.image};
    const zxconv_image* const withNull[] = {full.image, nullptr};
    const zxconv_image* const mixed[] = {full.image, half.image};
    struct Case {
        const char* what;
        const zxconv_image* const* frames;
        size_t count;
    };
    const Case cases[] = {
        {"null frames", nullptr, 1},
        {"count 0", same, 0},
        {"a null frame", withNull, 2},
        {"frames of different sizes", mixed, 2},
    };
    for (const Case& c : cases) {
        uint8_t* bytes = kStaleBytes;
        size_t size = kStaleSize;
        EXPECT_EQ(zxconv_encode_frames(c.frames, c.count, &bytes, &size), ZXCONV_INVALID_ARGUMENT)
            << c.what;
        EXPECT_EQ(bytes, nullptr) << c.what;
        EXPECT_EQ(size, 0u) << c.what;
    }
    size_t size = kStaleSize;
    EXPECT_EQ(zxconv_encode_frames(same, 2, nullptr, &size), ZXCONV_INVALID_ARGUMENT);
    EXPECT_EQ(size, 0u);
    // Skipped only here, so the argument checks above run in a build without GIF as well.
    if (!zxconv_format_built_in(ZXCONV_GIF)) GTEST_SKIP() << "no GIF in this build";
    Encoded two;
    ASSERT_EQ(zxconv_encode_frames(same, 2, &two.bytes, &two.size), ZXCONV_OK);
    EXPECT_EQ(gifFrames(two.copy()), 2);
}

// Writing through a sink

struct Collected {
    Bytes bytes;
    int calls = 0;
    int refusal = 0;  // what the sink returns; 0 takes the pieces
    // Appends the pieces in the order given, which rebuilds the file. They are copied during the
    // call, so nothing depends on how long the library keeps them.
    static int take(void* context, const zxconv_piece* pieces, size_t count) {
        auto& c = *static_cast<Collected*>(context);
        ++c.calls;
        for (size_t i = 0; i < count; ++i) {
            c.bytes.insert(c.bytes.end(), pieces[i].bytes, pieces[i].bytes + pieces[i].size);
        }
        // The refusal is returned after the pieces are taken, so a refusing sink is still counted
        // as called.
        return c.refusal;
    }
};

TEST(CContract, TheSinkGetsTheEncodedFileAndItsRefusalComesBack) {
    File file(screen(0x87));
    const zxconv_operations flashed = operationsWith([](zxconv_operations& o) { o.flash = 1; });
    for (const int format : {ZXCONV_BMP, ZXCONV_PNG, ZXCONV_GIF}) {
        if (!zxconv_format_built_in(format)) continue;
        Collected taken;
        ASSERT_EQ(zxconv_write(file.file, 0, &flashed, format, Collected::take, &taken), ZXCONV_OK);
        // The whole file arrives in one call, however many pieces it is made of.
        EXPECT_EQ(taken.calls, 1) << zxconv_format_title(format);
        Encoded encoded;
        ASSERT_EQ(zxconv_encode_picture(file.file, 0, &flashed, format, &encoded.bytes,
                                        &encoded.size),
                  ZXCONV_OK);
        // The joined pieces must equal what zxconv_encode_picture returns as a single buffer.
        EXPECT_EQ(taken.bytes, encoded.copy()) << zxconv_format_title(format);
        // One of the library's outcomes, an unrelated number and a negative one: the sink's answer
        // must come back without being translated.
        for (const int refusal : {int(ZXCONV_CANNOT_CREATE), 1234, -1}) {
            Collected refusing;
            refusing.refusal = refusal;
            EXPECT_EQ(zxconv_write(file.file, 0, &flashed, format, Collected::take, &refusing),
                      refusal)
                << zxconv_format_title(format);
            // A refused write is not tried again.
            EXPECT_EQ(refusing.calls, 1);
        }
    }
    // A BMP handed to the sink is the BMP of the drawn image.
    Image image;
    ASSERT_EQ(zxconv_draw(file.file, 0, &flashed, &image.image), ZXCONV_OK);
    Encoded bmp;
    ASSERT_EQ(zxconv_encode(image.image, ZXCONV_BMP, &bmp.bytes, &bmp.size), ZXCONV_OK);
    // 58 bytes of header and four bytes for each of 256 * 192 pixels, 196666 in all.
    EXPECT_EQ(bmp.size, 58u + 256 * 192 * 4);
    Collected taken;
    ASSERT_EQ(zxconv_write(file.file, 0, &flashed, ZXCONV_BMP, Collected::take, &taken), ZXCONV_OK);
    EXPECT_EQ(taken.bytes, bmp.copy());
}

TEST(CContract, AFlashingScreensGifHasTwoFramesAStillOneOne) {
    if (!zxconv_format_built_in(ZXCONV_GIF)) GTEST_SKIP() << "no GIF in this build";
    File flashing(screen(0x87)), still(screen(0x07));
    // Makes sure that the two screens differ in flashing before their frames are counted;
    // otherwise the counts below would prove little.
    ASSERT_EQ(zxconv_picture_flashes(flashing.file, 0, nullptr), 1);
    ASSERT_EQ(zxconv_picture_flashes(still.file, 0, nullptr), 0);
    Encoded two, one;
    ASSERT_EQ(zxconv_encode_picture(flashing.file, 0, nullptr, ZXCONV_GIF, &two.bytes, &two.size),
              ZXCONV_OK);
    ASSERT_EQ(zxconv_encode_picture(still.file, 0, nullptr, ZXCONV_GIF, &one.bytes, &one.size),
              ZXCONV_OK);
    // 0x87 swaps ink and paper as it flashes, so each of the two phases becomes a frame. The still
    // screen has a single look and gets one.
    EXPECT_EQ(gifFrames(two.copy()), 2);
    EXPECT_EQ(gifFrames(one.copy()), 1);
    // The still GIF is the one-frame encoding of the drawn image.
    Image image;
    ASSERT_EQ(zxconv_draw(still.file, 0, nullptr, &image.image), ZXCONV_OK);
    Encoded encoded;
    ASSERT_EQ(zxconv_encode(image.image, ZXCONV_GIF, &encoded.bytes, &encoded.size), ZXCONV_OK);
    EXPECT_EQ(one.copy(), encoded.copy());
}

// Names and texts

TEST(CContract, EveryOutcomeHasItsTextAndAnyOtherNumberIsUnknown) {
    struct Row {
        int number;
        const char* text;
    };
    // The header's own list of outcomes is expanded into rows, so an outcome added there is tested
    // here without a change to this table.
    const Row rows[] = {
#define ZXCONV_OUTCOME_ROW(number, constant, name, text) {constant, text},
        ZXCONV_OUTCOMES(ZXCONV_OUTCOME_ROW)
#undef ZXCONV_OUTCOME_ROW
    };
    std::set<std::string> texts;
    for (const Row& row : rows) {
        EXPECT_STREQ(zxconv_outcome_text(row.number), row.text) << row.number;
        EXPECT_STRNE(zxconv_outcome_text(row.number), "unknown outcome") << row.number;
        // A set keeps equal texts once, so two outcomes sharing a text make it smaller than the
        // table.
        texts.insert(zxconv_outcome_text(row.number));
    }
    EXPECT_EQ(texts.size(), std::size(rows)) << "one text per outcome";
    EXPECT_STREQ(zxconv_outcome_text(ZXCONV_OK), "success");
    EXPECT_STREQ(zxconv_outcome_text(ZXCONV_INVALID_ARGUMENT),
                 "an argument is missing or out of range");
    // These numbers must stay without an outcome: giving one of 9 to 12 a meaning makes this check
    // fail. ZXCONV_OUTCOME_END marks the end of the list and is no outcome itself.
    for (const int number : {9, 10, 11, 12, int(ZXCONV_OUTCOME_END), -1, 100, INT_MAX, INT_MIN}) {
        EXPECT_STREQ(zxconv_outcome_text(number), "unknown outcome") << number;
    }
}

TEST(CContract, FormatNamesOfUnknownFormatsAreEmpty) {
    for (const int format : {-1, 3, INT_MIN, INT_MAX}) {
        // The answer is an empty string and not null, so a caller can print it without a check.
        EXPECT_STREQ(zxconv_format_extension(format), "") << format;
        EXPECT_STREQ(zxconv_format_title(format), "") << format;
        EXPECT_EQ(zxconv_format_built_in(format), 0) << format;
    }
    EXPECT_STREQ(zxconv_format_extension(ZXCONV_GIF), "gif");
    EXPECT_STREQ(zxconv_format_title(ZXCONV_PNG), "PNG");
    EXPECT_EQ(zxconv_format_built_in(ZXCONV_BMP), 1);
    EXPECT_EQ(zxconv_format_of_name(nullptr), -1);
    EXPECT_EQ(zxconv_format_of_name(""), -1);
    // Extensions are matched ignoring case.
    EXPECT_EQ(zxconv_format_of_name("OUT.GIF"), ZXCONV_GIF);
    EXPECT_EQ(zxconv_is_picture_file_name(nullptr), 0);
    EXPECT_EQ(zxconv_is_picture_file_name("a.scr"), 1);
    EXPECT_STREQ(zxconv_version(), "2.1.0");
}

TEST(CContract, ReadsEntriesPastTheEndAreRefusedAndCleared) {
    const size_t count = zxconv_reads_count();
    ASSERT_GT(count, 0u);
    EXPECT_EQ(zxconv_reads_entry(0, nullptr), ZXCONV_INVALID_ARGUMENT);
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        zxconv_reads entry{};
        ASSERT_EQ(zxconv_reads_entry(i, &entry), ZXCONV_OK) << i;
        ASSERT_NE(entry.name, nullptr);
        ASSERT_NE(entry.extensions, nullptr);
        // `what` has just these two values, which a caller may compare against.
        EXPECT_TRUE(std::string(entry.what) == "kind" || std::string(entry.what) == "container");
        EXPECT_TRUE(entry.built_in == 0 || entry.built_in == 1);
        names.insert(entry.name);
    }
    EXPECT_EQ(names.size(), count) << "each entry named once";
    EXPECT_EQ(names.count("StandardScreen"), 1u);
    for (const size_t index : {count, count + 1, SIZE_MAX}) {
        // Each field starts with a value that a cleared entry cannot have; 7 is neither of the two
        // values of built_in.
        zxconv_reads entry = {"stale", "stale", "stale", 7};
        // Any failure will do here. The clearing of all four fields is what the next checks are
        // about.
        EXPECT_NE(zxconv_reads_entry(index, &entry), ZXCONV_OK) << index;
        EXPECT_STREQ(entry.name, "") << index;
        EXPECT_STREQ(entry.what, "") << index;
        EXPECT_STREQ(entry.extensions, "") << index;
        EXPECT_EQ(entry.built_in, 0) << index;
    }
}

}  // namespace

// Settings

TEST(CContract, SettingsOutOfRangeAreRefusedAndClearTheFile) {
    const Bytes bytes = screen(0x07);
    const uint8_t rom[100] = {};
    // Each change spoils one setting of a valid default set. Sizes and pointers are checked
    // together: 100 bytes are not a whole ROM, and a size without its bytes is refused as well.
    const std::function<void(zxconv_settings&)> refused[] = {
        [](zxconv_settings& s) { s.kind = "NoSuchKind"; },
        [](zxconv_settings& s) { s.palette = "no such palette"; },
        [](zxconv_settings& s) { s.border = 8; },
        [](zxconv_settings& s) { s.border = -3; },
        [](zxconv_settings& s) { s.load = 3; },
        [&](zxconv_settings& s) { s.rom = rom, s.rom_size = sizeof rom; },
        [](zxconv_settings& s) { s.rom_size = ZXCONV_ROM_BYTES; },  // a size without its bytes
        [](zxconv_settings& s) { s.palette_file_size = 16; },
    };
    for (const auto& change : refused) {
        zxconv_settings s = zxconv_default_settings();
        change(s);
        zxconv_file* file = kStaleFile;
        EXPECT_EQ(zxconv_open_with("a.scr", bytes.data(), bytes.size(), &s, &file), ZXCONV_INVALID_ARGUMENT);
        EXPECT_EQ(file, nullptr);
        // The first call has cleared the pointer, so it is made stale again to show that the
        // second call clears it too.
        file = kStaleFile;
        // The test creates no such file. INVALID_ARGUMENT instead of ZXCONV_CANNOT_OPEN means that
        // the settings are looked at before the path.
        EXPECT_EQ(zxconv_open_path_with("a.scr", &s, &file), ZXCONV_INVALID_ARGUMENT);
        EXPECT_EQ(file, nullptr);
    }
}

TEST(CContract, AKindAskedForIsTheKindEveryPictureIsBuiltAs) {
    // 6912 bytes named .bin: recognised by length as a screen, drawn as a chunky screen when asked
    // (a kind's name compared ignoring case), and the same bytes as a screen otherwise.
    const Bytes bytes = screen(0x07);
    zxconv_settings s = zxconv_default_settings();
    s.kind = "chunkyscreen";
    zxconv_file* asked = nullptr;
    ASSERT_EQ(zxconv_open_with("a.bin", bytes.data(), bytes.size(), &s, &asked), ZXCONV_OK);
    // From here the holder frees the file. It is built only after the ASSERT, so it takes over a
    // file that did open.
    File chunky(asked);
    EXPECT_STREQ(zxconv_picture_kind(chunky.file, 0), "ChunkyScreen");
    File plain(bytes);
    // The setting belongs to the call it was passed to; opening the same bytes without it gives
    // the usual kind.
    EXPECT_STREQ(zxconv_picture_kind(plain.file, 0), "StandardScreen");
}

TEST(CContract, ABorderFramesThePictureInItsColourAndAutoUsesTheContainers) {
    // Ink 7 everywhere on a full bitmap: the picture is all 0xC0C0C0; a border of colour 2 (red)
    // is 32 pixels of 0xC00000 on every side, the picture unmoved in the middle.
    const Bytes bytes = screen(0x07);
    zxconv_settings s = zxconv_default_settings();
    s.border = 2;
    zxconv_file* opened = nullptr;
    ASSERT_EQ(zxconv_open_with("a.scr", bytes.data(), bytes.size(), &s, &opened), ZXCONV_OK);
    File file(opened);
    Image image;
    ASSERT_EQ(zxconv_draw(file.file, 0, nullptr, &image.image), ZXCONV_OK);
    // 256 + 2 * 32 wide and 192 + 2 * 32 high.
    ASSERT_EQ(zxconv_image_width(image.image), 320u);
    ASSERT_EQ(zxconv_image_height(image.image), 256u);
    const uint32_t* pixels = zxconv_image_pixels(image.image);
    // Rows are stored from the bottom up, so the top row y = 0 is the last one in memory, at 255 *
    // 320. The literals fit only this framed size.
    auto at = [&](uint32_t x, uint32_t y) { return pixels[(255 - y) * 320 + x]; };
    // The picture covers x from 32 to 287 and y from 32 to 223. The probes lie on both sides of
    // its corners, so a frame shifted by a single pixel is caught.
    const struct { uint32_t x, y, colour; } probes[] = {
        {0, 0, 0xC00000},   {31, 31, 0xC00000},   {32, 32, 0xC0C0C0},  {287, 223, 0xC0C0C0},
        {288, 223, 0xC00000}, {287, 224, 0xC00000}, {319, 255, 0xC00000}, {160, 10, 0xC00000},
    };
    for (const auto& p : probes) EXPECT_EQ(at(p.x, p.y), p.colour) << p.x << "," << p.y;
    // A plain screen keeps no border colour: auto draws none.
    s.border = ZXCONV_BORDER_AUTO;
    // `opened` can be used again because File already holds the first handle. The new one gets a
    // holder of its own.
    ASSERT_EQ(zxconv_open_with("a.scr", bytes.data(), bytes.size(), &s, &opened), ZXCONV_OK);
    File automatic(opened);
    Image unframed;
    ASSERT_EQ(zxconv_draw(automatic.file, 0, nullptr, &unframed.image), ZXCONV_OK);
    // With no border the image keeps the bare width of the screen, not 320.
    EXPECT_EQ(zxconv_image_width(unframed.image), 256u);
    EXPECT_STREQ(zxconv_picture_damage(automatic.file, 0), "");
}
