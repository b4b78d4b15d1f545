// SPDX-License-Identifier: GPL-2.0-or-later
// The built executable, run on files the tests make.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/formats.h"
#include "helpers.h"
#include "support/input.h"
#include "image/screen.h"
#include "kinds/standard_screen.h"
#include "samples/testcard.h"
#include "support/container_seeds.h"

namespace zx {
namespace {

using test::Bytes;
using test::readBytes;
using test::runConverter;
using test::TempDir;
using test::writeBytes;

const char kUsage[] =
    "Usage:\n"
    "zxconv [-mN][-f][-i] [-s[f]<scale>] <infile> [<outfile.bmp>]\n"
    "\t-mN\tsets the mode N for displaying\n"
    "\t-f\tsets the flash active\n"
    "\t-i\tinverse screen data\n"
    "\t-s<scale>\tlinear rescale bmp to <scale> percents\n"
    "\t-sf<scale>\tbilinear rescale bmp to <scale> percents\n"
    "Example:\n"
    "zxconv -m1f sample.scr\n"
    "\tconvert file sample.scr as a sprite (mode 1) with active flash\n"
    "\tto sample.bmp (same filename)\n"
    "zxconv -m6 -i sample.bit sprite.bmp\n"
    "\tconvert 6th sprite of file sample.bit to\n"
    "\tsprite.bmp with inverse\n"
    "\n";

Bytes testCard() {
    const auto card = makeTestCard();
    return Bytes(card.begin(), card.end());
}

TEST(Driver, UsageText) {
    TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"-f"}, {"-m-1"}}) {
        const auto result = runConverter(args, dir.path().string());
        EXPECT_EQ(result.status, 0);
        const std::string warning = args.size() && args[0] == "-m-1" ? "Wrong mode. Set to 0\n" : "";
        EXPECT_EQ(result.output, warning + kUsage);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // no file touched
}

TEST(Driver, ConvertsToTheDerivedName) {
    TempDir dir;
    writeBytes(dir / "sample.scr", testCard());
    const auto result = runConverter({"-m1f", "sample.scr"}, dir.path().string());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    // The same as mode 1 and the flash phase applied to the picture in-process.
    std::array<uint8_t, kInputBufferSize> buffer{};
    const auto card = makeTestCard();
    std::copy(card.begin(), card.end(), buffer.begin());
    StandardScreen expected(test::inputOf(buffer));
    expected.nextMode();
    expected.toggleFlash();
    EXPECT_EQ(readBytes(dir / "sample.bmp"), test::bmpOf(expected));
}

