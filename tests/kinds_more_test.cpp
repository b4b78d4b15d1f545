// SPDX-License-Identifier: GPL-2.0-or-later
// The Timex, ULAplus, Profi, ZX Evolution and Spectrum Next kinds, and the palettes a picture is
// drawn in. Each kind is drawn from fixtures made here and compared pixel for pixel with a reading
// of its byte map written out below from the layout alone (rows, thirds, byte columns, nibbles,
// palette entries), not from the kinds' code.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "drawn_file.h"
#include "helpers.h"
#include "zxconv/zxconv.h"

namespace zx {
namespace {

using test::Bytes;
using test::noise;

// The 3-bit channel levels, and the Spectrum's colour number n at C0 (FF with bright).
constexpr uint32_t kLevel3[8] = {0, 36, 73, 109, 146, 182, 219, 255};

uint32_t spectrumColour(unsigned n, bool bright) {
    const uint32_t v = bright ? 0xFF : 0xC0;
    return (n & 2 ? v << 16 : 0) | (n & 4 ? v << 8 : 0) | (n & 1 ? v : 0);
}

// The Spectrum's screen address of pixel row y, as the ULA counts: 010T TLLL RRRC CCCC.
size_t screenRow(int y) {
    const int third = y / 64, line = y % 8, characterRow = (y / 8) % 8;
    return size_t(third) * 2048 + size_t(line) * 256 + size_t(characterRow) * 32;
}

bool bitAt(uint8_t byte, int x) {
    return (byte >> (7 - x % 8)) & 1;
}

uint32_t ulaPlusEntry(uint8_t b) {  // GGGRRRBB
    return kLevel3[(b >> 2) & 7] << 16 | kLevel3[b >> 5] << 8 | uint32_t(b & 3) * 0x55;
}

uint32_t nextEntry(uint8_t rrrgggbb, unsigned blueLow) {
    const unsigned blue = (rrrgggbb & 3) * 2 + (blueLow & 1);
    return kLevel3[rrrgggbb >> 5] << 16 | kLevel3[(rrrgggbb >> 2) & 7] << 8 | kLevel3[blue];
}

uint32_t nextDefault(uint8_t i) {
    return nextEntry(i, (i & 3) ? 1 : 0);
}

Settings preset(std::string_view name) {
    Settings settings;
    settings.palette = name;
    return settings;
}

Settings paletteFile(const Bytes& bytes, std::string_view name, int32_t border = borderNone) {
    Settings settings;
    settings.paletteFile = bytes;
    settings.paletteFileName = name;
    settings.border = border;
    return settings;
}

using test::Drawn;
using test::drawFile;

// Every pixel against the reading; the first few differences are told.
void expectPixels(const Drawn& drawn, uint32_t width, uint32_t height,
                  const std::function<uint32_t(int, int)>& reading) {
    ASSERT_EQ(drawn.outcome, Outcome::ok);
    ASSERT_EQ(drawn.width, width);
    ASSERT_EQ(drawn.height, height);
    int differing = 0;
    for (int y = 0; y < int(height); ++y) {
        for (int x = 0; x < int(width); ++x) {
            if (drawn.at(x, y) != reading(x, y) && differing++ < 4) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << drawn.at(x, y)
                              << " want " << reading(x, y);
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

// Timex hi-colour: bitmap and attributes both in screen address order, one attribute per 8 x 1.
uint32_t timexHiColour(const Bytes& f, int x, int y, const std::array<uint32_t, 64>* ulaPlus) {
    const size_t at = screenRow(y) + size_t(x / 8);
    const uint8_t a = f[6144 + at];
    const bool ink = bitAt(f[at], x);
    if (ulaPlus) return (*ulaPlus)[size_t(a >> 6) * 16 + (ink ? a & 7 : 8 + ((a >> 3) & 7))];
    return spectrumColour(ink ? a & 7 : (a >> 3) & 7, a & 0x40);
}

TEST(TimexKinds, HiColourReadsBothHalvesInScreenOrder) {
    const Bytes f = noise(12288, 41);
    const Drawn drawn = drawFile("pic.shc", f);
    EXPECT_EQ(drawn.kind, "TimexHiColourScreen");
    expectPixels(drawn, 256, 192, [&](int x, int y) { return timexHiColour(f, x, y, nullptr); });
    // A 12288-byte .scr stays the classic multicolor picture.
    EXPECT_EQ(drawFile("pic.scr", f).kind, "MulticolorScreen");
    // Unless the kind is asked for by name.
    Settings timex;
    timex.kind = "timexhicolourscreen";
    EXPECT_EQ(drawFile("pic.scr", f, timex).pixels, drawn.pixels);
    // Flash swaps ink and paper of the strips that have it.
    const Drawn flashed = drawFile("pic.shc", f, {}, {.flash = true});
    expectPixels(flashed, 256, 192, [&](int x, int y) {
        const size_t at = screenRow(y) + size_t(x / 8);
        const uint8_t a = f[6144 + at];
        const bool ink = bitAt(f[at], x) != bool(a & 0x80);
        return spectrumColour(ink ? a & 7 : (a >> 3) & 7, a & 0x40);
    });
}

// Hi-res: byte column c of row y is screen (c & 1)'s byte c / 2 of that row.
uint32_t timexHiRes(const Bytes& f, size_t at, int x, int y) {
    const int column = x / 8;
    const uint8_t byte = f[at + size_t(column & 1) * 6144 + screenRow(y) + size_t(column / 2)];
    const unsigned ink = (f[at + 12288] >> 3) & 7;
    return spectrumColour(bitAt(byte, x) ? ink : 7 - ink, true);
}

TEST(TimexKinds, HiResInterleavesTheTwoScreensByByteColumn) {
    Bytes f = noise(12289, 42);
    f[12288] = 0x0A;  // ink 1 (blue) on yellow
    const Drawn drawn = drawFile("pic.shr", f);
    EXPECT_EQ(drawn.kind, "TimexHiResScreen");
    expectPixels(drawn, 512, 192, [&](int x, int y) { return timexHiRes(f, 0, x, y); });
    // -i inverts both bitmaps, not the colour byte.
    expectPixels(drawFile("pic.shr", f, {}, {.inverse = true}), 512, 192, [&](int x, int y) {
        const uint32_t blue = spectrumColour(1, true), yellow = spectrumColour(6, true);
        return timexHiRes(f, 0, x, y) == blue ? yellow : blue;
    });
    // Two of them blend channel by channel, the mean rounded down.
    Bytes two = noise(24578, 43);
    two[12288] = 0x10;
    two[24577] = 0x38;
    expectPixels(drawFile("pic.hrg", two), 512, 192, [&](int x, int y) {
        const uint32_t a = timexHiRes(two, 0, x, y), b = timexHiRes(two, 12289, x, y);
        uint32_t mean = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            mean |= (((a >> shift & 0xFF) + (b >> shift & 0xFF)) / 2) << shift;
        }
        return mean;
    });
}

TEST(UlaPlusKinds, GroupsOfSixteenEntriesByTheAttributesTopBits) {
    Bytes screen = noise(6976, 44);
    std::array<uint32_t, 64> entries;
    for (size_t i = 0; i < 64; ++i) entries[i] = ulaPlusEntry(screen[6912 + i]);
    const Drawn drawn = drawFile("pic.scr", screen);
    EXPECT_EQ(drawn.kind, "UlaPlusScreen");
    const auto reading = [&](int x, int y) {
        const uint8_t a = screen[6144 + size_t(y / 8) * 32 + size_t(x / 8)];
        const bool ink = bitAt(screen[screenRow(y) + size_t(x / 8)], x);
        return entries[size_t(a >> 6) * 16 + (ink ? a & 7 : 8 + ((a >> 3) & 7))];
    };
    expectPixels(drawn, 256, 192, reading);
    // Flash is a group bit here: the flash phase changes nothing.
    expectPixels(drawFile("pic.scr", screen, {}, {.flash = true}), 256, 192, reading);

    Bytes hiColour = noise(12352, 45);
    for (size_t i = 0; i < 64; ++i) entries[i] = ulaPlusEntry(hiColour[12288 + i]);
    const Drawn timex = drawFile("pic.scr", hiColour);
    EXPECT_EQ(timex.kind, "UlaPlusHiColourScreen");
    expectPixels(timex, 256, 192,
                 [&](int x, int y) { return timexHiColour(hiColour, x, y, &entries); });
}

TEST(ProfiKind, PairsOfBitmapAndAttributeBytesRowByRow) {
    Bytes f = noise(128 + 512 * 240 / 4, 46);
    f[0] = 0x00, f[1] = 0x02, f[2] = 240, f[3] = 0, f[9] = 19;
    std::array<uint32_t, 16> own;
    for (size_t i = 0; i < 16; ++i) own[i] = ulaPlusEntry(f[10 + i]);
    const Drawn drawn = drawFile("pic.grf", f);
    EXPECT_EQ(drawn.kind, "ProfiScreen");
    const auto number = [&](int x, int y) {
        const size_t pair = 128 + (size_t(y) * 64 + size_t(x / 8)) * 2;
        const uint8_t a = f[pair + 1];
        return bitAt(f[pair], x) ? (a & 7) | (a & 0x40 ? 8 : 0)
                                 : ((a >> 3) & 7) | (a & 0x80 ? 8 : 0);
    };
    expectPixels(drawn, 512, 240, [&](int x, int y) { return own[size_t(number(x, y))]; });
    // Without its palette, the colour numbers in the classic colours.
    f[9] = 0;
    expectPixels(drawFile("pic.grf", f), 512, 240, [&](int x, int y) {
        const int n = number(x, y);
        return spectrumColour(unsigned(n & 7), n & 8);
    });
}

// An .sxg of `width` x `height` at 4 or 8 bits with `entries` palette words after a gap.
Bytes sxg(uint16_t width, uint16_t height, int bits, const std::vector<uint16_t>& entries,
          unsigned seed) {
    Bytes f = {0x7F, 'S', 'X', 'G', 1, 0, 0, uint8_t(bits == 4 ? 1 : 2)};
    const size_t paletteAt = 20, pixelsAt = paletteAt + 2 * entries.size();
    for (uint16_t word : {width, height, uint16_t(paletteAt - 14), uint16_t(pixelsAt - 16)}) {
        f.push_back(uint8_t(word)), f.push_back(uint8_t(word >> 8));
    }
    f.resize(paletteAt, 0xEE);
    for (uint16_t word : entries) f.push_back(uint8_t(word)), f.push_back(uint8_t(word >> 8));
    const Bytes pixels = noise(size_t(width) * height * size_t(bits) / 8, seed);
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

TEST(EvolutionKind, NibblesHighFirstAndBothPaletteForms) {
    // Entry 1: 25 levels (24, 12, 0); entry 2: 5 bits each with bit 15 (31, 1, 16).
    std::vector<uint16_t> entries(16, 0);
    entries[1] = 24 << 10 | 12 << 5 | 0;
    entries[2] = 0x8000 | 31 << 10 | 1 << 5 | 16;
    for (size_t i = 3; i < 16; ++i) entries[i] = uint16_t(i << 10 | (24 - i) << 5 | i);
    const auto colour = [&](uint8_t index) -> uint32_t {
        if (index == 1) return 0xFF7F00;
        if (index == 2) return 0xF80880;
        const uint32_t r = entries[index] >> 10 & 31, g = entries[index] >> 5 & 31,
                       b = entries[index] & 31;
        return (r * 255 / 24) << 16 | (g * 255 / 24) << 8 | (b * 255 / 24);
    };
    const Bytes four = sxg(10, 3, 4, entries, 47);
    const Drawn drawn = drawFile("pic.sxg", four);
    EXPECT_EQ(drawn.kind, "EvolutionScreen");
    const size_t at = four.size() - 15;
    expectPixels(drawn, 10, 3, [&](int x, int y) {
        const uint8_t b = four[at + size_t(y) * 5 + size_t(x / 2)];
        return colour(uint8_t(x % 2 == 0 ? b >> 4 : b & 15));
    });
    // By its signature under any name; 8 bits a pixel, entries past the palette black.
    const Bytes eight = sxg(7, 5, 8, entries, 48);
    const Drawn byName = drawFile("picture.bin", eight);
    EXPECT_EQ(byName.kind, "EvolutionScreen");
    expectPixels(byName, 7, 5, [&](int x, int y) {
        const uint8_t index = eight[eight.size() - 35 + size_t(y) * 7 + size_t(x)];
        return index < 16 ? colour(index) : 0u;
    });
}

TEST(NextKinds, NxiPaletteFirstOrTheDefaultOne) {
    const Bytes own = noise(49664, 49);
    const Drawn drawn = drawFile("pic.nxi", own);
    EXPECT_EQ(drawn.kind, "NextImage");
    expectPixels(drawn, 256, 192, [&](int x, int y) {
        const size_t index = own[512 + size_t(y) * 256 + size_t(x)];
        return nextEntry(own[2 * index], own[2 * index + 1]);
    });
    const Bytes plain = noise(49152, 50);
    expectPixels(drawFile("pic.nxi", plain), 256, 192,
                 [&](int x, int y) { return nextDefault(plain[size_t(y) * 256 + size_t(x)]); });
}

TEST(NextKinds, Layer2ModesByLength) {
    // 256 x 192 rows, a 9-bit palette after them.
    const Bytes rows = noise(49152 + 512, 51);
    expectPixels(drawFile("pic.sl2", rows), 256, 192, [&](int x, int y) {
        const size_t index = rows[size_t(y) * 256 + size_t(x)];
        return nextEntry(rows[49152 + 2 * index], rows[49152 + 2 * index + 1]);
    });
    // A +3DOS header first.
    const Bytes headed = noise(49280, 52);
    expectPixels(drawFile("pic.sl2", headed), 256, 192, [&](int x, int y) {
        return nextDefault(headed[128 + size_t(y) * 256 + size_t(x)]);
    });
    // 320 x 256, column by column, an 8-bit palette after.
    const Bytes columns = noise(81920 + 256, 53);
    expectPixels(drawFile("pic.sl2", columns), 320, 256, [&](int x, int y) {
        const uint8_t entry = columns[81920 + columns[size_t(x) * 256 + size_t(y)]];
        return nextDefault(entry);
    });
    // 640 x 256 at 4 bits: byte 256c + y holds (2c, y) high and (2c + 1, y) low.
    const Bytes nibbles = noise(81920 + 32, 54);
    expectPixels(drawFile("pic.sl2", nibbles), 640, 256, [&](int x, int y) {
        const uint8_t b = nibbles[size_t(x / 2) * 256 + size_t(y)];
        const size_t index = x % 2 == 0 ? b >> 4 : b & 15;
        return nextEntry(nibbles[81920 + 2 * index], nibbles[81920 + 2 * index + 1]);
    });
}

TEST(NextKinds, LoResRowsAndItsPalette) {
    const Bytes f = noise(12288 + 256, 55);
    const Drawn drawn = drawFile("pic.slr", f);
    EXPECT_EQ(drawn.kind, "NextLoRes");
    expectPixels(drawn, 128, 96, [&](int x, int y) {
        return nextDefault(f[12288 + f[size_t(y) * 128 + size_t(x)]]);
    });
    // -i complements each index.
    expectPixels(drawFile("pic.slr", f, {}, {.inverse = true}), 128, 96, [&](int x, int y) {
        return nextDefault(f[12288 + (f[size_t(y) * 128 + size_t(x)] ^ 0xFF)]);
    });
}

// A file past the input buffer is read whole through a read callback too.
TEST(NextKinds, ALongFileIsReadWholeThroughTheReader) {
    const Bytes f = noise(81920, 56);
    struct Source {
        const Bytes& bytes;
    } source{f};
    const zxconv_read_fn read = [](void* context, uint64_t offset, uint8_t* buffer, size_t size,
                                   size_t* got, uint64_t* length) {
        const Bytes& bytes = static_cast<Source*>(context)->bytes;
        *length = bytes.size();
        *got = offset < bytes.size() ? std::min<size_t>(size, bytes.size() - size_t(offset)) : 0;
        std::copy_n(bytes.begin() + std::ptrdiff_t(std::min<uint64_t>(offset, bytes.size())), *got,
                    buffer);
        return 0;
    };
    std::vector<Picture> pictures;
    ASSERT_EQ(openReader("pic.sl2", read, &source, pictures), Outcome::ok);
    Image image;
    ASSERT_EQ(pictures.front().draw({}, image), Outcome::ok);
    ASSERT_EQ(image.width(), 320u);
    // The bottom-right pixel, the file's last byte.
    EXPECT_EQ(image.pixels()[319], nextDefault(f.back()));
}

// The screen with every cell's ink and paper, for the palette tests: cell c has attribute c.
Bytes attributeScreen() {
    Bytes screen(6912, 0);
    for (size_t i = 0; i < 6144; ++i) screen[i] = 0xF0;  // left half ink, right half paper
    for (size_t c = 0; c < 768; ++c) screen[6144 + c] = uint8_t(c);
    return screen;
}

TEST(Palettes, PresetsAndFilesColourEveryAttribute) {
    const Bytes screen = attributeScreen();
    const auto attributeAt = [](int x, int y) { return uint8_t((y / 8) * 32 + x / 8); };
    // d7: the colours at D7, bright at FF.
    const Drawn d7 = drawFile("pic.scr", screen, preset("d7"));
    expectPixels(d7, 256, 192, [&](int x, int y) {
        const uint8_t a = attributeAt(x, y);
        const unsigned n = x % 8 < 4 ? a & 7 : (a >> 3) & 7;
        const uint32_t v = a & 0x40 ? 0xFF : 0xD7;
        return (n & 2 ? v << 16 : 0) | (n & 4 ? v << 8 : 0) | (n & 1 ? v : 0u);
    });
    // A 48-byte file: 16 colours, ink and paper by their numbers.
    Bytes sixteen = noise(48, 57);
    const Drawn file = drawFile("pic.scr", screen, paletteFile(sixteen, "my.pal"));
    expectPixels(file, 256, 192, [&](int x, int y) {
        const uint8_t a = attributeAt(x, y);
        const size_t n = (x % 8 < 4 ? a & 7 : (a >> 3) & 7) + (a & 0x40 ? 8 : 0);
        return uint32_t(sixteen[3 * n]) << 16 | uint32_t(sixteen[3 * n + 1]) << 8 |
               sixteen[3 * n + 2];
    });
    // A Next palette: paper from entries 16 to 31.
    Bytes next = noise(512, 58);
    const Drawn nextDrawn = drawFile("pic.scr", screen, paletteFile(next, "p.nxp"));
    expectPixels(nextDrawn, 256, 192, [&](int x, int y) {
        const uint8_t a = attributeAt(x, y);
        const size_t e =
            x % 8 < 4 ? (a & 7) + (a & 0x40 ? 8 : 0) : 16 + ((a >> 3) & 7) + (a & 0x40 ? 8 : 0);
        return nextEntry(next[2 * e], next[2 * e + 1]);
    });
    // A ULAplus picture's own palette gives way to a chosen one.
    Bytes ulaPlus = screen;
    const Bytes own = noise(64, 59);
    ulaPlus.insert(ulaPlus.end(), own.begin(), own.end());
    EXPECT_EQ(drawFile("pic.scr", ulaPlus, preset("classic")).pixels,
              drawFile("pic.scr", screen).pixels);
    // A Next picture takes a palette file's entries in place of its own.
    const Bytes nxi = noise(49664, 60);
    expectPixels(drawFile("pic.nxi", nxi, paletteFile(next, "p.npl")), 256, 192, [&](int x, int y) {
        const size_t index = nxi[512 + size_t(y) * 256 + size_t(x)];
        return nextEntry(next[2 * index], next[2 * index + 1]);
    });
}

TEST(Palettes, GigascreenBlendsAndTheBorderUseTheChosenColours) {
    Bytes two = attributeScreen();
    Bytes second = attributeScreen();
    for (size_t c = 0; c < 768; ++c) second[6144 + c] = uint8_t(255 - c);
    two.insert(two.end(), second.begin(), second.end());
    const Bytes colours = noise(48, 61);
    const auto entry = [&](size_t n) {
        return uint32_t(colours[3 * n]) << 16 | uint32_t(colours[3 * n + 1]) << 8 |
               colours[3 * n + 2];
    };
    const Settings settings = paletteFile(colours, "x.pal", 5);
    const Drawn drawn = drawFile("pic.img", two, settings);
    const auto number = [](uint8_t a, bool ink) {
        return size_t(ink ? a & 7 : (a >> 3) & 7) + (a & 0x40 ? 8 : 0);
    };
    expectPixels(drawn, 320, 256, [&](int x, int y) {
        if (x < 32 || x >= 288 || y < 32 || y >= 224) return entry(5);
        const int px = x - 32, py = y - 32;
        const size_t cell = size_t(py / 8) * 32 + size_t(px / 8);
        const bool ink = px % 8 < 4;
        const uint32_t a = entry(number(uint8_t(cell), ink)),
                       b = entry(number(uint8_t(255 - cell), ink));
        uint32_t mean = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            mean |= (((a >> shift & 0xFF) + (b >> shift & 0xFF)) / 2) << shift;
        }
        return mean;
    });
}

// A kind drawn in full colours (bit planes: red, green, blue) takes the palette's bright colour
// of each colour number, black its colour 0.
TEST(Palettes, BitPlanesTakeTheBrightColoursOfTheirNumbers) {
    const Bytes planes = noise(18432, 75), colours = noise(48, 76);
    expectPixels(drawFile("pic.rgb", planes, paletteFile(colours, "x.pal")), 256, 192,
                 [&](int x, int y) {
                     const size_t at = screenRow(y) + size_t(x / 8);
                     const unsigned n = (bitAt(planes[at], x) ? 2 : 0) |
                                        (bitAt(planes[6144 + at], x) ? 4 : 0) |
                                        (bitAt(planes[12288 + at], x) ? 1 : 0);
                     const size_t e = n == 0 ? 0 : 8 + n;
                     return uint32_t(colours[3 * e]) << 16 | uint32_t(colours[3 * e + 1]) << 8 |
                            colours[3 * e + 2];
                 });
}

TEST(Palettes, WhatIsNoPaletteIsRefused) {
    const Bytes screen = attributeScreen();
    std::vector<Picture> pictures;
    const Bytes odd(100, 0), next48(48, 0);
    EXPECT_EQ(openFile("pic.scr", screen, paletteFile(odd, "p.pal"), pictures),
              Outcome::invalidArgument);
    // A Next name takes the Next lengths only.
    EXPECT_EQ(openFile("pic.scr", screen, paletteFile(next48, "p.npl"), pictures),
              Outcome::invalidArgument);
    EXPECT_EQ(openFile("pic.scr", screen, preset("sepia"), pictures), Outcome::invalidArgument);
    EXPECT_TRUE(pictures.empty());
    // Every preset is listed by name; the default draws the classic bytes.
    EXPECT_GE(zxconv_palette_count(), 4u);
    EXPECT_EQ(drawFile("pic.scr", screen, preset("classic")).pixels,
              drawFile("pic.scr", screen).pixels);
}

// The command line's --palette=FILE and --border reach every picture: a Next palette file beside
// the picture, and a border of colour 1 in that palette's paper entry 17.
TEST(Palettes, TheCommandLineReadsAPaletteFileOnceAndFramesThePicture) {
    MemoryFiles files;
    const Bytes next = noise(512, 71);
    files.files["pic.scr"] = attributeScreen();
    files.files["my.npl"] = next;
    std::ostringstream out;
    const std::vector<std::string> words = {"zxconv", "--palette=my.npl", "--border=1", "pic.scr",
                                            "pic.bmp"};
    ASSERT_EQ(run(words, files, out), 0) << out.str();
    const Bytes& bmp = files.files["pic.bmp"];
    ASSERT_EQ(bmp.size(), 58u + 320 * 256 * 4);
    EXPECT_EQ(test::bmpPixel(bmp, 0, 0), nextEntry(next[34], next[35]));
    // Cell 0x47 (row 2, column 7): bright white ink, entry 15.
    EXPECT_EQ(test::bmpPixel(bmp, 32 + 7 * 8, 32 + 2 * 8), nextEntry(next[30], next[31]));
}

// A Next picture takes the palette file beside it; one asked for wins; a file beside it that is
// no palette is passed over.
TEST(Palettes, ANextPictureTakesThePaletteBesideIt) {
    MemoryFiles files;
    const Bytes picture = noise(49152, 72), beside = noise(512, 73), asked = noise(256, 74);
    files.files["pic.sl2"] = picture;
    files.files["pic.npl"] = beside;
    files.files["other.nxp"] = asked;
    files.files["odd.sl2"] = picture;
    files.files["odd.npl"] = Bytes(100, 1);
    const auto first = [&](std::vector<std::string> words) {
        words.insert(words.begin(), "zxconv");
        std::ostringstream out;
        EXPECT_EQ(run(words, files, out), 0) << out.str();
        return test::bmpPixel(files.files[words.back()], 0, 0);
    };
    const uint8_t index = picture[0];
    EXPECT_EQ(first({"pic.sl2", "a.bmp"}), nextEntry(beside[2 * index], beside[2 * index + 1]));
    EXPECT_EQ(first({"--palette=other.nxp", "pic.sl2", "b.bmp"}), nextDefault(asked[index]));
    EXPECT_EQ(first({"odd.sl2", "c.bmp"}), nextDefault(index));
}

// Every kind here writes a PNG and a GIF of its own size.
TEST(MoreKinds, WriteEveryFormatAtTheirSize) {
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t width, height;
    };
    Bytes grf = noise(128 + 512 * 240 / 4, 62);
    grf[0] = 0, grf[1] = 2, grf[2] = 240, grf[3] = 0;
    const Case cases[] = {
        {"a.shc", noise(12288, 63), 256, 192},
        {"a.shr", noise(12289, 64), 512, 192},
        {"a.hrg", noise(24578, 65), 512, 192},
        {"a.scr", noise(6976, 66), 256, 192},
        {"a.grf", grf, 512, 240},
        {"a.sxg", sxg(9, 4, 8, {1, 2}, 67), 9, 4},
        {"a.nxi", noise(49664, 68), 256, 192},
        {"a.sl2", noise(81952, 69), 640, 256},
        {"a.slr", noise(12288, 70), 128, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Picture> pictures;
        ASSERT_EQ(openFile(c.name, c.bytes, pictures), Outcome::ok);
        for (Format format : {Format::png, Format::gif, Format::bmp}) {
            Bytes out;
            const zxconv_sink_fn sink = [](void* context, const zxconv_piece* pieces,
                                           size_t count) {
                auto* bytes = static_cast<Bytes*>(context);
                for (size_t i = 0; i < count; ++i) {
                    bytes->insert(bytes->end(), pieces[i].bytes, pieces[i].bytes + pieces[i].size);
                }
                return 0;
            };
            ASSERT_EQ(write(pictures.front(), {.scalePercent = 150}, format, sink, &out),
                      Outcome::ok);
            const uint32_t width = c.width * 3 / 2, height = c.height * 3 / 2;
            if (format == Format::png) {
                EXPECT_EQ(
                    uint32_t(out[16]) << 24 | uint32_t(out[17]) << 16 | out[18] << 8 | out[19],
                    width);
                EXPECT_EQ(
                    uint32_t(out[20]) << 24 | uint32_t(out[21]) << 16 | out[22] << 8 | out[23],
                    height);
            } else if (format == Format::gif) {
                EXPECT_EQ(uint32_t(out[6] | out[7] << 8), width);
                EXPECT_EQ(uint32_t(out[8] | out[9] << 8), height);
            } else {
                EXPECT_EQ(out.size(), 58 + size_t(width) * height * 4);
            }
        }
    }
}

}  // namespace
}  // namespace zx
