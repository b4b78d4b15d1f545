// The command line: option words first (letters may be combined, digits follow "m" and "s"
// directly), then the input name and an optional output name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/messages.h"

namespace zx {

// The largest scale whose BMP file size still fits the header's 32-bit size field.
inline constexpr int32_t kMaxScalePercent = 14780;

struct ConversionOptions {
    std::string programName;
    int32_t modeSteps = 0;
    bool flash = false;
    bool inverse = false;
    int32_t scalePercent = 100;
    bool bilinear = false;
    std::optional<std::string> inputName;
    std::optional<std::string> outputName;
};

struct ScannedCommandLine {
    ConversionOptions options;
    std::vector<Message> warnings;  // in the order of the options
};

ScannedCommandLine scanCommandLine(std::span<const std::string> words);

std::string programNameOf(std::string_view firstWord);

// The input name cut after its last "." (anywhere in it), then "bmp".
std::string makeOutputName(std::string_view inputName);

}  // namespace zx