// Each row's standard output (where the classic messages stay), standard error (the system's
// reason after a plain "Cannot open" or "Cannot create", warnings of this program's own) and exit
// status; the input's failure comes before any refusal of the output.
TEST(Driver, FailuresAndTheirMessages) {
    TempDir dir;
    writeBytes(dir / "odd.scr", Bytes(6913, 0));
    writeBytes(dir / "card.scr", testCard());
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        std::vector<std::string> args;
        std::string out, err;
        int status;
    };
    const std::string noFile = ": No such file or directory\n";
    const std::string hint = "to read standard input, give it after --: zxconv -- - ";
    const Case cases[] = {
        {{"missing.scr"}, "Cannot open missing.scr\n", "zxconv: missing.scr" + noFile, 1},
        {{"folder"}, "", "0 converted, 0 not pictures, 0 failed\n", 0},  // a batch of no files
        {{"odd.scr"}, "Cannot recognise odd.scr\n", "", 1},
        {{"card.scr", "nodir/out.bmp"}, "Cannot create nodir/out.bmp\n", "zxconv: nodir/out.bmp" + noFile, 1},
        {{"card.scr", "folder"}, "Cannot create folder\n", "zxconv: folder: Is a directory\n", 1},
        // Warnings come first, in the order of the options.
        {{"-s0", "-m-4", "missing.scr"}, "Wrong scale. Set to 100%\nWrong mode. Set to 0\nCannot open missing.scr\n",
         "zxconv: missing.scr" + noFile, 1},
        {{"-sf", "card.scr", "ok.bmp"}, "Wrong scale. Set to 100%\n", "", 0},
        {{"-s99999", "card.scr", "ok.bmp"}, "Wrong scale. Set to 100%\n", "", 0},
        // Image formats zxconv does not write, in any case; nothing is written.
        {{"card.scr", "out.jpg"}, "Cannot create out.jpg: zxconv writes BMP, PNG and GIF\n", "", 1},
        {{"-s200", "card.scr", "OUT.TIFF"}, "Cannot create OUT.TIFF: zxconv writes BMP, PNG and GIF\n", "", 1},
        {{"--format=png", "card.scr", "a.webp"}, "Cannot create a.webp: zxconv writes BMP, PNG and GIF\n", "", 1},
        // The input's failure first, whatever the output is.
        {{"missing.scr", "card.scr"}, "Cannot open missing.scr\n", "zxconv: missing.scr" + noFile, 1},
        {{"odd.scr", "card.scr"}, "Cannot recognise odd.scr\n", "", 1},
        {{"missing.scr", "out.jpg"}, "Cannot open missing.scr\n", "zxconv: missing.scr" + noFile, 1},
        // A lone "-" is an option word: the output's name was taken as the input.
        {{"-", "out.png"}, "Cannot open out.png\n", "zxconv: out.png" + noFile + hint + "out.png\n", 1},
        {{"-", "odd.scr"}, "Cannot recognise odd.scr\n", hint + "odd.scr\n", 1},
        {{"-", "card.scr", "ok2.bmp"}, "", "", 0},
        // An output named as an option word is written, with a warning.
        {{"card.scr", "-f"}, "", "writing to a file named '-f': options go before the input\n", 0},
        {{"-i", "card.scr", "-m2"}, "", "writing to a file named '-m2': options go before the input\n", 0},
    };
    for (const Case& c : cases) {
        const auto result = test::runApart(c.args, dir.path().string());
        EXPECT_EQ(result.out, c.out) << c.args.back();
        EXPECT_EQ(result.err, c.err) << c.args.back();
        EXPECT_EQ(result.status, c.status) << c.args.back();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "odd.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.bmp"));
    EXPECT_EQ(readBytes(dir / "ok.bmp").size(), 196666u);  // no rescale after the warning
    EXPECT_EQ(readBytes(dir / "ok2.bmp").size(), 196666u);
    EXPECT_EQ(readBytes(dir / "-f").size(), 196666u);
    EXPECT_EQ(readBytes(dir / "-m2").size(), 196666u);
    EXPECT_EQ(readBytes(dir / "card.scr"), testCard());
    // Nothing but the files the tests made and the good outputs is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 7u);
}

// --update on one file: an output no older than the input is kept (named with --verbose), an older
// or missing one is made.
TEST(Driver, UpdateConvertsOneFileOnlyWhenItsOutputIsOlder) {
    TempDir dir;
    writeBytes(dir / "card.scr", testCard());
    const Bytes kept(10, 'k');
    for (const char* name : {"newer.bmp", "older.bmp"}) writeBytes(dir / name, kept);
    const auto now = std::filesystem::last_write_time(dir / "card.scr");
    std::filesystem::last_write_time(dir / "newer.bmp", now + std::chrono::hours(1));
    std::filesystem::last_write_time(dir / "older.bmp", now - std::chrono::hours(1));
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string output;
        bool made;
    };
    const Case cases[] = {
        {{"--update", "card.scr", "newer.bmp"}, "", "newer.bmp", false},
        {{"--update", "--verbose", "card.scr", "newer.bmp"},
         "Skipped card.scr: newer.bmp is up to date\n", "newer.bmp", false},
        {{"--update", "card.scr", "older.bmp"}, "", "older.bmp", true},
        {{"--update", "card.scr"}, "", "card.bmp", true},
    };
    for (const Case& c : cases) {
        const auto result = test::runApart(c.args, dir.path().string());
        EXPECT_EQ(result.out, c.out) << c.output;
        EXPECT_EQ(result.err, "") << c.output;
        EXPECT_EQ(result.status, 0) << c.output;
        EXPECT_EQ(readBytes(dir / c.output).size(), c.made ? 196666u : kept.size()) << c.output;
    }
}

// The endings refused as formats not written are none of the written formats' and none of a file
// zxconv reads (which would never be refused for what it is).
TEST(Driver, FormatsNotWrittenAreNoneOfOurs) {
    for (const std::string_view ending : kFormatsNotWritten) {
        const std::string name = "pic" + std::string(ending);
        EXPECT_TRUE(namesFormatNotWritten(name)) << name;
        EXPECT_FALSE(formatAskedBy(name).has_value()) << name;
        EXPECT_FALSE(namesPictureFile(name)) << name;
    }
    for (const char* name : {"pic.bmp", "PIC.PNG", "pic.gif", "pic.scr", "jpg", "pic.jpg.bmp"}) {
        EXPECT_FALSE(namesFormatNotWritten(name)) << name;
    }
    EXPECT_TRUE(namesFormatNotWritten("A.JpEg"));
}

