// zxconv: converts one ZX Spectrum picture file into a 32-bit BMP file.
#include <iostream>
#include <string>
#include <vector>

#include "app/run.h"

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv, argv + argc);
    return zx::run(words, zx::diskFiles(), std::cout);
}
