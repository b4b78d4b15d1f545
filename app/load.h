// SPDX-License-Identifier: GPL-2.0-or-later
// Reading an input file and opening the pictures it holds: a plain file is read into the
// 49152-byte input buffer only; a file that a container claims is read whole (up to 64 MiB).
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/files.h"
#include "zxconv/zxconv.h"

namespace zx::cli {

Outcome loadPictures(const std::string& inputName, Files& files, std::vector<Picture>& pictures,
                     IoError* error = nullptr);

// The name that stands for standard input where it is an operand ("zxconv -- - out.png"): read
// whole (up to 64 MiB), with no extension to tell its kind.
inline constexpr std::string_view kStandardInput = "-";
Outcome loadStandardInput(Files& files, std::vector<Picture>& pictures, IoError* error = nullptr);

}  // namespace zx::cli
