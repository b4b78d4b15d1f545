// SPDX-License-Identifier: GPL-2.0-or-later
// The Spectrum family's other pictures, each drawn pixel for pixel against a plain reading of its
// byte map written here from the format's description (not the kinds' code): a colour per pixel
// from the bytes, one pixel at a time. Random files show every fault of a layout at once (row
// order, thirds, plane order, nibble and half order, the order of the cells and of the attribute
// rows); a few files of their own show the headers' sizes and the border runs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sstream>

#include "app/files.h"
#include "app/run.h"
#include "kinds/registry.h"
#include "helpers.h"

namespace zx {
namespace {

using Bytes = std::vector<uint8_t>;

// ---- the reading: colours as the Spectrum shows them -----------------------------------------

// Colour number bits: 0 blue, 1 red, 2 green; each channel C0, or FF when bright.
uint32_t colour(int number, bool bright) {
    // An ordinary channel that is on stands at 0xC0 and a bright one at 0xFF; a channel that is
    // off is 0 either way, so black is the same bright or not.
    const uint32_t level = bright ? 0xFF : 0xC0;
    return ((number & 2) ? level << 16 : 0) | ((number & 4) ? level << 8 : 0) | ((number & 1) ? level : 0);
}

// A pixel of a cell: ink where its bit is set, paper where not, the two swapped by flash in phase 1.
uint32_t attributePixel(uint8_t attribute, bool ink, int phase) {
    // Bit 7 is flash. The swap is made before the colours are looked up, so the rest of the
    // reading needs no second case for phase 1.
    if ((attribute & 0x80) && phase) ink = !ink;
    // Bits 0-2 are ink, bits 3-5 paper, and bit 6 brightens both. Attribute 0x47 gives ink 7
    // bright, FFFFFF, on paper 0, black.
    return colour(ink ? attribute & 7 : (attribute >> 3) & 7, attribute & 0x40);
}

// Averages two colours channel by channel, each half rounded down. The channels are taken apart
// first because a sum may need nine bits and would carry into its neighbour: C0 and FF make 1BF,
// halved to DF.
uint32_t mean(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) out |= (((a >> shift & 0xFF) + (b >> shift & 0xFF)) / 2) << shift;
    return out;
}

// Where the byte of pixel line y starts in a bitmap in screen address order.
size_t screenLine(int y) { return size_t((y & 0xC0) << 5 | (y & 7) << 8 | (y & 0x38) << 2); }

// The leftmost pixel is bit 7. Because x is reduced modulo 8 here, callers may pass the pixel's
// place in the whole picture and need not work out its place in the byte.
bool bitOf(uint8_t byte, int x) { return byte >> (7 - x % 8) & 1; }

using Reading = std::function<uint32_t(int x, int y, int phase)>;

// ---- building and comparing -------------------------------------------------------------------

Bytes noise(size_t length, uint32_t seed) {
    // A fixed seed makes the same bytes on each run, so a failing pixel can be found again. Only
    // the low eight bits of each random number are kept.
    std::mt19937 random(seed);
    Bytes b(length);
    for (uint8_t& v : b) v = uint8_t(random());
    return b;
}

// Builds a file as the named kind without going through recognition. The buffer starts zeroed, so
// bytes after a short file read as 0, and a file longer than the buffer is cut to it. The rule is
// still looked up with the file's full length. A missing rule gives null, so callers assert the
// result before using it.
std::unique_ptr<ScreenImage> buildAs(const char* kind, const Bytes& file) {
    InputBuffer buffer{};
    std::copy_n(file.begin(), std::min(file.size(), buffer.size()), buffer.begin());
    const RecognitionRule* rule = ruleForKind(kind, file.size());
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a pointer cannot do.
    EXPECT_NE(rule, nullptr) << kind;
    return rule ? rule->build(buffer) : nullptr;
}

// The picture in both flash phases against the reading; stops at the first few differences.
void expectDrawn(const char* kind, const Bytes& file, int width, int height, const Reading& read) {
    // Names the kind in each failure below, which matters where one test calls this for several
    // kinds in a loop.
    SCOPED_TRACE(kind);
    std::unique_ptr<ScreenImage> image = buildAs(kind, file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), width);
    ASSERT_EQ(image->height(), height);
    for (int phase = 0; phase < 2; ++phase) {
        // Counted afresh for each phase, so a picture wrong from the start still reports its first
        // five pixels in phase 1 as well.
        int wrong = 0;
        for (int y = 0; y < height && wrong < 5; ++y) {
            for (int x = 0; x < width && wrong < 5; ++x) {
                // The pixels are stored bottom row first, while the readings count y from the top.
                // In a 256 x 192 picture, pixel (3, 0) is at 191 * 256 + 3 = 48899.
                const uint32_t got = image->pixels[size_t(height - 1 - y) * size_t(width) + size_t(x)];
                const uint32_t want = read(x, y, phase);
                if (got != want) {
                    ++wrong;
                    ADD_FAILURE() << "phase " << phase << " pixel " << x << "," << y << ": " << std::hex << got << " want " << want;
                }
            }
        }
        // Moves the image on to the other phase after each pass. The comparison relies on a newly
        // built image being in phase 0.
        image->toggleFlash();
    }
}

