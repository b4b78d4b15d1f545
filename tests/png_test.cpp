// SPDX-License-Identifier: GPL-2.0-or-later
// PNG output: a named output ending in ".png" gets a PNG file with exactly the pixels of the BMP
// file, a palette PNG at the smallest bit depth for the colours it has (RGB past 256), read back
// through libpng; every other name gets the BMP file; failures are those of BMP output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if ZXCONV_HAVE_PNG && ZXCONV_TEST_LIBPNG
#include <png.h>
#endif

#include "app/load.h"
#include "support/input.h"
#include "containers/hobeta.h"
#include "kinds/registry.h"
#include "app/run.h"
#include "helpers.h"
#include "app/files.h"
#include "samples/testcard.h"
#include "support/art.h"
#include "writers/writers.h"

namespace zx {
namespace {

using test::Bytes;

const Bytes kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool startsWith(const Bytes& file, const Bytes& prefix) {
    return file.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), file.begin());
}
bool isPng(const Bytes& file) { return startsWith(file, kPngSignature); }
bool isBmp(const Bytes& file) { return startsWith(file, {'B', 'M'}); }

// Runs the converter on files held in memory; the words follow the program's name.
int convert(MemoryFiles& files, std::vector<std::string> words, std::string* printed = nullptr) {
    words.insert(words.begin(), "zxconv");
    std::ostringstream out;
    const int status = run(words, files, out);
    if (printed) *printed = out.str();
    return status;
}

using test::noise;

TEST(PngName, EndsInDotPngInAnyCase) {
    const std::pair<const char*, bool> cases[] = {
        {"out.png", true},   {"OUT.PNG", true},     {"x.Png", true},       {".png", true},
        {"dir/a.pNg", true}, {"out.bmp", false},    {"x.png.bmp", false},  {"xpng", false},
        {"x.pngx", false},   {"dir.png/x", false},  {"png", false},        {"", false},
    };
    for (const auto& [name, png] : cases) EXPECT_EQ(formatOfName(name) == Format::png, png) << name;
}

#if ZXCONV_HAVE_PNG && ZXCONV_TEST_LIBPNG

struct DecodedPng {
    bool ok = false;
    uint32_t width = 0, height = 0;
    uint32_t fileFormat = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
};

DecodedPng decodePng(const Bytes& file) {
    DecodedPng decoded;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return decoded;
    decoded.fileFormat = image.format;
    image.format = PNG_FORMAT_RGB;
    Bytes rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return decoded;
    decoded.width = image.width;
    decoded.height = image.height;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        decoded.pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    }
    decoded.ok = true;
    return decoded;
}

uint32_t bigEndian32(const Bytes& b, size_t at) {
    return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 |
           b.at(at + 3);
}

struct Chunk {
    std::string type;
    Bytes data;
};

// The chunks after the signature, each with its CRC checked; empty when the file is cut short,
// a CRC is wrong, or something follows IEND.
std::vector<Chunk> chunksOf(const Bytes& png) {
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const size_t length = bigEndian32(png, at);
        if (at + 12 + length > png.size()) return {};
        Chunk chunk{std::string(png.begin() + long(at + 4), png.begin() + long(at + 8)),
                    Bytes(png.begin() + long(at + 8), png.begin() + long(at + 8 + length))};
        uint32_t crc = 0xFFFFFFFF;
        for (size_t i = at + 4; i < at + 8 + length; ++i) {
            crc ^= png[i];
            for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        if ((crc ^ 0xFFFFFFFF) != bigEndian32(png, at + 8 + length)) return {};
        at += 12 + length;
        chunks.push_back(std::move(chunk));
        if (chunks.back().type == "IEND") return at == png.size() ? chunks : std::vector<Chunk>{};
    }
    return {};
}

// The smallest bit depth that numbers `colours` colours, and the colour type: palette (3) up to
// 256 colours, RGB (2) past them.
struct PngLayout {
    int depth, colourType;
};
PngLayout smallestFor(size_t colours) {
    if (colours > 256) return {8, 2};
    return {colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8, 3};
}

