// SPDX-License-Identifier: GPL-2.0-or-later
// The executable against damaged, cut, padded, oversized, misnamed and missing input, and
// outputs that cannot be made: one table. Every row runs in a fresh directory and must give its
// message and exit status, leave the input file as it was, and leave nothing behind but the one
// BMP file of a successful run (no output file, no temporary file on failure).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "containers/container.h"
#include "support/container_seeds.h"
#include "support/seeds.h"
#include "helpers.h"

namespace zx {
namespace {

using test::Bytes;

// How the test prepares the input before the run: `file` writes the row's content, `missing`
// writes nothing, `directory` makes a folder under the input's name, and `unreadable` writes the
// content and then takes all permissions away.
enum class In { file, missing, directory, unreadable };
// The output: derived, "out.bmp", "nodir/out.bmp", an existing folder, the input's own name, an
// image format not written ("out.jpg"), an existing picture file ("other.scr").
enum class Out { derived, named, missingDirectory, directory, sameAsInput, formatNotWritten, pictureFile };

// One run of the program and what it must give. Rows are filled by position, so the order of the
// fields is part of the table: a new field belongs at the end with a default, or the existing rows
// shift. A row may stop after `status`; one that needs a later field has to spell out those before
// it.
struct Row {
    // Goes into the trace of each failed check, so it should tell this row apart from the others.
    std::string label;
    std::string name;  // the input as named on the command line
    // Written to the input file before the run and compared with it afterwards; a row whose input
    // is missing leaves it empty.
    Bytes content;
    std::string message;  // everything printed on standard output, "" for a good run
    // In this table 0 is a picture written, 1 an input, ROM or output that was refused, and 2 a
    // wrong option value, which also prints the hint about --help.
    int status;
    // Placed before the input's name on the command line. The test searches this list for the
    // exact text "-sf500" to know that the picture comes out five times as large.
    std::vector<std::string> options = {};
    In in = In::file;
    Out out = Out::derived;
    // Compared exactly, so the empty default demands that nothing is printed there. A good run can
    // have text here too: the damaged tapes give a note and still end with status 0.
    std::string err = {};  // standard error: the system's reason after a plain message
    // Looked at only when the status is 0. Rows with "-sf500" give the size before scaling: 512 x
    // 192 here is checked as 2560 x 960.
    uint32_t width = 256, height = 192;  // the picture's size, unscaled
};


// Finds a seed by stem and extension together, since a stem alone is not unique: "card" exists as
// .scr and as .$c. Each call builds the whole seed list again and returns a copy of one content,
// so callers keep the result instead of asking twice.
Bytes seedFile(const std::string& stem, const std::string& extension) {
    for (const seeds::Seed& s : seeds::kindSeeds()) {
        if (s.stem == stem && s.extension == extension) return s.content;
    }
    // A misspelt name marks the test as failed but lets it go on with empty content. A fatal
    // assertion cannot be used here, because those work only in functions that return void.
    ADD_FAILURE() << "no seed " << stem << extension;
    return {};
}

// Shortens a copy and leaves the caller's bytes alone.
Bytes cut(Bytes b, size_t length) {
    // The minimum keeps resize from growing the data: a seed shorter than `length` comes back
    // unchanged instead of being filled up with zeros.
    b.resize(std::min(b.size(), length));
    return b;
}

// Makes a file one byte too long: a 6912-byte screen becomes 6913 bytes, which is no longer a
// length that .scr is recognised by.
Bytes padded(Bytes b) {
    b.push_back(0xA5);
    return b;
}

// The seed is computed from the length, so a given length has the same bytes on every run while
// different lengths start from different seeds: garbage(5000) uses seed 35003.
Bytes garbage(size_t length) {
    return seeds::pattern(length, uint32_t(length) * 7 + 3);
}

// Plants a signature in a copy. Placing four bytes at 3 in 5000 bytes of garbage replaces bytes 3
// to 6 and keeps the length at 5000.
Bytes withAt(Bytes b, size_t at, const Bytes& bytes) {
    // Grows the data first when the planted bytes would run past its end; without this the copy
    // below would write outside the vector. Any gap that opens is zero.
    if (b.size() < at + bytes.size()) b.resize(at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), b.begin() + std::ptrdiff_t(at));
    return b;
}

// A Hobeta file of garbage whose header names an extension and a data length.
Bytes hobeta(const std::string& extension, uint16_t length, size_t size) {
    // `size` is the whole file with its 17-byte header, and `length` is only what the header
    // claims, so the two can disagree on purpose: 6913 with 6930 match, while 6912 with 117
    // promises more than the file holds. The writes below reach byte 12, so `size` must be at
    // least 13.
    Bytes b = garbage(size);
    // An extension shorter than three characters is filled with zeros: "mc" gives 'm', 'c', 0.
    for (size_t i = 0; i < 3; ++i) b[8 + i] = i < extension.size() ? uint8_t(extension[i]) : 0;
    // Low byte first: 12289 is 0x3001 and is stored as 01 30.
    b[11] = uint8_t(length);
    b[12] = uint8_t(length >> 8);
    return b;
}

// Builds the whole table. Contents come from the seeds through cut, padded, withAt, hobeta and
// garbage. The rows that hold for every build come first in one list; tapes, endless loads and
// bombs are appended after it, some of them only when the library they need was built in.
std::vector<Row> rows() {
    // The 6912-byte screen is the base of many rows: cut to 6144 bytes it is still a picture, a
    // bitmap alone, while 6911 and 6913 bytes match no kind. It is also the valid input of the
    // rows in which only an option or the output is wrong.
    const Bytes card = seedFile("card", ".scr");
    const Bytes bitmap = seedFile("bitmap", ".scr");
    // Two screens, 13824 bytes, so a cut to 6912 leaves exactly the first screen, which is a
    // picture in its own right.
    const Bytes giga = seedFile("giga", ".scr");
    // Three bitmaps of 6144 bytes, 18432 in all. A cut to two of them gives 12288 bytes, the
    // length of another kind, and so the row expects success.
    const Bytes tricolor = seedFile("tricolor", ".scr");
    const Bytes font = seedFile("font", ".chr");
    const Bytes font96 = seedFile("font96", ".chr");
    const Bytes chunky = seedFile("chunky", ".chk");
    const Bytes chunkyBytes = seedFile("chunkybytes", ".chk");
    // Used under two names. As multi.mc the extension decides and 12287 bytes are still drawn; as
    // multi.scr only the length is left to decide and the same bytes are refused.
    const Bytes multi = seedFile("multi", ".mc");
    const Bytes multiGiga = seedFile("multigiga", ".mcx");
    // The length of a packed file depends on the packer, so its rows cut it at half of size() or
    // at fixed places in its header, such as 9 bytes for everything up to the parameter byte.
    const Bytes lcmp = seedFile("packedcard", ".plc");
    const Bytes selfUnpacking = seedFile("selfcard", ".scr");
    const Bytes planes = seedFile("packedplanes", ".888");
    const Bytes sprites = seedFile("cardsprites", ".bit");
    // A set of options that are used together. It contains "-sf500", so a good row with it is
    // checked at five times its size, 1280 x 960 for an ordinary screen.
    const std::vector<std::string> all = {"-m300", "-f", "-i", "-sf500"};
    // The four bytes that mark the self-unpacking form; they count only at offset 3, which is
    // where the row that uses them plants them.
    const Bytes sd9 = {0xD9, 0x11, 0x8E, 0x00};

    // Messages contain the input's name as typed, so renaming a row's file means changing its
    // message too. Rows of another size than 256 x 192 have to fill in options, input, output and
    // an empty error text before they can give width and height.
    std::vector<Row> table = {
        // The file system.
        {"missing file", "missing.scr", {}, "Cannot open missing.scr\n", 1, {}, In::missing,
         Out::derived, "zxconv: missing.scr: No such file or directory\n"},
        {"no read permission",
         "locked.scr",
         card,
         "Cannot open locked.scr\n",
         1,
         {},
         In::unreadable,
         Out::derived,
         "zxconv: locked.scr: Permission denied\n"},
        // The input's failure comes before the output's refusal.
        {"missing file, output an existing picture file", "missing.scr", {}, "Cannot open missing.scr\n", 1,
         {}, In::missing, Out::pictureFile, "zxconv: missing.scr: No such file or directory\n"},
        {"missing file, output a format not written", "missing.scr", {}, "Cannot open missing.scr\n", 1,
         {}, In::missing, Out::formatNotWritten, "zxconv: missing.scr: No such file or directory\n"},
        {"garbage, output an existing picture file", "junk.scr", garbage(5000), "Cannot recognise junk.scr\n",
         1, {}, In::file, Out::pictureFile},
        {"garbage, output a format not written", "junk.scr", garbage(5000), "Cannot recognise junk.scr\n",
         1, {}, In::file, Out::formatNotWritten},
        {"a picture, output a format not written", "card.scr", card,
         "Cannot create out.jpg: zxconv writes BMP, PNG and GIF\n", 1, all, In::file, Out::formatNotWritten},
        {"a picture, output an existing picture file", "card.scr", card,
         "Will not replace other.scr: it is a picture file\n", 1, {}, In::file, Out::pictureFile},
        {"empty, no extension", "empty", {}, "Cannot recognise empty\n", 1},
        {"empty .scr", "empty.scr", {}, "Cannot recognise empty.scr\n", 1},
        {"empty Hobeta", "empty.$c", {}, "Cannot recognise empty.$c\n", 1},
        {"empty .888", "empty.888", {}, "", 0},
        {"empty .plc", "empty.plc", {}, "", 0},
        {"empty .bit", "empty.bit", {}, "", 0},
        {"empty .mc", "empty.mc", {}, "", 0},
        {"empty .mcx", "empty.mcx", {}, "", 0},
        {"output in a missing directory",
         "card.scr",
         card,
         "Cannot create nodir/out.bmp\n",
         1,
         {},
         In::file,
         Out::missingDirectory,
         "zxconv: nodir/out.bmp: No such file or directory\n"},
        {"output is a directory",
         "card.scr",
         card,
         "Cannot create outdir\n",
         1,
         {},
         In::file,
         Out::directory,
         "zxconv: outdir: Is a directory\n"},
        {"input is the output", "card.scr", card, "", 0, {}, In::file, Out::sameAsInput},
        {"bad input is the output",
         "odd.scr",
         padded(card),
         "Cannot recognise odd.scr\n",
         1,
         {},
         In::file,
         Out::sameAsInput},
        {"bad output, every option", "card.scr", card, "Cannot create outdir\n", 1, all, In::file,
         Out::directory, "zxconv: outdir: Is a directory\n"},

        // Each kind cut short; a cut that lands on another kind's length is that kind.
        {"screen - 1", "card.scr", cut(card, 6911), "Cannot recognise card.scr\n", 1},
        {"screen to 6144", "card.scr", cut(card, 6144), "", 0},
        {"screen to half", "card.scr", cut(card, 3456), "Cannot recognise card.scr\n", 1},
        {"screen to 1", "card.scr", cut(card, 1), "Cannot recognise card.scr\n", 1},
        {"bitmap - 1", "bitmap.scr", cut(bitmap, 6143), "Cannot recognise bitmap.scr\n", 1},
        {"gigascreen - 1", "giga.scr", cut(giga, 13823), "Cannot recognise giga.scr\n", 1},
        {"gigascreen to one screen", "giga.scr", cut(giga, 6912), "", 0},
        {"tricolor - 1", "tri.scr", cut(tricolor, 18431), "Cannot recognise tri.scr\n", 1},
        {"tricolor to 12288", "tri.scr", cut(tricolor, 12288), "", 0},
        {"font - 1", "font.chr", cut(font, 2047), "Cannot recognise font.chr\n", 1},
        {"font to 768", "font.chr", cut(font, 768), "", 0},
        {"96 characters - 1", "font96.chr", cut(font96, 767), "Cannot recognise font96.chr\n", 1},
        {"chunky - 1", "chunky.chk", cut(chunky, 1535), "Cannot recognise chunky.chk\n", 1},
        {"chunky bytes - 1", "chunky.chk", cut(chunkyBytes, 3071), "Cannot recognise chunky.chk\n", 1},
        {"chunky bytes to 1536", "chunky.chk", cut(chunkyBytes, 1536), "", 0},
        {"multicolor .mc - 1", "multi.mc", cut(multi, 12287), "", 0, all},
        {"multicolor .mc to 100", "multi.mc", cut(multi, 100), "", 0},
        {"multicolor unnamed - 1", "multi.scr", cut(multi, 12287), "Cannot recognise multi.scr\n", 1},
        {"multicolor .mcx - 1", "multi.mcx", cut(multiGiga, 24575), "", 0, all},
        {"multicolor .mcx to 1", "multi.mcx", cut(multiGiga, 1), "", 0},
        {"multicolor unnamed to 24575", "multi.scr", cut(multiGiga, 24575), "Cannot recognise multi.scr\n", 1},
        {"LCMP to half", "card.plc", cut(lcmp, lcmp.size() / 2), "", 0, all},
        {"LCMP to its parameter byte", "card.plc", cut(lcmp, 9), "", 0},
        {"LCMP to its signature", "card.scr", cut(lcmp, 4), "", 0},
        {"LCMP .plc to 3", "card.PLC", cut(lcmp, 3), "", 0},
        {"self-unpacking to its code block", "self.scr", cut(selfUnpacking, 154), "", 0},
        {"self-unpacking to its signature", "self.scr", cut(selfUnpacking, 7), "", 0},
        {"888 to half", "planes.888", cut(planes, planes.size() / 2), "", 0, all},
        {"888 to 1", "planes.888", cut(planes, 1), "", 0},
        {"BIT to half", "sprites.bit", cut(sprites, sprites.size() / 2), "", 0, all},
        {"BIT to its table", "sprites.bit", cut(sprites, 20), "", 0, {"-m2"}},
        // --kind and --formats: a name that is no kind's, none given, one forced on an odd
        // length; --formats takes no value.
        {"--kind unknown", "card.scr", card, "Wrong value in --kind=Nope\nTry 'zxconv --help'\n", 2, {"--kind=Nope"}},
        {"--kind empty", "card.scr", card, "Wrong value in --kind=\nTry 'zxconv --help'\n", 2, {"--kind="}},
        {"--kind forced on a cut file", "odd.bin", cut(card, 100), "", 0, {"--kind=multicolor8x4screen"}},
        {"--kind of a signed kind, no header", "card.scr", card, "", 0, {"--kind=MultiArtistScreen"}},
        {"--formats with a value", "card.scr", card, "Wrong value in --formats=1\nTry 'zxconv --help'\n", 2, {"--formats=1"}},
        // The new kinds' own names, cut short and padded: a name decides, the missing bytes are zero.
        {"empty .atr", "empty.atr", {}, "", 0},
        {"empty .mlt", "empty.mlt", {}, "", 0},
        {"empty .hlr", "empty.hlr", {}, "", 0},
        {"empty .stl", "empty.stl", {}, "", 0},
        {".3 + 1", "card.3", padded(tricolor), "", 0, all},
        {"MultiArtist header alone", "pic.mg8", Bytes{'M', 'G', 'H', 1, 8}, "", 0, all},
        {"BIT to its signature", "sprites.dat", cut(sprites, 3), "", 0},

        // Each kind padded by one byte.
        {"screen + 1", "card.scr", padded(card), "Cannot recognise card.scr\n", 1},
        {"bitmap + 1", "bitmap.scr", padded(bitmap), "Cannot recognise bitmap.scr\n", 1},
        {"gigascreen + 1", "giga.scr", padded(giga), "Cannot recognise giga.scr\n", 1},
        {"tricolor + 1", "tri.scr", padded(tricolor), "Cannot recognise tri.scr\n", 1},
        {"font + 1", "font.chr", padded(font), "Cannot recognise font.chr\n", 1},
        {"96 characters + 1", "font96.chr", padded(font96), "Cannot recognise font96.chr\n", 1},
        {"chunky + 1", "chunky.chk", padded(chunky), "Cannot recognise chunky.chk\n", 1},
        {"chunky bytes + 1", "chunky.chk", padded(chunkyBytes), "Cannot recognise chunky.chk\n", 1},
        {"multicolor .mc + 1", "multi.mc", padded(multi), "", 0},
        {"multicolor unnamed + 1: Timex hi-res by its length", "multi.scr", padded(multi), "", 0, all,
         In::file, Out::derived, "", 512, 192},
        {"multicolor .mcx + 1", "multi.mcx", padded(multiGiga), "", 0},
        {"LCMP + 1", "card.plc", padded(lcmp), "", 0, {}, In::file, Out::named},
        {"888 + 1", "planes.888", padded(planes), "", 0},
        {"BIT + 1", "sprites.bit", padded(sprites), "", 0},

        // Longer than the 49152-byte input buffer.
        {"49153 bytes", "big.scr", garbage(49153), "Cannot recognise big.scr\n", 1},
        {"49153 bytes .mc", "big.mc", garbage(49153), "", 0},
        {"60000 bytes .888", "big.888", garbage(60000), "", 0, all},
        {"65536 + 6912 bytes", "wrap.scr", garbage(65536 + 6912), "Cannot recognise wrap.scr\n", 1},
        {"a screen and more", "long.scr", seeds::operator+(card, garbage(50000)), "Cannot recognise long.scr\n", 1},

        // Garbage under every extension, every signature and every length that names a kind.
        {"garbage .888", "junk.888", garbage(5000), "", 0, all},
        {"garbage .plc", "junk.plc", garbage(5000), "", 0, all},
        {"garbage .PLC", "JUNK.PLC", garbage(49152), "", 0},
        {"garbage .bit", "junk.bit", garbage(5000), "", 0, all},
        {"garbage .Bit", "junk.Bit", garbage(16384), "", 0, all},
        {"garbage .mc", "junk.mc", garbage(5000), "", 0, all},
        {"garbage .mcx", "junk.mcx", garbage(5000), "", 0, all},
        {"garbage .scr", "junk.scr", garbage(5000), "Cannot recognise junk.scr\n", 1},
        {"garbage, no extension", "junk", garbage(5000), "Cannot recognise junk\n", 1},
        {"garbage after LCMP", "junk.dat", withAt(garbage(5000), 0, {'L', 'C', 'M', 'P'}), "", 0,
         all},
        {"garbage, LCMP parameter past the data", "junk.dat",
         Bytes{'L', 'C', 'M', 'P', 0, 0, 0, 0xF7}, "", 0},
        {"garbage with D9 11 8E 00", "junk.dat", withAt(garbage(5000), 3, sd9), "", 0, all},
        {"garbage after BIT", "junk.dat", withAt(garbage(5000), 0, {'B', 'I', 'T'}), "", 0, all},
        {"garbage BIT, 255 sprites", "junk.dat", withAt(garbage(2000), 0, {'B', 'I', 'T', 0xFF}),
         "", 0, all},
        {"garbage of 768", "junk.scr", garbage(768), "", 0, all},
        {"garbage of 1536", "junk.scr", garbage(1536), "", 0, all},
        {"garbage of 2048", "junk.scr", garbage(2048), "", 0, all},
        {"garbage of 3072", "junk.scr", garbage(3072), "", 0, all},
        {"garbage of 6144", "junk.scr", garbage(6144), "", 0, all},
        {"garbage of 6912", "junk.scr", garbage(6912), "", 0, all},
        {"garbage of 12288", "junk.scr", garbage(12288), "", 0, all},
        {"garbage of 13824", "junk.scr", garbage(13824), "", 0, all},
        {"garbage of 18432", "junk.scr", garbage(18432), "", 0, all},
        {"garbage of 24576", "junk.scr", garbage(24576), "", 0, all},

        // Hobeta headers.
        {"Hobeta length past the buffer, .888", "over.$c", hobeta("888", 0xFFFF, 49152), "", 0,
         all},
        {"Hobeta length past the buffer, by length", "over.$c", hobeta("scr", 0xFFFF, 49152),
         "Cannot recognise over.$c\n", 1},
        {"Hobeta length past the file", "short.$b", hobeta("scr", 6912, 17 + 100), "", 0},
        {"Hobeta shorter than its header", "tiny.$c", garbage(5), "Cannot recognise tiny.$c\n", 1},
        {"Hobeta header only, .mc", "head.$c", hobeta("mc", 12288, 17), "", 0},
        {"Hobeta of garbage, .bit", "junk.$B", hobeta("BIT", 3000, 3017), "", 0, all},
        {"Hobeta of garbage, .plc", "junk.$c", hobeta("plc", 3000, 3017), "", 0, all},
        {"Hobeta in Hobeta", "twice.$c", hobeta("$c", 6912, 6929), "", 0},  // unwrapped once
        {"Hobeta of a 6913-byte length", "odd.$c", hobeta("scr", 6913, 6930), "Cannot recognise odd.$c\n", 1},
        // A 12289-byte length is a Timex hi-res picture where no extension names another kind.
        {"Hobeta of a 12289-byte length", "hires.$c", hobeta("scr", 12289, 12306), "", 0, {}, In::file,
         Out::derived, "", 512, 192},
        {"Hobeta of a 12289-byte length, .mc", "multi.$c", hobeta("mc", 12289, 12306), "", 0},
        {"Hobeta of a 12288-byte length", "multi.$c", hobeta("scr", 12288, 12305), "", 0},

        // The Timex, ULAplus, Profi, ZX Evolution and Next kinds: any length is drawn, bounded.
        {"empty .shr", "empty.shr", {}, "", 0, all, In::file, Out::derived, "", 512, 192},
        {"empty .nxi", "empty.nxi", {}, "", 0, all},
        {"empty .sxg", "empty.sxg", {}, "", 0, all, In::file, Out::derived, "", 1, 1},
        {".sxg of 65535 x 65535, its data missing", "huge.sxg",
         {0x7F, 'S', 'X', 'G', 1, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "", 0,
         {}, In::file, Out::derived, "", 1024, 1024},
        {".grf of 65535 x 65535, its data missing", "huge.grf", Bytes(128, 0xFF), "", 0, {"-i"},
         In::file, Out::derived, "", 1024, 1024},
        {".sl2 of no mode's length", "odd.sl2", garbage(50000), "", 0, all},
        {".sl2 past its longest mode", "long.sl2", garbage(200000), "", 0},
        {".nxi past its palette and pixels", "long.nxi", garbage(60000), "", 0},
        {"ULAplus screen - 1", "ula.scr", garbage(6975), "Cannot recognise ula.scr\n", 1},
        {"ULAplus hi-colour, every option", "ula.scr", garbage(12352), "", 0, all},
        {"--palette: no preset, no file", "card.scr", card,
         "Wrong value in --palette=sepia\nTry 'zxconv --help'\n", 2, {"--palette=sepia"}},
        {"--palette: a missing file", "card.scr", card,
         "Wrong value in --palette=none.pal\nTry 'zxconv --help'\n", 2, {"--palette=none.pal"}},
        {"--palette: the input, no palette", "card.scr", card,
         "Wrong value in --palette=card.scr\nTry 'zxconv --help'\n", 2, {"--palette=card.scr"}},
        {"--border past 7", "card.scr", card, "Wrong value in --border=8\nTry 'zxconv --help'\n", 2,
         {"--border=8"}},
        {"--border not a number", "card.scr", card,
         "Wrong value in --border=-1\nTry 'zxconv --help'\n", 2, {"--border=-1"}},
        {"--border=auto and a preset, every option", "card.scr", card, "", 0,
         {"--border=auto", "--palette=full", "-m300", "-f", "-i", "-sf500"}},
    };
#if ZXCONV_HAVE_LIBSPECTRUM
    {
        // Damaged and cut tapes: the pictures of their whole blocks, a note where a block read
        // whole is wrong; a cut inside a screen converts what it loaded.
        using namespace containerseeds;
        // A name that suits the tape rows; it refers to `card` and copies nothing.
        const Bytes& screen = card;
        // A recording whose data loads at 16384, the start of the Spectrum's screen memory. The
        // header is block 1 and the screen block 2, which is why the damage notes below speak of
        // block 2.
        const Bytes tape = tapCode("s", 16384, screen);
        // 300 bytes loaded at 32768, well outside the screen memory, so this recording alone holds
        // no picture.
        const Bytes code = tapCode("c", 32768, Bytes(300, 0xC9));
        Bytes attributes = screen;
        // Drops the 6144 bitmap bytes and leaves the 768 attribute bytes.
        attributes.erase(attributes.begin(), attributes.begin() + 6144);
        // The same screen as two recordings. The bitmap goes to 16384 and the attributes to 22528,
        // which is 16384 + 6144, so that together they fill the screen memory without a gap.
        Bytes apart = tapCode("b", 16384, cut(screen, 6144));
        append(apart, tapCode("a", 22528, attributes));
        // The place of the cut decides the result. Inside the screen's block the part that was
        // loaded is converted, with a note on standard error; 30 bytes after that block the screen
        // is whole and there is no note; inside the first header not even a tape is recognised.
        const std::vector<Row> tapes = {
            {"tape: a bad checksum", "t.tap", tapHeader("s", 6912, 16384) + tapBlock(0xFF, screen, false),
             "", 0, {}, In::file, Out::derived, "Damaged picture in t.tap: block 2: checksum wrong\n"},
            {"tape: bitmap and attributes apart", "t.tap", apart, "", 0},
            {"tape: cut inside its screen", "t.tap", cut(tape, 4000), "", 0, {}, In::file, Out::derived,
             "Damaged picture in t.tap: block 2: tape cut short at byte 4000\n"},
            {"tape: cut after its screen", "t.tap", cut(tape + code, tape.size() + 30), "", 0},
            {"tape: cut inside its first header", "t.tap", cut(tape, 15), "Cannot recognise t.tap\n", 1},
            {"tape: cut, no screen in its whole blocks", "t.tap", cut(code, 100), "No picture in t.tap\n", 1},
            {"TZX: cut inside its screen", "t.tzx", cut(tzxOf(tape), 5000), "", 0, {}, In::file,
             Out::derived, "Damaged picture in t.tzx: block 2: tape cut short at byte 5000\n"},
            {"TZX: cut inside a header, no screen before it", "t.tzx", cut(tzxOf(code + tape), 350),
             "No picture in t.tzx\n", 1},
        };
        table.insert(table.end(), tapes.begin(), tapes.end());
    }
#endif
    // A tape run on the machine: --rom and --load refused, and loads that never end (the ROM
    // waiting for a block that never comes, a TZX loop of a pilot tone, a TZX jump to itself).
    table.push_back({"--rom of the wrong size", "card.scr", card,
                     "Cannot open card.scr: not a 48K ROM (16384 bytes)\n", 1, {"--rom=card.scr"}});
    // The input is a good screen, so the run fails because of the ROM alone, and both messages
    // must name the ROM file and not the input.
    table.push_back({"--rom missing", "card.scr", card, "Cannot open none.rom\n", 1, {"--rom=none.rom"},
                     In::file, Out::derived, "zxconv: none.rom: No such file or directory\n"});
    // This row and the two before it stand outside the conditions, so a build without the emulator
    // has to refuse these options in the same way.
    table.push_back({"--load of no such value", "card.scr", card,
                     "Wrong value in --load=sometimes\nTry 'zxconv --help'\n", 2, {"--load=sometimes"}});
#if ZXCONV_HAVE_Z80EX
    // The 10-byte TZX header: the text "ZXTape!", the end-of-text byte 0x1A and the version, 1.20.
    const Bytes tzxStart = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    // TZX block 0x12, a pure tone, with its numbers low byte first: pulses of 0x0878 = 2168
    // T-states, 65535 of them.
    const Bytes tone = {0x12, 0x78, 0x08, 0xFF, 0xFF};
    // In loop.tzx, 0x24 and 0x25 enclose the tone and repeat it 65535 times. That is finite, but
    // 65535 x 65535 pulses of 2168 T-states are about 30 days at 3.5 MHz. In jump.tzx, 0x23 jumps
    // by 0 blocks, back to itself, so the tone after it is not reached. The operator is called by
    // its full name because Bytes is a std::vector, and argument lookup does not search zx::seeds.
    const std::pair<std::string, Bytes> endless[] = {
        {"never.tap", test::readBytes(std::string(ZXCONV_SAMPLES) + "/../tests/fixtures/loading/never.tap")},
        {"loop.tzx", seeds::operator+(seeds::operator+(tzxStart, Bytes{0x24, 0xFF, 0xFF}),
                                      seeds::operator+(tone, Bytes{0x25}))},
        {"jump.tzx", seeds::operator+(seeds::operator+(tzxStart, Bytes{0x23, 0, 0}), tone)},
    };
    // --load=always makes the program run the tape on the machine. The expected result is a plain
    // refusal with status 1, so the program must give up by itself.
    for (const auto& [name, tape] : endless) {
        table.push_back({"load never ends: " + name, name, tape,
                         "Cannot open " + name + ": the tape's load does not finish\n", 1,
                         {"--load=always"}});
    }
#endif
    // Bombs, each refused by the bound before it costs more: compressed files of a tape and
    // 64 MiB of zeros (gzip, bzip2, zip), a 1 GiB bzip2 file of under 1 KB, and 64 MiB tapes of
    // tiny blocks (TAP and TZX).
    using namespace containerseeds;
    // Both sizes derive from the program's own limit, so the bombs follow it if it changes. The
    // "64 MiB" in the expected message below is fixed text and would have to be changed by hand.
    std::vector<ContainerSeed> bombs = bombSeeds(kMaxContainerBytes, kMaxContainerBytes / 4);
    // Replaces the content of the last seed and keeps its name, so it relies on the order in which
    // bombSeeds returns its list. It must also stay before the push_back below, after which back()
    // would be the bzip2 file.
    bombs.back().content = tinyBlockTzx(kMaxContainerBytes - 10);
#if ZXCONV_HAVE_LIBSPECTRUM
    // 1 GiB is 16 times the 64 MiB limit.
    bombs.push_back({"huge.z80.bz2", bzip2Of(twoScreenTap(), uint64_t{1} << 30), {}});
#endif
    // The reference is not const, so that the contents, some of them tens of megabytes, can be
    // moved into the table instead of copied.
    for (ContainerSeed& bomb : bombs) {
        // Only the content is moved from; the name stays valid for the message that is built after
        // it.
        table.push_back({"bomb " + bomb.name, bomb.name, std::move(bomb.content),
                         "Cannot open " + bomb.name + ": larger than 64 MiB unpacked\n", 1});
    }
    return table;
}

// Gives names only and does not look into subfolders, so a file left inside "outdir" would not
// show here and is checked for separately. The sorted order of the set is what std::includes and
// std::set_difference need.
std::set<std::string> entriesOf(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// Reads a 32-bit number stored low byte first: 00 05 00 00 is 1280. The caller must make sure that
// at + 4 bytes exist. Each byte is widened before its shift, since a plain byte would become a
// signed int and 0x80 << 24 would not fit in it.
uint32_t le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// For each row: set up the folder, build the command line, list the folder, run, compare the
// output, then compare the folder with the list. The checks do not stop the test, so one bad row
// does not hide the later ones; where a result is too broken to look at further, `continue` goes
// to the next row.
TEST(BadInput, EveryRowGivesItsMessageAndLeavesTheInputAlone) {
    const bool root = geteuid() == 0;
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.label);
        if (row.in == In::unreadable && root) continue;  // root reads every file
        // Created inside the loop, so no row sees the files of an earlier one.
        test::TempDir dir;
        // The full path is for the test's own reads and writes; the program is given the bare
        // row.name, because its messages repeat the name as typed.
        const std::string input = dir / row.name;
        switch (row.in) {
            case In::file:
            case In::unreadable:
                // The content has to be written before the permissions go, as the file could not
                // be opened for writing afterwards.
                test::writeBytes(input, row.content);
                if (row.in == In::unreadable)
                    std::filesystem::permissions(input, std::filesystem::perms::none);
                break;
            case In::directory:
                std::filesystem::create_directory(input);
                break;
            case In::missing:
                break;
        }
        // The order is options, input, then the output if the row names one.
        std::vector<std::string> args = row.options;
        args.push_back(row.name);
        switch (row.out) {
            case Out::derived:
                break;
            case Out::named:
                args.emplace_back("out.bmp");
                break;
            case Out::missingDirectory:
                args.emplace_back("nodir/out.bmp");
                break;
            case Out::directory:
                // Made before the folder is listed, so it does not count as something the run
                // added.
                std::filesystem::create_directory(dir / "outdir");
                args.emplace_back("outdir");
                break;
            case Out::sameAsInput:
                args.push_back(row.name);
                break;
            case Out::formatNotWritten:
                args.emplace_back("out.jpg");
                break;
            case Out::pictureFile:
                // A real 6912-byte screen with known bytes, so that the check after the run can
                // tell whether it was touched.
                test::writeBytes(dir / "other.scr", seeds::pattern(6912, 1));
                args.emplace_back("other.scr");
                break;
        }
        // Taken after all the preparation and directly before the run; a file made later by the
        // test itself would be counted as left behind by the program.
        const std::set<std::string> before = entriesOf(dir.path());

        // The row's folder is passed along because the names in the arguments are relative, those
        // inside options as well: --palette=card.scr means the input in this folder.
        const test::Apart result = test::runApart(args, dir.path().string());

        EXPECT_EQ(result.out, row.message);
        EXPECT_EQ(result.err, row.err);
        EXPECT_EQ(result.status, row.status);
        if (row.in == In::unreadable)
            std::filesystem::permissions(input, std::filesystem::perms::owner_all);
        const std::set<std::string> after = entriesOf(dir.path());
        std::vector<std::string> added;
        // What is in `after` but not in `before`: the output of a good run, or a leftover of a
        // failed one.
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                            std::back_inserter(added));
        // Nothing that was there before may be gone, whether the run succeeded or not.
        EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()));
        if (row.in == In::directory) {
            EXPECT_TRUE(std::filesystem::is_directory(input));
        }
        if (row.out == Out::directory) {
            // Catches a temporary or output file written inside the folder, which the listing by
            // name cannot show.
            EXPECT_TRUE(std::filesystem::is_empty(dir / "outdir"));
        }
        if (row.out == Out::pictureFile) {
            EXPECT_EQ(test::readBytes(dir / "other.scr"), seeds::pattern(6912, 1));
        }
        // Only a successful run may change its input, and only if the input was also named as the
        // output. "bad input is the output" fails, so its file must keep every byte.
        const bool replacesInput = row.out == Out::sameAsInput && row.status == 0;
        if (row.in == In::file && !replacesInput) {
            EXPECT_EQ(test::readBytes(input), row.content);
        }
        // A failed run has no picture to examine, so the row ends here once nothing extra was
        // found.
        if (row.status != 0) {
            EXPECT_TRUE(added.empty()) << "left behind: " << (added.empty() ? "" : added[0]);
            continue;
        }
        // A good run adds exactly its BMP file (or turns the input into it).
        if (added.size() != (replacesInput ? 0u : 1u)) {
            // With no file added there is no added[0] to read, and with several it is unclear
            // which one is the picture, so the row stops.
            ADD_FAILURE() << added.size() << " files added";
            continue;
        }
        // When the input was replaced no name was added, and the picture is found under the
        // input's own name.
        const Bytes bmp = test::readBytes(replacesInput ? input : dir / added[0]);
        // 58 is the part of the file before the pixels, as the size check at the end counts it.
        // Testing it first keeps the reads at 0, 1, 18 and 22 inside the data.
        if (bmp.size() < 58) {
            ADD_FAILURE() << "output of " << bmp.size() << " bytes";
            continue;
        }
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        // Compares whole option texts, so a row with another scale factor would be checked as
        // unscaled.
        const bool scaled =
            std::find(row.options.begin(), row.options.end(), "-sf500") != row.options.end();
        // A BMP file keeps its width at offset 18 and its height at 22. An ordinary screen gives
        // 256 and 192, or 1280 and 960 when scaled.
        EXPECT_EQ(le32(bmp, 18), scaled ? 5 * row.width : row.width);
        EXPECT_EQ(le32(bmp, 22), scaled ? 5 * row.height : row.height);
        // Four bytes for each pixel and no row padding: 256 x 192 gives 58 + 196608 = 196666
        // bytes. The size comes from the file's own header, so a cut or overlong output fails here
        // even if its width and height are right.
        EXPECT_EQ(bmp.size(), 58 + size_t(le32(bmp, 18)) * le32(bmp, 22) * 4);
    }
}

}  // namespace
}  // namespace zx