// The kind a file is recognised as, by its name, first bytes and length.
std::string recognisedAs(const std::string& name, const Bytes& file) {
    InputBuffer buffer{};
    std::copy_n(file.begin(), std::min(file.size(), buffer.size()), buffer.begin());
    // The rule is chosen from the full length, not from the number of bytes that fitted the
    // buffer, so lengths beyond the buffer still tell kinds apart.
    const RecognitionRule* rule = recognise(extensionOf(name), buffer, file.size());
    return rule ? std::string(rule->name) : "none";
}

// ---- multicolour strips ------------------------------------------------------------------------

TEST(FamilyKinds, MulticolourStripsReadScreenOrderBitmapsAndTheirRowsOfAttributes) {
    const struct {
        const char* kind;
        int lines;
    } cases[] = {{"Multicolor8x1Screen", 1}, {"Multicolor8x2Screen", 2}, {"Multicolor8x4Screen", 4}};
    for (const auto& c : cases) {
        // 6144 bytes of bitmap, then 32 attributes for each strip: 12288 bytes at one line, 9216
        // at two, 7680 at four.
        const Bytes file = noise(6144 + 32 * size_t(192 / c.lines), uint32_t(c.lines));
        expectDrawn(c.kind, file, 256, 192, [&](int x, int y, int phase) {
            // The two parts are ordered differently: attribute rows run straight down the picture,
            // while the bitmap goes through screenLine. For y = 9 with strips of two lines the
            // attributes start at 6144 + 4 * 32, but the bitmap row at 256 + 32 = 288.
            return attributePixel(file[6144 + size_t(y / c.lines) * 32 + size_t(x / 8)],
                                  bitOf(file[screenLine(y) + size_t(x / 8)], x), phase);
        });
    }
}

// ---- MultiArtist -------------------------------------------------------------------------------

TEST(FamilyKinds, MultiArtistBlendsItsTwoScreensAtEachStripHeight) {
    for (const int height : {1, 2, 4, 8}) {
        // A 256-byte header, two bitmaps of 6144 bytes and, from 12544, the attributes of both
        // screens. Each screen has 6144 / height of them, so height 8 makes 14080 bytes in all.
        // Height 1 has its own layout and a fixed 19456 bytes.
        Bytes file = noise(height == 1 ? 19456 : 12544 + 2 * size_t(6144 / height), uint32_t(10 + height));
        file[0] = 'M', file[1] = 'G', file[2] = 'H', file[3] = 1, file[4] = uint8_t(height);
        const auto attributeOf = [&](int screen, int x, int y) -> uint8_t {
            const int column = x / 8;
            // At heights 2, 4 and 8 each screen's attributes are one full-width block, the second
            // directly after the first.
            if (height != 1) return file[12544 + size_t(screen) * size_t(6144 / height) + size_t(y / height) * 32 + size_t(column)];
            // At height 1 only the middle 16 columns have an attribute for each line: 192 * 16 =
            // 3072 bytes a screen, so both screens end at 18688.
            if (column >= 8 && column < 24) return file[12544 + size_t(screen) * 3072 + size_t(y) * 16 + size_t(column - 8)];
            // The eight columns at either side keep one attribute for 8 lines, stored as 16 bytes
            // a row, left side then right: column 24 is byte 8 of its row. 24 rows make 384 bytes
            // a screen, and two screens end at 19456.
            const size_t outer = 18688 + size_t(screen) * 384 + size_t(y / 8) * 16;
            return file[outer + size_t(column < 8 ? column : column - 16)];
        };
        expectDrawn("MultiArtistScreen", file, 256, 192, [&](int x, int y, int phase) {
            const uint32_t first = attributePixel(attributeOf(0, x, y), bitOf(file[256 + screenLine(y) + size_t(x / 8)], x), phase);
            const uint32_t second = attributePixel(attributeOf(1, x, y), bitOf(file[6400 + screenLine(y) + size_t(x / 8)], x), phase);
            // Flash is applied to each screen by its own attribute before the blend. Swapping
            // after it would go wrong wherever only one of the two flashes.
            return mean(first, second);
        });
    }
}

// ---- attributes only ---------------------------------------------------------------------------

