/* SPDX-License-Identifier: GPL-2.0-or-later */
/* The least a batch conversion can cost as a process: the files of a folder (one level, in the
   order the folder lists them), each read into a 49152-byte buffer and answered by a file of
   the given size in the output folder, named as zxconv names it (the last extension replaced),
   by the given number of threads taking the files in turn. Plain system calls (open, read,
   write, close), one buffer per thread, nothing but the C library and POSIX threads; so that
   bench/batch.sh can read zxconv's batch against it.

     batch_floor <jobs> <input folder> <output folder> <output bytes> <extension> */
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kInput = 49152, kHeader = 58 };

static char** names;
static size_t count;
static const char* inputFolder;
static const char* outputFolder;
static const char* extension;
static size_t outputBytes;
static atomic_size_t next;
static atomic_int failures;

static void* work(void* unused) {
    (void)unused;
    uint8_t* input = malloc(kInput);
    uint8_t* output = calloc(outputBytes, 1);
    char path[4096];
    if (!input || !output) {
        atomic_fetch_add(&failures, 1);
        return NULL;
    }
    for (;;) {
        const size_t i = atomic_fetch_add(&next, 1);
        if (i >= count) break;
        snprintf(path, sizeof path, "%s/%s", inputFolder, names[i]);
        const int in = open(path, O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            atomic_fetch_add(&failures, 1);
            continue;
        }
        const ssize_t got = read(in, input, kInput);
        close(in);
        if (got < 0) {
            atomic_fetch_add(&failures, 1);
            continue;
        }
        /* Something of the input in the output, so that the read cannot be left out. */
        memset(output + kHeader, input[0] ^ (uint8_t)got, 64);
        const char* dot = strrchr(names[i], '.');
        const int stem = dot && dot != names[i] ? (int)(dot - names[i]) : (int)strlen(names[i]);
        snprintf(path, sizeof path, "%s/%.*s.%s", outputFolder, stem, names[i], extension);
        const int out = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out < 0) {
            atomic_fetch_add(&failures, 1);
            continue;
        }
        size_t done = 0;
        while (done < outputBytes) {
            const ssize_t wrote = write(out, output + done, outputBytes - done);
            if (wrote <= 0) break;
            done += (size_t)wrote;
        }
        if (close(out) != 0 || done < outputBytes) atomic_fetch_add(&failures, 1);
    }
    free(output);
    free(input);
    return NULL;
}

int main(int argc, char** argv) {
    if (argc != 6) {
        fputs("usage: batch_floor <jobs> <input folder> <output folder> <output bytes> <extension>\n",
              stderr);
        return 2;
    }
    const int jobs = atoi(argv[1]);
    inputFolder = argv[2];
    outputFolder = argv[3];
    outputBytes = (size_t)strtoull(argv[4], NULL, 10);
    extension = argv[5];
    if (jobs < 1 || outputBytes < kHeader + 64) return 2;

    DIR* folder = opendir(inputFolder);
    if (!folder) return 1;
    size_t capacity = 1024;
    names = malloc(capacity * sizeof *names);
    for (struct dirent* entry; names && (entry = readdir(folder));) {
        if (entry->d_name[0] == '.') continue;
        if (count == capacity) {
            capacity *= 2;
            names = realloc(names, capacity * sizeof *names);
            if (!names) break;
        }
        names[count++] = strdup(entry->d_name);
    }
    closedir(folder);
    if (!names) return 1;
    mkdir(outputFolder, 0777);

    pthread_t* threads = malloc((size_t)jobs * sizeof *threads);
    if (!threads) return 1;
    for (int t = 0; t < jobs; ++t) pthread_create(&threads[t], NULL, work, NULL);
    for (int t = 0; t < jobs; ++t) pthread_join(threads[t], NULL);
    free(threads);
    for (size_t i = 0; i < count; ++i) free(names[i]);
    free(names);
    const int failed = atomic_load(&failures);
    if (failed) fprintf(stderr, "%d failed\n", failed);
    return failed ? 1 : 0;
}