// The PNG holds exactly these pixels (top row first) in the smallest layout: IHDR with the
// smallest bit depth and colour type, PLTE with the colours in order of first appearance, IDAT,
// IEND and nothing else (no pHYs: a program shows the picture at its own density); and libpng
// reads every pixel back.
void expectPixels(const Bytes& png, const std::vector<uint32_t>& pixels, uint32_t width,
                  uint32_t height) {
    ASSERT_TRUE(isPng(png));
    ASSERT_EQ(pixels.size(), size_t{width} * height);
    std::vector<uint32_t> firstSeen;
    std::map<uint32_t, bool> seen;
    for (const uint32_t p : pixels) {
        if (!seen[p]) firstSeen.push_back(p);
        seen[p] = true;
    }
    const PngLayout layout = smallestFor(firstSeen.size());
    const std::vector<Chunk> chunks = chunksOf(png);
    ASSERT_GE(chunks.size(), 3u);  // IHDR, IDAT, IEND at the fewest
    std::string types;
    for (const Chunk& c : chunks) {
        const bool moreData = c.type == "IDAT" && types.ends_with("IDAT");
        if (!moreData) types += c.type;
    }
    EXPECT_EQ(types, layout.colourType == 3 ? "IHDRPLTEIDATIEND" : "IHDRIDATIEND");
    const Bytes& header = chunks[0].data;
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(bigEndian32(header, 0), width);
    EXPECT_EQ(bigEndian32(header, 4), height);
    EXPECT_EQ(header[8], layout.depth) << firstSeen.size() << " colours";
    EXPECT_EQ(header[9], layout.colourType) << firstSeen.size() << " colours";
    EXPECT_EQ(Bytes(header.begin() + 10, header.end()), Bytes({0, 0, 0}));
    if (layout.colourType == 3) {
        Bytes palette;
        for (const uint32_t c : firstSeen) {
            palette.insert(palette.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
        EXPECT_EQ(chunks[1].data, palette);
    }

    const DecodedPng decoded = decodePng(png);
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, height);
    size_t differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (decoded.pixels[i] != pixels[i] && differing++ < 5) {
            ADD_FAILURE() << "pixel " << i % width << "," << i / width << ": want " << std::hex
                          << pixels[i] << " png " << decoded.pixels[i];
        }
    }
    EXPECT_EQ(differing, 0u);
}

// The PNG holds the BMP's picture: same size, and every pixel the same colour.
void expectSamePicture(const Bytes& png, const Bytes& bmp, uint32_t width, uint32_t height,
                       const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(isBmp(bmp));
    ASSERT_EQ(bmp.size(), 58 + size_t{width} * height * 4);
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) pixels.push_back(test::bmpPixel(bmp, int(x), int(y)));
    }
    expectPixels(png, pixels, width, height);
}

// Pictures of every colour count around the bit depths' limits, and widths that leave a last
// byte partly filled at each depth (1 to 9 pixels, and odd widths past a byte), with the colours
// placed so that a swapped pair of pixels in a byte, a wrong bit order, or a row out of place
// shows; written by encodePng directly.
TEST(PngOutput, EveryColourCountTakesTheSmallestDepth) {
    const uint32_t counts[] = {1, 2, 3, 4, 5, 16, 17, 255, 256, 257, 5000};
    // Widths, and a height for the last: a picture larger than four screens is numbered row by
    // row instead of in one pass.
    const uint32_t widths[] = {1, 2, 3, 5, 7, 8, 9, 13, 256, 301, 700};
    for (const uint32_t count : counts) {
        for (const uint32_t width : widths) {
            SCOPED_TRACE(std::to_string(count) + " colours, width " + std::to_string(width));
            // Enough rows that every colour appears.
            const uint32_t height = width == 700 ? 300 : std::max<uint32_t>(3, (count + width - 1) / width + 2);
            std::vector<uint32_t> topDown(size_t{width} * height);
            for (size_t i = 0; i < topDown.size(); ++i) {
                const uint32_t k = uint32_t(i % count);
                topDown[i] = (k * 0x0A0B0Du + (k & 1 ? 0xFF0000u : 0x0000FFu)) & 0xFFFFFFu;
            }
            // Colour numbers on odd rows run the other way, so rows are not copies of each other.
            for (uint32_t y = 1; y < height; y += 2) {
                std::reverse(topDown.begin() + long(y * width), topDown.begin() + long((y + 1) * width));
            }
            std::vector<uint32_t> bottomUp(topDown.size());
            for (uint32_t y = 0; y < height; ++y) {
                std::copy_n(topDown.begin() + long(y * width), width,
                            bottomUp.begin() + long((height - 1 - y) * width));
            }
            Bytes png = {7, 7};
            ASSERT_EQ(encodePng({width, height, bottomUp.data()}, png), Outcome::ok);
            ASSERT_EQ(Bytes(png.begin(), png.begin() + 2), Bytes({7, 7}));  // appended
            png.erase(png.begin(), png.begin() + 2);
            expectPixels(png, topDown, width, height);
        }
    }
}