TEST(FamilyKinds, AttributesAloneAreACheckerboardOfInkAndPaper) {
    const Bytes file = noise(768, 20);
    expectDrawn("AttributeScreen", file, 256, 192, [&](int x, int y, int phase) {
        // The top left pixel of each cell is paper, since x + y is even there; ink takes the odd
        // places.
        return attributePixel(file[size_t(y / 8) * 32 + size_t(x / 8)], (x + y) % 2 == 1, phase);
    });
}

TEST(FamilyKinds, TheAttributeGigascreenSharesItsTextureBetweenTwoScreens) {
    // 84 bytes ahead of an 8-byte texture, then two sets of 768 attributes at 92 and 860: 92 + 2 *
    // 768 = 1628.
    const Bytes file = noise(1628, 21);
    expectDrawn("AttributeGigaScreen", file, 256, 192, [&](int x, int y, int phase) {
        // One texture serves each cell of both screens, so the two differ only in their
        // attributes. The ink bit is therefore found once and used twice.
        const bool ink = bitOf(file[84 + size_t(y % 8)], x);
        const size_t cell = size_t(y / 8) * 32 + size_t(x / 8);
        return mean(attributePixel(file[92 + cell], ink, phase), attributePixel(file[860 + cell], ink, phase));
    });
}

// ---- tricolour, Stellar ------------------------------------------------------------------------

TEST(FamilyKinds, TheDotThreeTricolourHasItsPlanesBlueRedGreen) {
    const Bytes file = noise(18432, 22);
    expectDrawn("TricolorBrgScreen", file, 256, 192, [&](int x, int y, int) {
        const size_t at = screenLine(y) + size_t(x / 8);
        // Planes light their channel at full FF, not at the C0 of an ordinary attribute colour.
        // With no attributes there is nothing to flash, so the reading leaves the phase unused.
        return (bitOf(file[6144 + at], x) ? 0xFF0000u : 0) | (bitOf(file[12288 + at], x) ? 0x00FF00u : 0) |
               (bitOf(file[at], x) ? 0x0000FFu : 0);
    });
}

TEST(FamilyKinds, StellarBlocksArePaperLeftInkRightFromQuadsOfBytes) {
    const Bytes file = noise(3072, 23);
    expectDrawn("StellarScreen", file, 256, 192, [&](int x, int y, int phase) {
        // Four bytes cover 16 x 4 pixels: two side-by-side attributes of the first screen, then
        // the same two of the second. Pixel (21, 5) is in row 1, quad 1, left half: 64 + 4 + 0 =
        // 68, blended with byte 70.
        const size_t quad = size_t(y / 4) * 64 + size_t(x / 16) * 4 + size_t(x / 8 % 2);
        const bool ink = x % 8 >= 4;
        return mean(attributePixel(file[quad], ink, phase), attributePixel(file[quad + 2], ink, phase));
    });
}

// ---- character cells at their own sizes --------------------------------------------------------

TEST(FamilyKinds, ChrDollarCellsComeInReadingOrderAtTheHeadersSize) {
    // The cell size decides what a cell holds: 8 bytes are a bitmap alone, 9 add an attribute, and
    // 18 are two such 9-byte cells to be blended.
    for (const int cellBytes : {8, 9, 18}) {
        const int columns = 5, rows = 3;
        Bytes file = noise(7 + size_t(columns * rows * cellBytes), uint32_t(30 + cellBytes));
        // The header is laid over the noise, which was made long enough for it: 7 bytes, then
        // columns * rows cells.
        file[0] = 'c', file[1] = 'h', file[2] = 'r', file[3] = '$';
        file[4] = columns, file[5] = rows, file[6] = uint8_t(cellBytes);
        expectDrawn("ChrDollarScreen", file, 40, 24, [&](int x, int y, int phase) {
            const size_t cell = 7 + size_t((y / 8) * columns + x / 8) * size_t(cellBytes);
            const bool ink = bitOf(file[cell + size_t(y % 8)], x);
            // Without attributes, set bits are plain white C0C0C0 on black, and flash has no
            // effect.
            if (cellBytes == 8) return ink ? 0xC0C0C0u : 0u;
            const uint32_t first = attributePixel(file[cell + 8], ink, phase);
            if (cellBytes == 9) return first;
            return mean(first, attributePixel(file[cell + 17], bitOf(file[cell + 9 + size_t(y % 8)], x), phase));
        });
    }
}

