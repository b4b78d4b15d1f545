/* SPDX-License-Identifier: GPL-2.0-or-later */
/* The least a conversion of a standard screen can cost as a process: read the input file whole
   into a 49152-byte buffer, fill a 256 x 192 picture of 32-bit pixels with one value, and write
   it as a file of 196666 bytes (58 bytes of headers and the pixels). A C program with nothing
   but the C library, so that its start-up is the least a program's can be; bench/compare.sh
   reads the converter's wall time and peak memory against this program's. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kInput = 49152, kHeader = 58, kPixels = 256 * 192, kLength = kHeader + 4 * kPixels };

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: floor_program <infile> <outfile>\n", stderr);
        return 1;
    }
    uint8_t* input = calloc(kInput, 1);
    uint8_t* file = calloc(kLength, 1);
    if (!input || !file) return 1;
    FILE* in = fopen(argv[1], "rb");
    if (!in) return 1;
    const size_t got = fread(input, 1, kInput, in);
    fclose(in);

    memset(file + kHeader, (int)(uint8_t)(got ^ input[0]), 4 * (size_t)kPixels);
    FILE* out = fopen(argv[2], "wb");
    if (!out) return 1;
    const int written = fwrite(file, 1, kLength, out) == kLength;
    const int closed = fclose(out) == 0;
    free(file);
    free(input);
    return written && closed ? 0 : 1;
}
