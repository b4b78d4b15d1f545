// SPDX-License-Identifier: GPL-2.0-or-later
// Converts a ZX Spectrum picture file through the zxconv library (C++):
//   convert <infile> <outfile>        a PNG file for an output name ending in ".png", else BMP
#include <zxconv/zxconv.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) return std::fputs("usage: convert <infile> <outfile>\n", stderr), 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const bool png = std::string_view(argv[2]).ends_with(".png");

    std::vector<zx::Picture> pictures;  // one for a picture file, several for a tape …
    zx::Image image;                    // width × height pixels 0x00RRGGBB
    std::vector<uint8_t> file;          // the encoded file
    zx::Outcome outcome = in ? zx::openFile(argv[1], bytes, pictures) : zx::Outcome::cannotOpen;
    if (outcome == zx::Outcome::ok) outcome = pictures.front().draw(zx::Operations{}, image);
    if (outcome == zx::Outcome::ok)
        outcome = zx::encode(image, png ? zx::Format::png : zx::Format::bmp, file);
    std::ofstream out;
    if (outcome == zx::Outcome::ok) out.open(argv[2], std::ios::binary);
    if (outcome == zx::Outcome::ok && !out.write(reinterpret_cast<const char*>(file.data()),
                                                 std::streamsize(file.size())).flush())
        outcome = zx::Outcome::cannotCreate;
    if (outcome != zx::Outcome::ok)
        std::fprintf(stderr, "%s: %s\n", argv[outcome == zx::Outcome::cannotCreate ? 2 : 1],
                     zx::outcomeText(outcome));
    return outcome == zx::Outcome::ok ? 0 : 1;
}