// The test card and the art set as PNG files are no larger than ImageMagick 6.9.11 writes them
// (`convert x.scr x.png`, measured by bench/png_sizes.sh), and half of them are at least 10 %
// smaller.
TEST(PngOutput, SmallerThanImageMagickOnTheArtSet) {
    const std::pair<const char*, size_t> imageMagick[] = {
        {"testcard", 1090},       {"landscape", 888},       {"ordered-ramps", 670},
        {"adventure-text", 1987}, {"noise", 16283},         {"shaded-balls", 1362},
        {"platform-level", 835},  {"loading-title", 735},   {"wireframe", 1766},
        {"diffused-portrait", 5482}, {"maze", 669},         {"flashing-menu", 1100},
        {"starfield", 1365},
    };
    std::vector<double> ratios;
    for (const auto& [name, theirs] : imageMagick) {
        SCOPED_TRACE(name);
        std::array<uint8_t, 6912> screen = makeTestCard();
        for (const art::Piece& piece : art::kPieces) {
            if (std::string_view(piece.name) == name) screen = piece.make();
        }
        MemoryFiles files;
        files.files["pic.scr"] = Bytes(screen.begin(), screen.end());
        ASSERT_EQ(convert(files, {"pic.scr", "pic.png"}), 0);
        const size_t ours = files.files["pic.png"].size();
        EXPECT_LE(ours, theirs);
        ratios.push_back(double(ours) / double(theirs));
    }
    std::sort(ratios.begin(), ratios.end());
    EXPECT_LE(ratios[ratios.size() / 2], 0.9);
}

// Options applied to a file of every kind, with the size of the picture they give.
struct OptionCase {
    std::vector<std::string> options;
    uint32_t width, height;
};

const OptionCase kOptionCases[] = {
    {{}, 256, 192},
    {{"-f"}, 256, 192},
    {{"-i"}, 256, 192},
    {{"-m1"}, 256, 192},
    {{"-s150"}, 384, 288},
    {{"-sf50"}, 128, 96},
    {{"-m3fi", "-sf33"}, 84, 63},  // odd sizes: rows of 84 pixels, 63 of them
    {{"-s200"}, 512, 384},          // half the rows repeat the row above
    {{"-s400"}, 1024, 768},         // the same, numbered row by row
    {{"-fi", "-sf250"}, 640, 480},  // mostly past 256 colours: RGB
    {{"-sf300"}, 768, 576},         // numbered row by row, few rows repeat
};

// A file for every recognition rule whose kind the converter builds: named with the rule's
// extension, of the rule's length (6912 bytes where it has none), filled with noise so that a
// red/blue swap, a flip or a shifted row shows. Kinds that join the converter join this test.
TEST(PngOutput, EveryKindGivesTheBmpPixels) {
    std::vector<std::string> converted;
    unsigned seed = 1;
    for (const RecognitionRule& rule : recognitionRules()) {
        if (!rule.build) continue;
        const std::string input = "pic" + std::string(rule.extension);
        const Bytes bytes = noise(size_t(rule.length.value_or(6912)), seed++);
        Bytes buffer(kInputBufferSize, 0);
        std::memcpy(buffer.data(), bytes.data(), bytes.size());
        const RecognitionRule* decided = recognise(extensionOf(input), test::inputOf(buffer), bytes.size());
        ASSERT_NE(decided, nullptr) << rule.name;
        ASSERT_EQ(decided->name, rule.name) << input << " " << bytes.size();
        for (const OptionCase& c : kOptionCases) {
            MemoryFiles files;
            files.files[input] = bytes;
            std::vector<std::string> toBmp = c.options, toPng = c.options;
            toBmp.insert(toBmp.end(), {input, "out.bmp"});
            toPng.insert(toPng.end(), {input, "out.png"});
            ASSERT_EQ(convert(files, toBmp), 0);
            ASSERT_EQ(convert(files, toPng), 0);
            std::string what = std::string(rule.name) + " " + std::to_string(bytes.size());
            for (const std::string& o : c.options) what += " " + o;
            expectSamePicture(files.files["out.png"], files.files["out.bmp"], c.width, c.height,
                              what);
        }
        converted.emplace_back(rule.name);
    }
    // At least the standard screen and the bitmap without attributes.
    EXPECT_GE(converted.size(), 2u);
}

