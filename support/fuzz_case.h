// SPDX-License-Identifier: GPL-2.0-or-later
// One fuzz case: a file name, command-line options and the file's bytes, all taken from the
// fuzzer's input, and the checks every conversion run must pass whatever those bytes are.
//
// Input layout (missing header bytes count as zero):
//   byte 0     bits 0-4 and 7: the input name (kNames); bits 5-6: the output (Output)
//   byte 1     bit 0 -f, bit 1 -i, bit 2 bilinear, bit 3 rescale, bit 4 options in one word,
//              bit 5 a batch: --out-dir=outd and a second input, bit 6 --picture=2,
//              bit 7 --format=gif
//   bytes 2-3  mode steps, little-endian, taken modulo 301 (0 to 300)
//   bytes 4-5  scale percent, little-endian, taken modulo 500 plus 1 (1 to 500), lowered where
//              the output would pass kMostScaledPixels (prepare)
//   bytes 6-   the file's content
// The same layout is written by the seed generator (encode) and read back by the fuzzer and the
// regression test (decode), so a kept input replays exactly.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/files.h"
#include "zxconv/zxconv.h"

namespace zx::fuzz {

using cli::MemoryFiles;

using Bytes = std::vector<uint8_t>;

inline constexpr size_t kHeaderBytes = 6;

// Input names: every extension of the recognition rules in both cases, Hobeta names, no
// extension, the backslash and slash forms of a directory part, and the containers'.
inline constexpr std::array<std::string_view, 54> kNames = {
    "pic",     "pic.888", "pic.plc", "PIC.PLC", "pic.bit",      "PIC.BIT",     "pic.mc",
    "PIC.MC",  "pic.mcx", "PIC.MCX", "pic.scr", "PIC.SCR",      "pic.$c",      "pic.$b",
    "PIC.$C",  "pic.$",   "pic.$$$", "a.b.scr", "old.dir\\pic", "old.dir/pic", "pic.",
    "pic.Mc",  "pic.mCx", "pic.Bit", "pic.pLc", "x.888.scr",    "x.scr.888",   "pic.$B",
    "pic.chr", "pic.bmp", ".888",    "pic.mc ",
    // Containers: tapes, snapshots, disk images, compressed files, cartridges, recordings.
    "pic.tap", "PIC.TAP", "pic.tzx", "pic.pzx", "pic.sna", "pic.z80", "pic.szx", "pic.sp",
    "pic.snp", "pic.zxs", "pic.trd", "pic.scl", "pic.z80.gz", "pic.tzx.bz2", "pic.tap.zip",
    "pic.TRD", "pic.dsk", "pic.mdr", "pic.nex", "pic.slt", "pic.rzx", "pic.zip",
};

enum class Output : uint8_t {
    derived,      // no output name: derived from the input name
    named,        // "out.bmp"
    sameAsInput,  // the input name again
    unwritable,   // a name that refuses to be written
};

inline constexpr std::string_view kOutputName = "out.bmp";
inline constexpr std::string_view kUnwritableName = "locked.bmp";
inline constexpr std::string_view kOutDir = "outd";
inline constexpr std::string_view kSecondInput = "second.scr";

struct Options {
    bool flash = false;
    bool inverse = false;
    bool bilinear = false;
    bool rescale = false;
    bool oneWord = false;
    bool batch = false;       // --out-dir and a second input
    bool secondPicture = false;  // --picture=2
    bool gif = false;         // --format=gif
    uint16_t modeSteps = 0;       // 0 to 300
    uint16_t scalePercent = 100;  // 1 to 500
};

struct Case {
    std::string inputName;
    Output output = Output::derived;
    Options options;
    Bytes content;
};

// The index of the name with this extension (exact text first, then any case); 0 ("pic") when
// the extension is empty or not in the table.
inline uint8_t nameIndexFor(std::string_view extension) {
    if (extension.empty()) return 0;
    const auto lower = [](std::string_view text) {
        std::string l(text);
        for (char& ch : l) ch = ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch;
        return l;
    };
    const std::string wanted = "pic" + std::string(extension);
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == wanted) return uint8_t(i);
    }
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (lower(kNames[i]) == lower(wanted)) return uint8_t(i);
    }
    return 0;
}

inline Bytes encode(uint8_t nameIndex, Output output, const Options& o,
                    std::span<const uint8_t> content) {
    Bytes bytes(kHeaderBytes + content.size());
    bytes[0] = uint8_t((nameIndex & 31) | uint8_t(output) << 5 | (nameIndex & 32) << 2);
    bytes[1] =
        uint8_t(o.flash | o.inverse << 1 | o.bilinear << 2 | o.rescale << 3 | o.oneWord << 4 |
                o.batch << 5 | o.secondPicture << 6 | o.gif << 7);
    bytes[2] = uint8_t(o.modeSteps);
    bytes[3] = uint8_t(o.modeSteps >> 8);
    const uint16_t scale = uint16_t(o.scalePercent - 1);
    bytes[4] = uint8_t(scale);
    bytes[5] = uint8_t(scale >> 8);
    std::copy(content.begin(), content.end(), bytes.begin() + kHeaderBytes);
    return bytes;
}

