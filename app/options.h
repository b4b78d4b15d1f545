// SPDX-License-Identifier: GPL-2.0-or-later
// The command line: option words first (letters may be combined, digits follow "m" and "s"
// directly), then the input name and an optional output name. Long options ("--name" or
// "--name=value", "--name value" where a value is required) may stand anywhere before the word
// "--", after which every word is an operand. More than two operands are all inputs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/messages.h"
#include "zxconv/zxconv.h"

namespace zx::cli {

// The largest scale whose BMP file size still fits the header's 32-bit size field.
inline constexpr int32_t kMaxScalePercent = 14780;
// The sizes --thumbnail takes (pixels across and down).
inline constexpr int32_t kThumbnailSmallest = 8, kThumbnailLargest = 4096;

struct ConversionOptions {
    std::string programName;
    std::vector<std::string> operands;  // every operand, in order
    int32_t modeSteps = 0;
    bool flash = false;
    bool inverse = false;
    int32_t scalePercent = 100;
    bool bilinear = false;
    std::optional<std::string> inputName;   // the first operand
    std::optional<std::string> outputName;  // the second operand

    // Long options.
    bool help = false;
    bool version = false;
    bool list = false;                    // --list: the pictures of the input, one a line
    std::optional<Format> format;         // --format=bmp|png|gif
    std::optional<std::string> outDir;    // --out-dir=DIR
    int32_t jobs = 0;                     // --jobs=N; 0: one for each processor
    int32_t picture = 0;                  // --picture=N, 1-based; 0: not given
    int32_t thumbnail = 0;                // --thumbnail=SIZE: a PNG that fits SIZE × SIZE; 0: not given
    bool update = false;                  // --update: only inputs whose output is missing or older
    bool verbose = false;                 // --verbose: files that are no pictures, and skips, named
};

struct ScannedCommandLine {
    ConversionOptions options;
    std::vector<Message> warnings;  // in the order of the options
    // A long option that is not known, or whose value is wrong: the whole word.
    std::optional<std::string> unknownOption;
    std::optional<std::string> badValue;
    // A lone "-" among the option words: the classic rule reads it as an option word naming
    // nothing, so "zxconv - out.png" takes out.png as its input.
    bool loneDash = false;
};

// The long options' lines of --help, one each.
std::span<const Message> longOptionLines();

ScannedCommandLine scanCommandLine(std::span<const std::string> words);

}  // namespace zx::cli
