// SPDX-License-Identifier: GPL-2.0-or-later
// One conversion run: command line in, exit status out. The executable calls it with the disk
// and standard output; tests and the fuzzer call it with files held in memory.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "app/files.h"

namespace zx::cli {



// Messages go to `out` as they always did, except when the picture itself goes to standard output
// and in batches: then every message goes to `err`.
int run(std::span<const std::string> words, Files& files, std::ostream& out, std::ostream& err);
int run(std::span<const std::string> words, Files& files, std::ostream& out);

}  // namespace zx::cli