TEST(FamilyKinds, SevPicturesAreCutAtTheirWidthAndHeightInPixels) {
    // 21 pixels need 3 columns and 13 need 2 rows, so the file stores 6 whole cells of 9 bytes
    // after its 14-byte header, 68 bytes in all. Width and height are 16-bit, low byte first.
    const int width = 21, height = 13, columns = 3;
    Bytes file = noise(14 + 9 * 3 * 2, 40);
    const uint8_t header[] = {'S', 'e', 'v', 0, 0, 0, 1, 0, 0, 0, width, 0, height, 0};
    std::copy(std::begin(header), std::end(header), file.begin());
    expectDrawn("SevScreen", file, width, height, [&](int x, int y, int phase) {
        // The step from one row of cells to the next uses the columns rounded up, not the width /
        // 8 = 2 that would shift the second row. Pixel (20, 12) is in cell 3 + 2 = 5, at 14 + 45 =
        // 59.
        const size_t cell = 14 + size_t((y / 8) * columns + x / 8) * 9;
        return attributePixel(file[cell + 8], bitOf(file[cell + size_t(y % 8)], x), phase);
    });
}

TEST(FamilyKinds, ABigFontSetIsASheetOfPlacesWithCheckerboardsWhereNothingIs) {
    Bytes file(600, 0);
    const uint8_t header[] = {'C', 'H', 'X', 0, 0};
    std::copy(std::begin(header), std::end(header), file.begin());
    // Character 'A' (65): coloured, 2 x 1 cells at 517; character 1: transparent, 1 x 2 at 540.
    const Bytes a = noise(3 + 2 * 9, 41), one = noise(3 + 2 * 8, 42);
    std::copy(a.begin(), a.end(), file.begin() + 517);
    // A character starts with its type, width and height in cells. These go in after the noise is
    // copied, which would otherwise overwrite them.
    file[517] = 0, file[518] = 2, file[519] = 1;
    std::copy(one.begin(), one.end(), file.begin() + 540);
    file[540] = 1, file[541] = 1, file[542] = 2;
    // The table at byte 5 has two bytes for each of 256 codes, low byte first, and ends at 517,
    // where the first character can begin. 517 is 0x0205, so bytes 135 and 136 become 5 and 2.
    file[5 + 2 * 65] = 517 & 0xFF, file[6 + 2 * 65] = 517 >> 8;
    file[5 + 2 * 1] = 540 & 0xFF, file[6 + 2 * 1] = 540 >> 8;
    const uint32_t white = 0xC0C0C0;
    // Places are 2 cells wide and 2 high: the sheet is 256 x 256.
    expectDrawn("BigFontSheet", file, 256, 256, [&](int x, int y, int) {
        // The sheet has 16 places a row in code order, each 16 pixels square. Code 65 is at row 4,
        // column 1, so its top left pixel is (16, 64).
        const int code = (y / 16) * 16 + x / 16, column = x % 16 / 8, row = y % 16 / 8;
        if (code == 65 && row == 0) {
            const size_t cell = 520 + size_t(column) * 9;
            // Phase 0 is passed whatever the phase of the picture: the sheet is expected not to
            // flash even where a character's attribute has bit 7 set.
            return attributePixel(file[cell + 8], bitOf(file[cell + size_t(y % 8)], x), 0);
        }
        // A transparent character has 8 bytes a cell and no attribute: set bits are black on
        // white. It is one cell wide, so the right half of its place falls through to the
        // checkerboard.
        if (code == 1 && column == 0) return bitOf(file[543 + size_t(row) * 8 + size_t(y % 8)], x) ? 0u : white;
        return (x + y) % 2 == 0 ? 0u : white;
    });
}

TEST(FamilyKinds, SsciiCellsRunDownTheColumnsFromItsOwnFont) {
    Bytes file = noise(2452, 43);
    const char* signature = "ZX_SSCII";
    std::copy(signature, signature + 8, file.begin());
    // Bytes 8 to 11 hold 2452, the file's own length, low byte first: 0x0994.
    file[8] = 0x94, file[9] = 0x09, file[10] = 0, file[11] = 0;
    // The font runs from 12 to 908, which is 112 characters of 8 bytes. Keeping the codes below
    // 128 gives a mix of characters that exist and a few, 112 to 127, that do not.
    for (size_t i = 908; i < 1676; ++i) file[i] = uint8_t(file[i] % 128);  // some past 111
    expectDrawn("SsciiScreen", file, 256, 192, [&](int x, int y, int phase) {
        // Cells are numbered down each column of 24 before moving right, and characters and
        // attributes share that order. Pixel (17, 10) is in cell 2 * 24 + 1 = 49.
        const size_t cell = size_t(x / 8) * 24 + size_t(y / 8);
        const int character = file[908 + cell];
        // A code past the font draws as blank paper. The test comes first so that its bitmap is
        // never looked up, as it would lie among the character codes.
        const bool ink = character < 112 && bitOf(file[12 + size_t(character) * 8 + size_t(y % 8)], x);
        return attributePixel(file[1676 + cell], ink, phase);
    });
}

// ---- border screens ----------------------------------------------------------------------------

