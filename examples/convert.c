/* Converts a ZX Spectrum picture file into a BMP file through the zxconv library's C API,
   rescaled to an optional percentage:   convert_c <infile> <outfile.bmp> [<percent>] */
#include <zxconv/zxconv.h>

#include <stdio.h>
#include <stdlib.h>

static uint8_t input[16 << 20]; /* files up to 16 MiB */

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return fputs("usage: convert_c <in> <out.bmp> [<percent>]\n", stderr), 2;
    FILE* in = fopen(argv[1], "rb");
    if (!in) return perror(argv[1]), 1;
    size_t size = fread(input, 1, sizeof input, in), bmp_size = 0;
    fclose(in);

    zxconv_operations operations = {0, 0, 0, argc == 4 ? atoi(argv[3]) : 100, 0};
    zxconv_file* file = NULL;   /* the pictures of the file */
    zxconv_image* image = NULL; /* the first one drawn */
    uint8_t* bmp = NULL;        /* and encoded */
    int outcome = zxconv_open(argv[1], input, size, &file);
    if (outcome == 0) outcome = zxconv_draw(file, 0, &operations, &image);
    if (outcome == 0) outcome = zxconv_encode(image, ZXCONV_BMP, &bmp, &bmp_size);
    FILE* out = outcome == 0 ? fopen(argv[2], "wb") : NULL;
    int written = out && fwrite(bmp, 1, bmp_size, out) == bmp_size;
    if (out && fclose(out) != 0) written = 0;
    if (outcome != 0) fprintf(stderr, "%s: %s\n", argv[1], zxconv_outcome_text(outcome));
    else if (!written) perror(argv[2]);
    zxconv_bytes_free(bmp);
    zxconv_image_free(image);
    zxconv_file_free(file);
    return outcome != 0 || !written;
}
