/* SPDX-License-Identifier: GPL-2.0-or-later */
/* Converts a ZX Spectrum picture file through the zxconv library's C API, rescaled to an optional
   percentage, into the format its output name asks for (BMP, PNG or GIF; BMP for "-", which is
   standard output). The library draws and encodes the picture and hands the whole file to a sink,
   here one that writes it to a stream:   convert_c <infile> <outfile|-> [<percent>] */
#include <zxconv/zxconv.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The sink: the file's pieces, in order, to the stream; anything but 0 fails zxconv_write. */
static int to_stream(void* stream, const zxconv_piece* pieces, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (fwrite(pieces[i].bytes, 1, pieces[i].size, (FILE*)stream) != pieces[i].size) {
            return ZXCONV_CANNOT_CREATE;
        }
    }
    return ZXCONV_OK;
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return fputs("usage: convert_c <in> <out|-> [<percent>]\n", stderr), 2;
    const int to_stdout = strcmp(argv[2], "-") == 0;
    const int asked = zxconv_format_of_name(argv[2]), format = asked < 0 ? ZXCONV_BMP : asked;
    zxconv_operations operations = zxconv_default_operations();
    if (argc == 4) operations.scale_percent = atoi(argv[3]);

    zxconv_file* file = NULL; /* the pictures of the file: its first one is written */
    int outcome = zxconv_open_path(argv[1], &file);
    FILE* out = outcome != ZXCONV_OK ? NULL : to_stdout ? stdout : fopen(argv[2], "wb");
    if (outcome == ZXCONV_OK && !out) outcome = ZXCONV_CANNOT_CREATE;
    if (outcome == ZXCONV_OK) outcome = zxconv_write(file, 0, &operations, format, to_stream, out);
    if (out && (to_stdout ? fflush(out) : fclose(out)) != 0 && outcome == ZXCONV_OK)
        outcome = ZXCONV_CANNOT_CREATE;
    if (outcome != ZXCONV_OK)
        fprintf(stderr, "%s: %s\n", argv[outcome == ZXCONV_CANNOT_CREATE ? 2 : 1],
                zxconv_outcome_text(outcome));
    zxconv_file_free(file);
    return outcome != ZXCONV_OK;
}