bool inPicture(int x, int y) { return x >= 64 && x < 320 && y >= 64 && y < 256; }

// The colour of border pixel (x, y) of a 4224-byte span border at `border`: 24 bytes a row
// outside the picture's rows, 8 beside it.
uint32_t spanBorderPixel(const Bytes& file, size_t border, int x, int y) {
    size_t at = border;
    // Rows differ in length, so the offset is added up row by row: 112 rows of 24 bytes and 192
    // rows of 8 make the 4224.
    for (int row = 0; row < y; ++row) at += row >= 64 && row < 256 ? 8 : 24;
    // Beside the picture, the four bytes of the left edge are followed at once by four for the
    // right. x = 320 therefore gives (320 - 256) / 16 = 4, not 20.
    const int span = y >= 64 && y < 256 && x >= 320 ? (x - 256) / 16 : x / 16;
    const uint8_t spans = file[at + size_t(span)];
    // Each byte colours 16 pixels: bits 0-2 the left eight, bits 3-5 the right eight.
    return colour(x % 16 < 8 ? spans & 7 : spans >> 3 & 7, false);
}

TEST(FamilyKinds, BorderScreensCarryTheirBorderInSpansOfEightPixels) {
    const Bytes bsc = noise(11136, 50);
    expectDrawn("BorderScreen", bsc, 384, 304, [&](int x, int y, int phase) {
        if (!inPicture(x, y)) return spanBorderPixel(bsc, 6912, x, y);
        const int px = x - 64, py = y - 64;
        return attributePixel(bsc[6144 + size_t(py / 8) * 32 + size_t(px / 8)], bitOf(bsc[screenLine(py) + size_t(px / 8)], px), phase);
    });
    const Bytes bmc4 = noise(11904, 51);
    expectDrawn("BorderMulticolorScreen", bmc4, 384, 304, [&](int x, int y, int phase) {
        if (!inPicture(x, y)) return spanBorderPixel(bmc4, 7680, x, y);
        const int px = x - 64, py = y - 64;
        // The attributes for 8 x 4 strips are two whole 768-byte sets, the first for the upper
        // four lines of each cell and the second for the lower four, not alternating rows.
        const size_t half = py % 8 < 4 ? 6144 : 6912;
        return attributePixel(bmc4[half + size_t(py / 8) * 32 + size_t(px / 8)], bitOf(bmc4[screenLine(py) + size_t(px / 8)], px), phase);
    });
}

// A BSP border: runs of pairs of pixels, restarted at each row and after the picture.
std::vector<uint32_t> bspBorder(const Bytes& file, size_t at) {
    std::vector<uint32_t> border(384 * 304, 0xDEAD);
    // Past the end of the file the runs read as 0, which means black to the end of the stretch, so
    // the loop always finishes.
    const auto next = [&] { return at < file.size() ? file[at++] : uint8_t{0}; };
    for (int y = 0; y < 304; ++y) {
        int x = 0;
        while (x < 384) {
            if (inPicture(x, y)) {
                x = 320;
                continue;
            }
            const uint8_t run = next();
            const int n = run >> 3;
            // The upper five bits choose the length: 0 fills the stretch, 1 takes the number of
            // pairs from the next byte, 2 is 12 pairs and 3 upwards is n + 13 pairs. Byte 0x1D has
            // n = 3 and colour 5, so it draws 32 pixels.
            int pixels = n == 0 ? 384 : 2 * (n == 1 ? next() : n == 2 ? 12 : n + 13);
            // A stored count of 0 also means the rest of the stretch.
            if (n == 1 && pixels == 0) pixels = 384;
            // A run stops at the end of the row or at the picture's left edge, and what is left of
            // it is dropped. The next stretch begins with a new byte.
            for (; pixels > 0 && x < 384 && !inPicture(x, y); --pixels, ++x) border[size_t(y) * 384 + size_t(x)] = colour(run & 7, false);
        }
    }
    return border;
}

