/* SPDX-License-Identifier: GPL-2.0-or-later */
/* A C99 caller of the library: opens a picture file by its path (with the default settings), draws its first picture with
   the default operations, encodes it as BMP and writes the bytes to the path given.

       c_api_c99 INPUT OUTPUT.bmp

   Built with -std=c99 -pedantic and every warning an error, it shows that the C part of the
   header is C99 alone; its output is compared byte for byte with the executable's. */
#include <stdio.h>

#include "zxconv/zxconv.h"

static int fail(const char* step, int outcome) {
    fprintf(stderr, "c_api_c99: %s: %s (%d)\n", step, zxconv_outcome_text(outcome), outcome);
    return 1;
}

static int writeFile(const char* path, const uint8_t* bytes, size_t size) {
    FILE* out = fopen(path, "wb");
    int written;
    if (!out) return 0;
    written = fwrite(bytes, 1, size, out) == size;
    return fclose(out) == 0 && written;
}

int main(int argc, char** argv) {
    zxconv_file* file = NULL;
    zxconv_image* image = NULL;
    uint8_t* bytes = NULL;
    size_t size = 0;
    zxconv_operations operations = zxconv_default_operations();
    zxconv_settings settings = zxconv_default_settings();
    int outcome;
    if (argc != 3) {
        fprintf(stderr, "usage: c_api_c99 INPUT OUTPUT.bmp\n");
        return 2;
    }
    outcome = zxconv_open_path_with(argv[1], &settings, &file);
    if (outcome != ZXCONV_OK) return fail("open", outcome);
    if (zxconv_picture_count(file) == 0) {
        zxconv_file_free(file);
        return fail("count", ZXCONV_NO_PICTURE);
    }
    printf("%s: %s\n", argv[1], zxconv_picture_kind(file, 0));
    outcome = zxconv_draw(file, 0, &operations, &image);
    zxconv_file_free(file);
    if (outcome != ZXCONV_OK) return fail("draw", outcome);
    outcome = zxconv_encode(image, ZXCONV_BMP, &bytes, &size);
    zxconv_image_free(image);
    if (outcome != ZXCONV_OK) return fail("encode", outcome);
    outcome = writeFile(argv[2], bytes, size) ? ZXCONV_OK : ZXCONV_CANNOT_CREATE;
    zxconv_bytes_free(bytes);
    if (outcome != ZXCONV_OK) return fail("write", outcome);
    printf("%s: %lu bytes of BMP\n", argv[2], (unsigned long)size);
    return 0;
}