// "-" after "--" is standard input, read whole up to the containers' bound; with no output name
// the picture goes to standard output. Each written file is what the same run makes of the file.
TEST(Driver, StandardInputAfterTheOptionsEnd) {
    TempDir dir;
    writeBytes(dir / "card.scr", testCard());
    writeBytes(dir / "odd.scr", Bytes(6913, 0));
    for (const auto& [options, name] : {std::pair<std::string, std::string>{"", "card.png"},
                                        {"", "card.bmp"}, {"-i -s50", "small.gif"}}) {
        ASSERT_EQ(test::runShell("cd " + test::shellQuote(dir.path().string()) + " && " +
                                 test::shellQuote(ZXCONV_EXE) + " " + options + " card.scr " + name)
                      .status,
                  0);
    }
    struct Case {
        std::string words;  // the feed into standard input, and the command line's words after it
        std::string said;   // standard output and standard error
        int status;
        std::string written, like;  // a file written, and the file it must equal
    };
    const Case cases[] = {
        {"cat card.scr | $Z -- - in.png", "", 0, "in.png", "card.png"},
        {"cat card.scr | $Z -i -s50 -- - in.gif", "", 0, "in.gif", "small.gif"},
        {"cat card.scr | $Z -- - >out.bin", "", 0, "out.bin", "card.bmp"},
        {"cat odd.scr | $Z -- - odd.bmp", "Cannot recognise -\n", 1, "", ""},
        {"$Z -- - odd.bmp </dev/null", "Cannot recognise -\n", 1, "", ""},
        {"head -c 70000000 /dev/zero | $Z -- - big.bmp", "Cannot open -: larger than 64 MiB\n", 1, "", ""},
        {"cat card.scr | $Z --thumbnail=64 -- - thumb.png", "", 0, "thumb.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        std::string command = c.words;
        command.replace(command.find("$Z"), 2, test::shellQuote(ZXCONV_EXE));
        const auto result =
            test::runShell("cd " + test::shellQuote(dir.path().string()) + " && " + command + " 2>&1");
        EXPECT_EQ(result.output, c.said);
        EXPECT_EQ(result.status, c.status);
        if (c.written.empty()) continue;
        const Bytes written = readBytes(dir / c.written);
        EXPECT_GT(written.size(), 8u);
        if (!c.like.empty()) {
            EXPECT_EQ(written, readBytes(dir / c.like));
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "odd.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "big.bmp"));
}

TEST(Driver, InputAndOutputMayBeTheSameFile) {
    TempDir dir;
    const Bytes screen = testCard();
    writeBytes(dir / "same.scr", screen);
    const auto result = runConverter({"same.scr", "same.scr"}, dir.path().string());
    EXPECT_EQ(result.status, 0);
    const Bytes bmp = readBytes(dir / "same.scr");
    ASSERT_EQ(bmp.size(), 196666u);
    EXPECT_EQ(bmp[0], 'B');
}

TEST(Driver, OutputOverALongerFileHasTheNewLength) {
    TempDir dir;
    writeBytes(dir / "card.scr", testCard());
    writeBytes(dir / "out.bmp", Bytes(500000, 0x55));
    EXPECT_EQ(runConverter({"card.scr", "out.bmp"}, dir.path().string()).status, 0);
    EXPECT_EQ(readBytes(dir / "out.bmp").size(), 196666u);
}

TEST(Driver, FailedSaveLeavesAnExistingFileAlone) {
    TempDir dir;
    writeBytes(dir / "card.scr", testCard());
    const Bytes old(1000, 0x77);
    writeBytes(dir / "keep.bmp", old);
    // A scale that cannot be allocated is refused before anything is written; an existing
    // directory in the way of the temporary file's rename is another failure.
    std::filesystem::create_directory(dir / "sub");
    writeBytes(dir / "sub/keep.bmp", old);
    std::filesystem::permissions(dir.path() / "sub", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
    const auto result = test::runApart({"card.scr", "sub/keep.bmp"}, dir.path().string());
    if (geteuid() != 0) {  // root may write anywhere
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "Cannot create sub/keep.bmp\n");
        EXPECT_EQ(result.err, "zxconv: sub/keep.bmp: Permission denied\n");
    }
    std::filesystem::permissions(dir.path() / "sub", std::filesystem::perms::owner_all);
    if (geteuid() != 0) {
        EXPECT_EQ(readBytes(dir / "sub/keep.bmp"), old);
    }
    EXPECT_EQ(readBytes(dir / "keep.bmp"), old);
}

TEST(Driver, ReadOnlyTargetIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    TempDir dir;
    writeBytes(dir / "card.scr", testCard());
    writeBytes(dir / "ro.bmp", Bytes(10, 1));
    std::filesystem::permissions(dir / "ro.bmp", std::filesystem::perms::owner_read);
    const auto result = test::runApart({"card.scr", "ro.bmp"}, dir.path().string());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Cannot create ro.bmp\n");
    EXPECT_EQ(result.err, "zxconv: ro.bmp: Permission denied\n");
    EXPECT_EQ(readBytes(dir / "ro.bmp"), Bytes(10, 1));
}

TEST(Driver, OutputGetsPlainCreatePermissions) {
    TempDir dir;
    writeBytes(dir / "card.scr", testCard());
    const mode_t previous = umask(027);
    const auto result = runConverter({"card.scr", "out.bmp"}, dir.path().string());
    umask(previous);
    ASSERT_EQ(result.status, 0);
    struct stat st {};
    ASSERT_EQ(stat((dir / "out.bmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Driver, HobetaKeepsTheCommandLineName) {
    TempDir dir;
    Bytes file(17, 0);
    file[8] = 's';
    file[9] = 'c';
    file[10] = 'r';
    file[11] = uint8_t(kScreenBytes & 0xFF);
    file[12] = uint8_t(kScreenBytes >> 8);
    const Bytes card = testCard();
    file.insert(file.end(), card.begin(), card.end());
    writeBytes(dir / "pic.$c", file);
    EXPECT_EQ(runConverter({"pic.$c"}, dir.path().string()).status, 0);
    writeBytes(dir / "plain.scr", card);
    EXPECT_EQ(runConverter({"plain.scr"}, dir.path().string()).status, 0);
    EXPECT_EQ(readBytes(dir / "pic.bmp"), readBytes(dir / "plain.bmp"));
}

TEST(Driver, OperationOrderInvertThenFlash) {
    TempDir dir;
    Bytes screen(kScreenBytes, 0);
    std::fill(screen.begin() + kAttributeOffset, screen.end(), 0x87);  // flashing white on black
    writeBytes(dir / "f.scr", screen);
    // Inversion and the flash phase cancel: the picture is that of no option at all.
    ASSERT_EQ(runConverter({"-if", "f.scr", "both.bmp"}, dir.path().string()).status, 0);
    ASSERT_EQ(runConverter({"f.scr", "none.bmp"}, dir.path().string()).status, 0);
    ASSERT_EQ(runConverter({"-i", "f.scr", "inv.bmp"}, dir.path().string()).status, 0);
    EXPECT_EQ(readBytes(dir / "both.bmp"), readBytes(dir / "none.bmp"));
    EXPECT_NE(readBytes(dir / "inv.bmp"), readBytes(dir / "none.bmp"));
    EXPECT_EQ(test::bmpPixel(readBytes(dir / "inv.bmp"), 0, 0), 0xC0C0C0u);
}

TEST(Driver, HugeModeCountIsInstant) {
    TempDir dir;
    writeBytes(dir / "card.scr", testCard());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runConverter({"-m2147483647", "card.scr", "a.bmp"}, dir.path().string()).status, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(runConverter({"-m1", "card.scr", "b.bmp"}, dir.path().string()).status, 0);
    EXPECT_EQ(readBytes(dir / "a.bmp"), readBytes(dir / "b.bmp"));
}

TEST(Driver, ShippedTestCardIsTheProjectsOwn) {
    EXPECT_EQ(readBytes(std::string(ZXCONV_SAMPLES) + "/testcard.scr"), testCard());
}

}  // namespace
}  // namespace zx

namespace zx {
namespace {

// The long options' texts, byte for byte, and what a run says and does.
TEST(Driver, HelpVersionAndUnknownOptions) {
    TempDir dir;
    const std::string help = std::string(kUsage) +
        "  --help            this text\n"
        "  --version         the version\n"
        "  --format=F        write bmp, png or gif (derived names and -)\n"
        "  --out-dir=DIR     every operand is an input; outputs go under DIR\n"
        "  --jobs=N          convert N files at a time (default: all processors)\n"
        "  --picture=N       the Nth picture of a tape, snapshot or disk image\n"
        "  --list            list the pictures of the input and exit\n"
        "  --kind=NAME       draw every picture as the kind NAME (see --formats)\n"
        "  --formats         every kind and container: extensions, sizes, contents\n"
        "  --thumbnail=SIZE  the first picture as a PNG that fits SIZE x SIZE\n"
        "  --update          convert only inputs whose output is missing or older\n"
        "  --verbose         name each file that is no picture, and each one skipped\n"
        "  --rom=FILE        the 48K ROM tapes run with (default: built-in OpenSE BASIC)\n"
        "  --load=WHEN       run a tape on a 48K Spectrum: auto (when no block gives a\n"
        "                    picture), always or never; its screen is \"loaded\"\n"
        "  --palette=P       draw in preset P (classic d7 full grey) or palette file P\n"
        "  --border=N|auto   a 32-pixel border of colour N, or the snapshot's own\n"
        "Outputs: .bmp, .png (a palette PNG at the smallest bit depth; RGB past 256 colours),\n"
        "  .gif (two frames of 320 ms when flashing cells differ; at most 256 colours, which a\n"
        "  bilinear scale may pass: then it is refused)\n"
        "Reads: Packed888Screen (.888), LcmpScreen (.plc), BitSpriteFile (.bit), ChunkyScreen,\n"
        "  ChunkyByteScreen, MulticolorScreen (.mc), MulticolorGigaScreen (.mcx), GigaScreen (.img .gsc),\n"
        "  TricolorScreen (.rgb), StandardScreen (.scr), FontSheet (.ch8 .ch4 .ch6 .fnt .chr),\n"
        "  Multicolor8x1Screen (.mlt), Multicolor8x2Screen (.ifl), Multicolor8x4Screen (.mc4),\n"
        "  MultiArtistScreen (.mg1 .mg2 .mg4 .mg8), AttributeScreen (.atr), AttributeGigaScreen (.hlr),\n"
        "  TricolorBrgScreen (.3), StellarScreen (.stl), ChrDollarScreen, BigFontSheet (.chx), SsciiScreen,\n"
        "  SevScreen (.sev), BorderScreen (.bsc), BorderMulticolorScreen (.bmc4), BspScreen (.bsp),\n"
        "  TimexHiColourScreen (.shc), TimexHiResScreen (.shr), TimexHiResGigaScreen (.hrg), UlaPlusScreen,\n"
        "  UlaPlusHiColourScreen, ProfiScreen (.grf), EvolutionScreen (.sxg), NextImage (.nxi),\n"
        "  NextLayer2 (.sl2), NextLoRes (.slr), ZxpScreen (.zxp)\n"
        "Inside: +3DOS (.p3d), DSK (.dsk), NEX (.nex), RZX (.rzx), SCL (.scl), TZX (.tzx .pzx .csw),\n"
        "  compressed (.gz .bz2 .zip), TRD (.trd), MDR (.mdr), SLT (.slt), TAP (.tap),\n"
        "  snapshot (.sna .z80 .szx .sp .snp .zxs .zx), Hobeta (.$c ...)\n" +
        std::string(ZXCONV_HAVE_LIBSPECTRUM ? "" : "This build cannot read tapes and snapshots.\n");
    struct Case {
        std::vector<std::string> args;
        std::string output;
        int status;
    };
    const Case cases[] = {
        {{"--help"}, help, 0},
        {{"-f", "--help", "x.scr"}, help, 0},
        {{"--version"}, "zxconv 2.1.0\n", 0},
        {{"--version", "x.scr"}, "zxconv 2.1.0\n", 0},  // no picture inverted by the "i"
        {{"--frobnicate", "x.scr"}, "Unknown option --frobnicate\nTry 'zxconv --help'\n", 2},
        {{"--format=tiff", "x.scr"}, "Wrong value in --format=tiff\nTry 'zxconv --help'\n", 2},
        {{"--kind=Tricolour", "x.scr"}, "Wrong value in --kind=Tricolour\nTry 'zxconv --help'\n", 2},
        {{"--kind"}, "Wrong value in --kind\nTry 'zxconv --help'\n", 2},
        {{"--border=8", "x.scr"}, "Wrong value in --border=8\nTry 'zxconv --help'\n", 2},
        {{"--border=", "x.scr"}, "Wrong value in --border=\nTry 'zxconv --help'\n", 2},
        {{"--palette=sepia", "x.scr"}, "Wrong value in --palette=sepia\nTry 'zxconv --help'\n", 2},
    };
    for (const Case& c : cases) {
        const auto result = runConverter(c.args, dir.path().string());
        EXPECT_EQ(result.output, c.output) << c.args[0];
        EXPECT_EQ(result.status, c.status) << c.args[0];
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // nothing written
}

// An existing picture file is never taken as an output, unless it is the input itself.
TEST(Driver, ExistingPictureFilesAreNotReplaced) {
    TempDir dir;
    writeBytes(dir / "card.scr", testCard());
    const Bytes other(6912, 0x5A);
    for (const std::string name :
         {"other.scr", "OTHER.TAP", "x.$c", "x.!c", "pic.888", "t.trd", "t.tzx.gz"}) {
        writeBytes(dir / name, other);
        const auto result = runConverter({"card.scr", name}, dir.path().string());
        EXPECT_EQ(result.output, "Will not replace " + name + ": it is a picture file\n") << name;
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_EQ(readBytes(dir / name), other) << name;
    }
    // A picture name that does not exist yet is written; so is the input over itself.
    EXPECT_EQ(runConverter({"card.scr", "new.scr"}, dir.path().string()).status, 0);
    EXPECT_EQ(readBytes(dir / "new.scr").size(), 196666u);
    EXPECT_EQ(runConverter({"card.scr", "card.scr"}, dir.path().string()).status, 0);
}

// "-" is standard output: the picture alone goes there, every message to standard error.
TEST(Driver, DashWritesThePictureToStandardOutput) {
    TempDir dir;
    writeBytes(dir / "card.scr", testCard());
    const std::string command = "cd " + test::shellQuote(dir.path().string()) + " && " +
                                test::shellQuote(ZXCONV_EXE) +
                                " -s0 card.scr - 2>err.txt >out.bin";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes picture = readBytes(dir / "out.bin");
    ASSERT_EQ(picture.size(), 196666u);
    EXPECT_EQ(picture[0], 'B');
    const Bytes err = readBytes(dir / "err.txt");
    EXPECT_EQ(std::string(err.begin(), err.end()), "Wrong scale. Set to 100%\n");
    // And a file literally named "-" is "./-".
    EXPECT_EQ(runConverter({"card.scr", "./-"}, dir.path().string()).status, 0);
    EXPECT_EQ(readBytes(dir / "-").size(), 196666u);
}

}  // namespace
}  // namespace zx

namespace zx {
namespace {

// --list says which pictures lie in a damaged place and which are blank, takes every operand and
// folder (each file's name before its pictures when there are several), and leaves out the files
// of a folder that are no pictures; --format takes its value in any case.
TEST(Driver, ListMarksDamagedAndBlankPicturesAndFormatIgnoresCase) {
    TempDir dir;
    const Bytes card = testCard();
    Bytes cleared(6912, 0);
    std::fill(cleared.begin() + 6144, cleared.end(), 0x38);  // black ink on white paper, no ink
    Bytes flashing = cleared;
    flashing[6144] = 0xB8;  // one cell flashes: its ink shows in the other phase
    writeBytes(dir / "card.scr", card);
    writeBytes(dir / "cleared.scr", cleared);
    std::filesystem::create_directories(dir / "d/e");
    writeBytes(dir / "d/flashing.scr", flashing);
    writeBytes(dir / "d/e/notes.txt", Bytes{'n', 'o'});
    writeBytes(dir / "d/.hidden.scr", card);
    writeBytes(dir / "odd.scr", Bytes(6913, 0));
    struct Case {
        std::vector<std::string> args;
        std::string out, err;
        int status;
    };
    const Case cases[] = {
        {{"--list", "cleared.scr"}, "1\tStandardScreen\t(blank)\n", "", 0},
        {{"--list", "card.scr", "cleared.scr", "d"},
         "card.scr:\n1\tStandardScreen\t\n"
         "cleared.scr:\n1\tStandardScreen\t(blank)\n"
         "d/flashing.scr:\n1\tStandardScreen\t\n",
         "", 0},
        {{"--list", "d"}, "d/flashing.scr:\n1\tStandardScreen\t\n", "", 0},
        {{"--list", "missing.scr", "odd.scr", "card.scr"},
         "Cannot open missing.scr\nCannot recognise odd.scr\ncard.scr:\n1\tStandardScreen\t\n",
         "zxconv: missing.scr: No such file or directory\n", 1},
    };
    for (const Case& c : cases) {
        const auto result = test::runApart(c.args, dir.path().string());
        EXPECT_EQ(result.out, c.out) << c.args[1];
        EXPECT_EQ(result.err, c.err) << c.args[1];
        EXPECT_EQ(result.status, c.status) << c.args[1];
    }
#if ZXCONV_HAVE_LIBSPECTRUM
    Bytes tape = containerseeds::tapCode("good", 16384, card);
    containerseeds::append(tape, containerseeds::tapHeader("bad", 6912, 16384));
    containerseeds::append(tape, containerseeds::tapBlock(0xFF, card, false));
    containerseeds::append(tape, containerseeds::tapCode("clear", 16384, cleared));
    writeBytes(dir / "t.tap", tape);
    const auto listed = runConverter({"--list", "t.tap"}, dir.path().string());
    EXPECT_EQ(listed.output,
              "1\tStandardScreen\tblock 2\n2\tStandardScreen\tblock 4 (damaged)\n"
              "3\tStandardScreen\tblock 6 (blank)\n");
    EXPECT_EQ(listed.status, 0);
#endif
    TempDir other;
    writeBytes(other / "card.scr", testCard());
    EXPECT_EQ(runConverter({"--format=PNG", "card.scr"}, other.path().string()).status, 0);
    const Bytes png = readBytes(other / "card.png");
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
}

// A damaged tape converts the pictures of its whole blocks: a block read whole but wrong with a
// note of what is wrong, one cut short without a word; --list marks both. A 128K snapshot lists
// both screens, the shown one first.
TEST(Driver, DamagedAndCutTapesAndBothScreensOfA128KSnapshot) {
#if ZXCONV_HAVE_LIBSPECTRUM
    using namespace containerseeds;
    TempDir dir;
    const Bytes card = testCard();
    writeBytes(dir / "card.scr", card);
    ASSERT_EQ(runConverter({"card.scr", "card.bmp"}, dir.path().string()).status, 0);
    const Bytes good = tapCode("good", 16384, card);
    writeBytes(dir / "bad.tap", good + tapHeader("bad", 6912, 16384) + tapBlock(0xFF, card, false));
    // The note on standard error, standard output as the classic converter leaves it.
    const test::Apart apart = test::runApart({"--picture=2", "bad.tap", "out.bmp"}, dir.path().string());
    EXPECT_EQ(apart.out, "");
    EXPECT_EQ(apart.err, "Damaged picture in bad.tap: block 4: checksum wrong\n");
    EXPECT_EQ(apart.status, 0);
    EXPECT_EQ(readBytes(dir / "out.bmp"), readBytes(dir / "card.bmp"));
    // And in a batch, before its summary.
    const test::Apart batch = test::runApart({"--out-dir=out", "bad.tap"}, dir.path().string());
    EXPECT_EQ(batch.err, "Damaged picture in bad.tap: block 4: checksum wrong\n"
                         "1 converted, 0 not pictures, 0 failed\n");
    EXPECT_EQ(batch.status, 0);
    Bytes cut = good + tapCode("more", 16384, card);
    cut.resize(good.size() + 1000);
    writeBytes(dir / "cut.tap", cut);
    auto run = runConverter({"--list", "cut.tap"}, dir.path().string());
    EXPECT_EQ(run.output, "1\tStandardScreen\tblock 2\n2\tStandardScreen\tblock 4 (damaged)\n");
    EXPECT_EQ(run.status, 0);
    run = runConverter({"cut.tap", "cut.bmp"}, dir.path().string());
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(readBytes(dir / "cut.bmp"), readBytes(dir / "card.bmp"));
    writeBytes(dir / "s.z80", z80(banksWith(firstScreen(), secondScreen()), true, 0x18));
    run = runConverter({"--list", "s.z80"}, dir.path().string());
    EXPECT_EQ(run.output, "1\tStandardScreen\tbank 7\n2\tStandardScreen\tbank 5\n");
#endif
}

}  // namespace
}  // namespace zx