inline Case decode(std::span<const uint8_t> data) {
    std::array<uint8_t, kHeaderBytes> h{};
    std::copy_n(data.begin(), std::min(data.size(), kHeaderBytes), h.begin());
    Case c;
    c.inputName = kNames[size_t((h[0] & 31) | (h[0] & 0x80) >> 2) % kNames.size()];
    c.output = Output((h[0] >> 5) & 3);
    c.options.flash = h[1] & 1;
    c.options.inverse = h[1] & 2;
    c.options.bilinear = h[1] & 4;
    c.options.rescale = h[1] & 8;
    c.options.oneWord = h[1] & 16;
    c.options.batch = h[1] & 32;
    c.options.secondPicture = h[1] & 64;
    c.options.gif = h[1] & 128;
    c.options.modeSteps = uint16_t((h[2] | h[3] << 8) % 301);
    c.options.scalePercent = uint16_t((h[4] | h[5] << 8) % 500 + 1);
    if (data.size() > kHeaderBytes) c.content.assign(data.begin() + kHeaderBytes, data.end());
    return c;
}

// The command line of the case, program name first.
inline std::vector<std::string> words(const Case& c) {
    const Options& o = c.options;
    std::vector<std::string> w = {"zxconv"};
    std::string scale;
    if (o.rescale) scale = std::string(o.bilinear ? "sf" : "s") + std::to_string(o.scalePercent);
    if (o.oneWord) {
        std::string word = "-m" + std::to_string(o.modeSteps);
        if (o.flash) word += 'f';
        if (o.inverse) word += 'i';
        w.push_back(word + scale);
    } else {
        if (o.modeSteps != 0) w.push_back("-m" + std::to_string(o.modeSteps));
        if (o.flash) w.push_back("-f");
        if (o.inverse) w.push_back("-i");
        if (o.rescale) w.push_back("-" + scale);
    }
    if (o.secondPicture) w.emplace_back("--picture=2");
    if (o.gif) w.emplace_back("--format=gif");
    if (o.batch) {
        w.emplace_back("--jobs=1");  // see kMostScaledPixels
        w.emplace_back("--out-dir=" + std::string(kOutDir));
        w.push_back(c.inputName);
        w.emplace_back(kSecondInput);
        return w;
    }
    w.push_back(c.inputName);
    switch (c.output) {
        case Output::derived:
            break;
        case Output::named:
            w.emplace_back(kOutputName);
            break;
        case Output::sameAsInput:
            w.push_back(c.inputName);
            break;
        case Output::unwritable:
            w.emplace_back(kUnwritableName);
            break;
    }
    return w;
}

// The files the run starts with: the input file alone, and the refusing name.
inline MemoryFiles files(const Case& c) {
    MemoryFiles f;
    f.files[c.inputName] = c.content;
    f.unwritable.emplace_back(kUnwritableName);
    if (c.options.batch) f.files[std::string(kSecondInput)] = c.content;
    return f;
}

inline uint32_t le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

inline uint16_t le16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

using Sizes = std::vector<std::pair<uint32_t, uint32_t>>;

// The sizes of the pictures a run may write, unscaled: each picture of the input as the library
// draws it (kinds have sizes of their own), under its own name and, in a batch, under the second
// input's name (the same bytes).
inline void addPictureSizes(const std::string& name, const Bytes& content, Sizes& sizes) {
    zxconv_file* file = nullptr;
    if (zxconv_open(name.c_str(), content.data(), content.size(), &file) != ZXCONV_OK) return;
    for (size_t i = 0; i < zxconv_picture_count(file); ++i) {
        zxconv_image* image = nullptr;
        if (zxconv_draw(file, i, nullptr, &image) != ZXCONV_OK) continue;
        sizes.emplace_back(zxconv_image_width(image), zxconv_image_height(image));
        zxconv_image_free(image);
    }
    zxconv_file_free(file);
}

inline Sizes pictureSizes(const Case& c) {
    Sizes sizes;
    addPictureSizes(c.inputName, c.content, sizes);
    if (c.options.batch) addPictureSizes(std::string(kSecondInput), c.content, sizes);
    return sizes;
}

// Under the fuzzer a pixel costs many times what it costs the converter (coverage counts every
// round of the drawing loops, and the loops lose their vectors), and 10 to 30 times more again
// where two workers run the same loops at once, as they share those counters: a 182-byte ZX Evolution picture of 1024 x 1024 at 497 %
// in a batch took 197 s. So a batch has one worker (--jobs=1), and a scale whose output would pass
// kMostScaledPixels (a standard screen's at 500 %: 1280 x 960) is lowered to the largest that stays
// within it, for every picture the run may write; larger outputs are the tests'.
inline constexpr uint64_t kMostScaledPixels = uint64_t{1280} * 960;

inline uint64_t scaledPixels(uint32_t percent, const Sizes& sizes) {
    uint64_t most = 0;
    for (const auto& [w, h] : sizes) {
        most = std::max(most, (uint64_t{percent} * w / 100) * (uint64_t{percent} * h / 100));
    }
    return most;
}