TEST(FamilyKinds, BspBordersAreRunsAndTwoScreensBlend) {
    // One screen with a border of short runs of every count form, and a second frame of two.
    Bytes one = noise(70 + 6912, 52);
    // Bit 6 of byte 3 says a border is stored. With a single screen the header is 70 bytes, so the
    // runs start at 70 + 6912 = 6982.
    one[0] = 'b', one[1] = 's', one[2] = 'p', one[3] = 0x40;
    const Bytes runs = noise(4000, 53);
    one.insert(one.end(), runs.begin(), runs.end());
    const std::vector<uint32_t> border = bspBorder(one, 6982);
    const auto screenPixel = [](const Bytes& f, size_t screen, int x, int y, int phase) {
        const int px = x - 64, py = y - 64;
        return attributePixel(f[screen + 6144 + size_t(py / 8) * 32 + size_t(px / 8)], bitOf(f[screen + screenLine(py) + size_t(px / 8)], px), phase);
    };
    expectDrawn("BspScreen", one, 384, 304, [&](int x, int y, int phase) {
        return inPicture(x, y) ? screenPixel(one, 70, x, y, phase) : border[size_t(y) * 384 + size_t(x)];
    });
    Bytes two = noise(13896, 54);
    // Bit 7 adds the second screen. With both bits set the header grows to 72 bytes, which puts
    // the screens at 72 and 6984 and the first border at 13896.
    two[0] = 'b', two[1] = 's', two[2] = 'p', two[3] = 0xC0;
    const Bytes firstRuns = noise(3000, 55), secondRuns = noise(3000, 56);
    two.insert(two.end(), firstRuns.begin(), firstRuns.end());
    const size_t second = two.size();
    two.insert(two.end(), secondRuns.begin(), secondRuns.end());
    // Bytes 70 and 71 say where the second border starts, low byte first, since runs have no fixed
    // length. Here it is 13896 + 3000 = 16896, or 0x4200.
    two[70] = uint8_t(second), two[71] = uint8_t(second >> 8);
    const std::vector<uint32_t> first = bspBorder(two, 13896), last = bspBorder(two, second);
    expectDrawn("BspScreen", two, 384, 304, [&](int x, int y, int phase) {
        if (inPicture(x, y)) return mean(screenPixel(two, 72, x, y, phase), screenPixel(two, 6984, x, y, phase));
        return mean(first[size_t(y) * 384 + size_t(x)], last[size_t(y) * 384 + size_t(x)]);
    });
    // No border stored: the colours of byte 5, one for each screen.
    Bytes plain = noise(70 + 2 * 6912, 57);
    plain[0] = 'b', plain[1] = 's', plain[2] = 'p', plain[3] = 0x80, plain[5] = 2 | 5 << 3;
    expectDrawn("BspScreen", plain, 384, 304, [&](int x, int y, int phase) {
        if (inPicture(x, y)) return mean(screenPixel(plain, 70, x, y, phase), screenPixel(plain, 6982, x, y, phase));
        // Byte 5 holds the first screen's border in bits 0-2 and the second's in bits 3-5. Red
        // C00000 and cyan 00C0C0 blend to 606060.
        return mean(colour(2, false), colour(5, false));
    });
}

// ---- what every new kind shares ----------------------------------------------------------------

// Random files under each kind's header (its sizes kept small).
struct FamilyCase {
    const char* kind;
    Bytes header;
    // Whether toggling flash must alter the picture. It is a demand both ways: a kind marked false
    // fails if its pixels change.
    bool hasFlash;
};

const FamilyCase kFamily[] = {
    {"Multicolor8x1Screen", {}, true},
    {"Multicolor8x2Screen", {}, true},
    {"Multicolor8x4Screen", {}, true},
    {"MultiArtistScreen", {'M', 'G', 'H', 1, 2}, true},
    {"AttributeScreen", {}, true},
    {"AttributeGigaScreen", {}, true},
    {"TricolorBrgScreen", {}, false},
    {"StellarScreen", {}, true},
    {"ChrDollarScreen", {'c', 'h', 'r', '$', 9, 7, 18}, true},
    {"BigFontSheet", {'C', 'H', 'X', 0, 0}, false},
    {"SsciiScreen", {}, true},
    {"SevScreen", {'S', 'e', 'v', 0, 0, 0, 1, 0, 0, 0, 75, 0, 33, 0}, true},
    {"BorderScreen", {}, true},
    {"BorderMulticolorScreen", {}, true},
    {"BspScreen", {'b', 's', 'p', 0xC0, 0, 0}, true},
};

std::vector<uint32_t> allPixels(const ScreenImage& image) {
    const size_t count = pixelBufferPixels(image.size());
    return std::vector<uint32_t>(image.pixels.get(), image.pixels.get() + count);
}

