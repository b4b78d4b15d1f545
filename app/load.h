// SPDX-License-Identifier: GPL-2.0-or-later
// Reading an input file and opening the pictures it holds: a plain file is read into the
// 49152-byte input buffer only; a file that a container claims is read whole (up to 64 MiB).
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/files.h"
#include "app/options.h"
#include "zxconv/zxconv.h"

namespace zx::cli {

// What the command line asks of every opening: a kind to draw every picture as ("" recognises);
// when a tape is run on the machine, and the 48K ROM it runs with (null: the built-in one),
// read once for every opening; and how the pictures are drawn (--palette, --border; null:
// plainly). A Next picture with no palette asked for takes a palette file beside it (the same
// name ending .npl, .nxp or .pal).
struct Opening {
    std::string kind;
    Load load = Load::automatic;
    std::shared_ptr<const std::vector<uint8_t>> rom;
    std::shared_ptr<const PictureLook> look;
};

Outcome loadPictures(const std::string& inputName, Files& files, std::vector<Picture>& pictures,
                     IoError* error = nullptr, const Opening& opening = {});

// The look --palette=VALUE and --border give: VALUE a preset's name, else a palette file read
// through `files`; null for a VALUE that is neither (and for neither option given).
std::shared_ptr<const PictureLook> lookOf(const ConversionOptions& options, Files& files);

// The name that stands for standard input where it is an operand ("zxconv -- - out.png"): read
// whole (up to 64 MiB), with no extension to tell its kind.
inline constexpr std::string_view kStandardInput = "-";
Outcome loadStandardInput(Files& files, std::vector<Picture>& pictures, IoError* error = nullptr,
                          const Opening& opening = {});

}  // namespace zx::cli
