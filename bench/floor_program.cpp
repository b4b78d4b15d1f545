// The least a conversion of a standard screen can cost as a process: read the input file whole
// into a 49152-byte buffer, fill a 256 x 192 picture of 32-bit pixels with one value, and write it
// as a file of 196666 bytes (58 bytes of headers and the pixels). bench/compare.sh reads the
// converter's wall time and peak memory against this program's.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: floor_program <infile> <outfile>\n", stderr);
        return 1;
    }
    constexpr size_t kInput = 49152, kHeader = 58, kPixels = 256 * 192;
    std::unique_ptr<uint8_t[]> input(new uint8_t[kInput]());
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) return 1;
    const size_t got = std::fread(input.get(), 1, kInput, in);
    std::fclose(in);

    std::unique_ptr<uint8_t[]> file(new uint8_t[kHeader + 4 * kPixels]());
    std::fill_n(file.get() + kHeader, 4 * kPixels, uint8_t(got ^ input[0]));
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 1;
    const size_t length = kHeader + 4 * kPixels;
    const bool written = std::fwrite(file.get(), 1, length, out) == length;
    return std::fclose(out) == 0 && written ? 0 : 1;
}