TEST(FamilyKinds, RedrawsFlashInversionAndModesOfEveryKind) {
    uint32_t seed = 60;
    for (const FamilyCase& k : kFamily) {
        SCOPED_TRACE(k.kind);
        // Each kind gets a buffer-sized file with its own seed, taken in table order, so an entry
        // put in the middle changes the noise of those after it.
        Bytes file = noise(kInputBufferSize, seed++);
        std::copy(k.header.begin(), k.header.end(), file.begin());
        std::unique_ptr<ScreenImage> image = buildAs(k.kind, file);
        ASSERT_TRUE(image);
        const std::vector<uint32_t> first = allPixels(*image);
        const size_t picture = size_t(image->width()) * size_t(image->height());
        for (size_t i = picture; i < first.size(); ++i) ASSERT_EQ(first[i], 0u);  // the slack stays clear
        for (size_t i = 0; i < picture; ++i) ASSERT_EQ(first[i] >> 24, 0u);
        // A redraw writes every pixel, whatever they held.
        std::fill(image->pixels.get(), image->pixels.get() + picture, 0x12345678u);
        image->render();
        EXPECT_EQ(allPixels(*image), first);
        // Modes change nothing.
        image->nextMode();
        EXPECT_EQ(image->mode, 0);
        // Flash changes the picture where there are attributes, and comes back.
        image->toggleFlash();
        // The pixels are compared straight after toggling, with no render() call, so toggleFlash()
        // has to redraw by itself. The inversion below is followed by render() each time.
        EXPECT_EQ(allPixels(*image) != first, k.hasFlash);
        if (k.hasFlash) image->toggleFlash();
        EXPECT_EQ(allPixels(*image), first);
        // -i changes the picture, and twice gives it back.
        image->invert();
        image->render();
        EXPECT_NE(allPixels(*image), first);
        image->invert();
        image->render();
        EXPECT_EQ(allPixels(*image), first);
    }
}

