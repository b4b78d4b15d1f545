// SPDX-License-Identifier: GPL-2.0-or-later
// zxconv: converts ZX Spectrum picture files into BMP, PNG or GIF files.
#include <iostream>
#include <string>
#include <vector>

#include "app/run.h"
#include "app/signals.h"

int main(int argc, char** argv) {
    zx::cli::prepareProcess();  // before anything opens a file
    const std::vector<std::string> words(argv, argv + argc);
    return zx::cli::run(words, zx::cli::diskFiles(), std::cout, std::cerr);
}
