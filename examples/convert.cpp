// Converts a ZX Spectrum picture file through the zxconv library (C++):
//   convert <infile> <outfile>        a PNG file for an output name ending in ".png", else BMP
#include <zxconv/zxconv.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: convert <infile> <outfile>\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const bool png = std::string_view(argv[2]).ends_with(".png");

    std::vector<zx::Picture> pictures;  // one for a picture file, several for a tape …
    zx::Image image;                    // width × height pixels 0x00RRGGBB
    std::vector<uint8_t> file;          // the encoded file
    zx::Outcome outcome = zx::openFile(argv[1], bytes, pictures);
    if (outcome == zx::Outcome::ok) outcome = pictures.front().draw(zx::Operations{}, image);
    if (outcome == zx::Outcome::ok)
        outcome = zx::encode(image, png ? zx::Format::png : zx::Format::bmp, file);
    if (outcome != zx::Outcome::ok) {
        std::fprintf(stderr, "%s: %s\n", argv[1], zx::outcomeText(outcome));
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    if (!out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size())).flush()) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