// A screen whose top pixel row is bright red and bottom pixel row bright blue, all else black:
// the PNG's first row is the picture's top row, and red is in the red channel.
TEST(PngOutput, TopRowComesFirstAndRedIsRed) {
    Bytes screen(6912, 0);
    for (size_t i = 0; i < 32; ++i) screen[i] = 0xFF;                // image row 0
    for (size_t i = 6144 - 32; i < 6144; ++i) screen[i] = 0xFF;      // image row 191
    for (size_t i = 0; i < 32; ++i) screen[6144 + i] = 0x42;         // bright red ink, top
    for (size_t i = 0; i < 32; ++i) screen[6144 + 736 + i] = 0x41;   // bright blue ink, bottom
    MemoryFiles files;
    files.files["pic.scr"] = screen;
    ASSERT_EQ(convert(files, {"pic.scr", "pic.png"}), 0);
    const DecodedPng decoded = decodePng(files.files["pic.png"]);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.pixels[0], 0xFF0000u);
    EXPECT_EQ(decoded.pixels[size_t{191} * 256 + 255], 0x0000FFu);
    EXPECT_EQ(decoded.pixels[size_t{1} * 256], 0u);
}

#else

// Without libpng a ".png" name gets the BMP file, as every other name does.
TEST(PngOutput, WithoutLibpngAPngNameGetsTheBmp) {
    MemoryFiles files;
    files.files["pic.scr"] = noise(6912, 7);
    ASSERT_EQ(convert(files, {"pic.scr", "out.bmp"}), 0);
    ASSERT_EQ(convert(files, {"pic.scr", "out.png"}), 0);
    EXPECT_EQ(files.files["out.png"], files.files["out.bmp"]);
}

#endif

// Which file format each output name gets; derived names always end in "bmp".
TEST(PngOutput, FormatFollowsTheNamedOutput) {
    struct Case {
        std::vector<std::string> words;
        const char* output;
        bool png;
    };
    const Case cases[] = {
        {{"shot.png", "OUT.PNG"}, "OUT.PNG", ZXCONV_HAVE_PNG != 0},
        {{"shot.png", "out.Png"}, "out.Png", ZXCONV_HAVE_PNG != 0},
        {{"shot.png", "out.png.bmp"}, "out.png.bmp", false},
        {{"shot.png", "outpng"}, "outpng", false},
        {{"shot.png", "out.pngs"}, "out.pngs", false},
        {{"shot.png"}, "shot.bmp", false},
        {{"-s50", "shot.png"}, "shot.bmp", false},
    };
    for (const Case& c : cases) {
        MemoryFiles files;
        files.files["shot.png"] = noise(6912, 3);
        ASSERT_EQ(convert(files, c.words), 0) << c.output;
        ASSERT_EQ(files.files.count(c.output), 1u) << c.output;
        const Bytes& written = files.files[c.output];
        EXPECT_EQ(isPng(written), c.png) << c.output;
        EXPECT_EQ(isBmp(written), !c.png) << c.output;
    }
}

// A ".png" output that cannot be written fails exactly as a ".bmp" one does: the message, status
// 1, and the existing file left as it was.
TEST(PngOutput, UnwritableOutputFailsLikeBmp) {
    for (const std::string name : {"locked.png", "LOCKED.PNG", "locked.bmp"}) {
        MemoryFiles files;
        files.files["pic.scr"] = noise(6912, 5);
        files.files[name] = {'o', 'l', 'd'};
        files.unwritable.push_back(name);
        std::string printed;
        EXPECT_EQ(convert(files, {"-s200", "pic.scr", name}, &printed), 1) << name;
        EXPECT_EQ(printed, "Cannot create " + name + "\n");
        EXPECT_EQ(files.files[name], Bytes({'o', 'l', 'd'})) << name;
    }
}

// The same on disk, through the executable: a directory that does not exist.
TEST(PngOutput, UncreatableFileOnDiskFailsLikeBmp) {
    test::TempDir dir;
    test::writeBytes(dir / "pic.scr", noise(6912, 9));
    for (const std::string name : {"missing/out.png", "missing/out.bmp"}) {
        const test::Apart result = test::runApart({"pic.scr", name}, dir.path().string());
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_EQ(result.out, "Cannot create " + name + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    // And a name that can be written gets a whole PNG file, replacing what was there.
    test::writeBytes(dir / "out.PNG", Bytes(300000, 0xAA));
    const test::RunResult result = test::runConverter({"pic.scr", "out.PNG"}, dir.path().string());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    const Bytes written = test::readBytes(dir / "out.PNG");
    EXPECT_EQ(isPng(written), ZXCONV_HAVE_PNG != 0);
    EXPECT_LT(written.size(), 300000u);
}

}  // namespace
}  // namespace zx