// The picture sizes the case's run may write (check), its scale fitted first.
inline Sizes prepare(Case& c) {
    Sizes sizes = pictureSizes(c);
    Options& o = c.options;
    if (!o.rescale) return sizes;
    while (o.scalePercent > 1 && scaledPixels(o.scalePercent, sizes) > kMostScaledPixels) {
        --o.scalePercent;
    }
    return sizes;
}

// A written picture: a BMP, or a GIF when --format=gif asked for one, of the size the scale gives
// one of the pictures the run may write (`sizes`).
inline std::string checkPicture(const Case& c, const Sizes& sizes, const Bytes& file,
                                const std::string& name) {
    // A name ending in ".bmp" decides the format; --format=gif decides the rest.
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch; };
    std::string ending = name.size() >= 4 ? name.substr(name.size() - 4) : name;
    for (char& ch : ending) ch = lower(ch);
    const bool scaled = c.options.rescale && c.options.scalePercent != 100;
    const uint32_t percent = scaled ? c.options.scalePercent : 100;
    const bool isGif = c.options.gif && ending != ".bmp";
    const size_t at = isGif ? 6 : 18;
    if (file.size() < (isGif ? 13 : 58)) return isGif ? "output is no GIF" : "output is no BMP";
    const uint32_t fileWidth = isGif ? le16(file, at) : le32(file, at);
    const uint32_t fileHeight = isGif ? le16(file, at + 2) : le32(file, at + 4);
    uint32_t width = 0, height = 0;
    for (const auto& [w, h] : sizes) {
        if (uint64_t{percent} * w / 100 == fileWidth && uint64_t{percent} * h / 100 == fileHeight) {
            width = fileWidth, height = fileHeight;
        }
    }
    if (c.options.gif && ending != ".bmp") {
        if (file.size() < 13 || std::string(file.begin(), file.begin() + 6) != "GIF89a") {
            return "output is no GIF";
        }
        if (le16(file, 6) != width || le16(file, 8) != height) return "wrong GIF size";
        if (file.back() != 0x3B) return "GIF without its trailer";
        return {};
    }
    if (file.size() < 58 || file[0] != 'B' || file[1] != 'M') return "output is no BMP";
    if (le32(file, 18) != width || le32(file, 22) != height) return "wrong BMP size";
    if (le32(file, 2) != file.size() || file.size() != 58 + size_t(width) * height * 4) {
        return "BMP length does not match its header";
    }
    return {};
}

// A batch: the inputs untouched, every other file a picture under the output folder, and the
// summary line last.
inline std::string checkBatch(const Case& c, const Sizes& sizes, const MemoryFiles& after,
                              int status, const std::string& printed) {
    if (status != 0 && status != 1) return "exit status " + std::to_string(status);
    for (const std::string& input : {c.inputName, std::string(kSecondInput)}) {
        const auto in = after.files.find(input);
        if (in == after.files.end()) return "input file lost";
        if (in->second != c.content) return "input file changed";
    }
    for (const auto& [name, bytes] : after.files) {
        if (name == c.inputName || name == kSecondInput) continue;
        if (!name.starts_with(std::string(kOutDir) + "/")) return "wrote outside the output folder";
        if (std::string fault = checkPicture(c, sizes, bytes, name); !fault.empty()) return fault;
    }
    if (printed.find(" converted, ") == std::string::npos) return "no summary";
    return {};
}

// What a finished run must have done, `sizes` those prepare gave; an empty text when it did, else
// what went wrong.
inline std::string check(const Case& c, const Sizes& sizes, const MemoryFiles& after, int status,
                         const std::string& printed) {
    if (c.options.batch) return checkBatch(c, sizes, after, status, printed);
    const std::string& input = c.inputName;
    std::string output;
    switch (c.output) {
        case Output::derived: {
            const size_t dot = input.rfind('.');
            output = (dot == std::string::npos ? input : input.substr(0, dot + 1)) +
                     (c.options.gif ? "gif" : "bmp");
            break;
        }
        case Output::named:
            output = kOutputName;
            break;
        case Output::sameAsInput:
            output = input;
            break;
        case Output::unwritable:
            output = kUnwritableName;
            break;
    }
    if (status != 0 && status != 1) return "exit status " + std::to_string(status);
    if (status == 1 && printed.empty()) return "failed without a message";
    const size_t expectedFiles = status == 0 && output != input ? 2 : 1;
    if (after.files.size() != expectedFiles) return "unexpected number of files";
    const auto in = after.files.find(input);
    if (in == after.files.end()) return "input file lost";
    if (output != input || status != 0) {
        if (in->second != c.content) return "input file changed";
    }
    if (status != 0) return {};
    if (c.output == Output::unwritable) return "wrote a refusing name";
    const auto out = after.files.find(output);
    if (out == after.files.end()) return "no output file";
    return checkPicture(c, sizes, out->second, output);
}

}  // namespace zx::fuzz