// Headers that ask for more than the input buffer holds, or for nothing: the picture is cut to
// what the buffer holds, or is one cell, and is drawn whole.
TEST(FamilyKinds, HeadersAskingTooMuchOrNothingAreCut) {
    // The sizes follow from how many whole cells fit: 2730 cells of 18 bytes after a 7-byte
    // header, or 5459 of 9 bytes after 14. At 255 columns that leaves 10 rows, 80 pixels high; at
    // 32 columns 170 rows, 1360 pixels. Zero sizes still give one cell, or one pixel for a Sev
    // picture.
    const struct {
        const char* kind;
        Bytes header;
        int width, height;
    } cases[] = {
        {"ChrDollarScreen", {'c', 'h', 'r', '$', 255, 255, 18}, 8 * 255, 8 * (2730 / 255)},
        {"ChrDollarScreen", {'c', 'h', 'r', '$', 0, 0, 77}, 8, 8},
        {"SevScreen", {'S', 'e', 'v', 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 8 * 5459, 8},
        {"SevScreen", {'S', 'e', 'v', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 1, 1},
        {"SevScreen", {'S', 'e', 'v', 0, 0, 0, 1, 0, 0, 0, 0, 1, 0xFF, 0xFF}, 256, 8 * (5459 / 32)},
        {"BigFontSheet", {'C', 'H', 'X', 0, 0}, 128, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Bytes file(kInputBufferSize, 0x5A);
        std::copy(c.header.begin(), c.header.end(), file.begin());
        std::unique_ptr<ScreenImage> image = buildAs(c.kind, file);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->height(), c.height);
    }
    // A big font set whose characters point past the buffer, or are larger than a place: none, or cut.
    Bytes chx(kInputBufferSize, 0);
    chx[0] = 'C', chx[1] = 'H', chx[2] = 'X';
    chx[5] = 0xFF, chx[6] = 0xFF;                                        // code 0 past the buffer
    chx[7] = 0x10, chx[8] = 0x02, chx[0x210] = 0, chx[0x211] = 9, chx[0x212] = 6;  // code 1: 9 x 6 cells
    std::unique_ptr<ScreenImage> sheet = buildAs("BigFontSheet", chx);
    ASSERT_TRUE(sheet);
    // Places grow with the characters only up to 4 x 4 cells, so the 9 x 6 character is cut and
    // the sheet is 512 pixels each way.
    EXPECT_EQ(sheet->width(), 16 * 4 * 8);
    EXPECT_EQ(sheet->height(), 16 * 4 * 8);
}

// ---- recognition -------------------------------------------------------------------------------

TEST(FamilyKinds, NewNamesWinOverClassicLengthsOnlyWhereTheyAreNamed) {
    const struct {
        std::string name;
        size_t length;
        const char* kind;
    } cases[] = {
        {"pic.atr", 768, "AttributeScreen"},      {"pic.ch8", 768, "FontSheet"},
        {"pic.ch4", 2048, "FontSheet"},           {"pic.chx", 2048, "FontSheet"},
        {"pic.stl", 3072, "StellarScreen"},       {"pic", 3072, "ChunkyByteScreen"},
        {"pic.3", 18432, "TricolorBrgScreen"},    {"pic.scr", 18432, "TricolorScreen"},
        {"pic.mlt", 12288, "Multicolor8x1Screen"}, {"pic.scr", 12288, "MulticolorScreen"},
        {"pic.gsc", 13824, "GigaScreen"},         {"pic", 9216, "Multicolor8x2Screen"},
        {"pic", 7680, "Multicolor8x4Screen"},     {"pic", 11136, "BorderScreen"},
        {"pic", 11904, "BorderMulticolorScreen"}, {"pic.scr", 6912, "StandardScreen"},
        {"pic.bsp", 6912, "BspScreen"},           {"pic.sev", 6912, "SevScreen"},
    };
    // The filling of 0x11 matches no signature, so name and length alone decide. Several lengths
    // appear twice with different names to show the name tipping the choice.
    for (const auto& c : cases) EXPECT_EQ(recognisedAs(c.name, Bytes(c.length, 0x11)), c.kind) << c.name << " " << c.length;
    // Known by their first bytes whatever the name.
    Bytes mg(14080, 0);
    mg[0] = 'M', mg[1] = 'G', mg[2] = 'H', mg[3] = 1;
    EXPECT_EQ(recognisedAs("pic.bin", mg), "MultiArtistScreen");
    Bytes chx(2048, 0);
    // The same name and length gave a FontSheet in the table above; the signature takes precedence
    // over both.
    chx[0] = 'C', chx[1] = 'H', chx[2] = 'X';
    EXPECT_EQ(recognisedAs("pic.chx", chx), "BigFontSheet");
    Bytes sscii(2452, 0);
    std::copy_n("ZX_SSCII", 8, sscii.begin());
    EXPECT_EQ(recognisedAs("pic.zxs", sscii), "SsciiScreen");
    // An MGH header of another version is no MultiArtist picture.
    mg[3] = 2;
    EXPECT_EQ(recognisedAs("pic.bin", mg), "none");
}

// ---- --formats and --kind ---------------------------------------------------------------------

std::string runCommand(cli::MemoryFiles& files, std::vector<std::string> words, int& status) {
    words.insert(words.begin(), "zxconv");
    std::ostringstream out;
    status = cli::run(words, files, out);
    return out.str();
}

TEST(FamilyKinds, FormatsPrintsEveryEntryWithWhatItHolds) {
    cli::MemoryFiles files;
    int status = -1;
    std::istringstream lines(runCommand(files, {"--formats"}, status));
    EXPECT_EQ(status, 0);
    size_t index = 0;
    for (std::string line; std::getline(lines, line); ++index) {
        zxconv_reads entry;
        const char *sizes = nullptr, *holds = nullptr;
        ASSERT_EQ(zxconv_reads_entry(index, &entry), ZXCONV_OK) << line;
        ASSERT_EQ(zxconv_reads_about(index, &sizes, &holds), ZXCONV_OK);
        // Each line has five fields parted by tabs, compared with the library's own table so that
        // the command and the interface cannot drift apart.
        EXPECT_EQ(line, std::string(entry.name) + "\t" + entry.what + "\t" + entry.extensions + "\t" + sizes + "\t" + holds);
        EXPECT_NE(std::string(holds), "") << entry.name;
        EXPECT_NE(std::string(sizes), "") << entry.name;
    }
    // The loop stops when the lines run out, so this count is what catches entries missing from
    // the output.
    EXPECT_EQ(index, zxconv_reads_count());
    // Both start as text, so the check below proves that a failed call resets them to empty
    // strings and does not leave them alone.
    const char *sizes = "x", *holds = "x";
    EXPECT_EQ(zxconv_reads_about(index, &sizes, &holds), ZXCONV_INVALID_ARGUMENT);
    EXPECT_EQ(std::string(sizes) + holds, "");
    EXPECT_EQ(zxconv_reads_about(0, nullptr, &holds), ZXCONV_INVALID_ARGUMENT);
}

TEST(FamilyKinds, KindForcesEveryPictureAsThatKindInAnyCase) {
    cli::MemoryFiles files;
    files.files["pic.scr"] = noise(6912, 70);
    int status = -1;
    // Drawn as the .3 picture, not as the screen its length says.
    EXPECT_EQ(runCommand(files, {"--list", "--kind=tricolorbrgscreen", "pic.scr"}, status), "1\tTricolorBrgScreen\t\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(runCommand(files, {"--kind=BorderScreen", "pic.scr", "out.bmp"}, status), "");
    EXPECT_EQ(status, 0);
    // 58 bytes of header, then four bytes a pixel at the forced kind's size, border included,
    // although the file holds only 6912 bytes.
    ASSERT_EQ(files.files["out.bmp"].size(), 58u + 384 * 304 * 4);
    // Case is ignored but the name must be whole: the start of a kind's name is refused with
    // status 2, and no picture is written.
    EXPECT_EQ(runCommand(files, {"--kind=Border", "pic.scr", "out2.bmp"}, status), "Wrong value in --kind=Border\nTry 'zxconv --help'\n");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(files.files.count("out2.bmp"), 0u);
}

}  // namespace
}  // namespace zx
