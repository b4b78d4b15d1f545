// SPDX-License-Identifier: GPL-2.0-or-later
// The library under a ceiling on its address space: memory it cannot obtain is ZXCONV_NO_MEMORY,
// never an abort or a signal.
//
// Each case runs in a child process of its own that sets RLIMIT_AS to the case's ceiling, opens
// a standard screen made here, and draws and encodes it one way (zxconv_draw then zxconv_encode,
// zxconv_write to a sink, or zxconv_encode_picture) at one scale, nearest or bilinear. The child
// exits with the outcome; it passes when that is ZXCONV_OK or ZXCONV_NO_MEMORY. A BMP that is
// made is also checked for its size, 58 + 4 × width × height bytes. One line per case:
//
//   ceiling  150 MB  scale  2000 bilinear  write          PNG  no memory
//
// The ceiling cannot work under AddressSanitizer (it reserves terabytes of shadow memory up
// front), so a sanitizer build registers this run as skipped.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "zxconv/zxconv.h"

namespace {

constexpr size_t kMegabyte = size_t(1) << 20;
constexpr int kFormats[] = {ZXCONV_BMP, ZXCONV_PNG, ZXCONV_GIF};

// What a child exits with when the outcome is none of the library's.
constexpr int kCannotLimit = 100;  // setrlimit refused
constexpr int kWrongBmpSize = 101;

enum class Way { drawThenEncode, write, encodePicture };
constexpr Way kWays[] = {Way::drawThenEncode, Way::write, Way::encodePicture};
const char* nameOf(Way way) {
    switch (way) {
    case Way::drawThenEncode: return "draw+encode";
    case Way::write: return "write";
    case Way::encodePicture: return "encode_picture";
    }
    return "";
}

struct Case {
    size_t ceilingMb;
    int32_t scale;
    bool bilinear;
    Way way;
    int format;
};

// A standard screen of 6912 bytes: every other pixel ink, in a check pattern; the attribute rows
// alternate between flashing white on black (0x87) and bright white on black (0x47). Its
// colours, and those of any bilinear rescale of it, are greys: at most 256, so a GIF holds them.
std::vector<uint8_t> makeScreen() {
    std::vector<uint8_t> screen(6912);
    for (size_t i = 0; i < 6144; ++i) screen[i] = (i >> 8) & 1 ? 0x55 : 0xAA;
    for (size_t cell = 0; cell < 768; ++cell) screen[6144 + cell] = (cell / 32) % 2 ? 0x47 : 0x87;
    return screen;
}

// The size of the BMP file of a drawing at this scale.
uint64_t bmpSizeAt(int32_t scale) {
    return 58 + 4 * uint64_t(scale * 256 / 100) * uint64_t(scale * 192 / 100);
}

struct Counted {
    uint64_t bytes = 0;
};

int countPieces(void* context, const zxconv_piece* pieces, size_t count) {
    auto* counted = static_cast<Counted*>(context);
    for (size_t i = 0; i < count; ++i) counted->bytes += pieces[i].size;
    return ZXCONV_OK;
}

// Draws and encodes the screen one way; the outcome, or kWrongBmpSize for a BMP of a wrong size.
int encodeOneWay(const zxconv_file* file, const Case& c) {
    zxconv_operations operations = zxconv_default_operations();
    operations.scale_percent = c.scale;
    operations.bilinear = c.bilinear ? 1 : 0;
    uint64_t made = 0;
    int outcome = ZXCONV_OK;
    switch (c.way) {
    case Way::drawThenEncode: {
        zxconv_image* image = nullptr;
        outcome = zxconv_draw(file, 0, &operations, &image);
        if (outcome != ZXCONV_OK) return outcome;
        uint8_t* bytes = nullptr;
        size_t size = 0;
        outcome = zxconv_encode(image, c.format, &bytes, &size);
        made = size;
        zxconv_bytes_free(bytes);
        zxconv_image_free(image);
        break;
    }
    case Way::write: {
        Counted counted;
        outcome = zxconv_write(file, 0, &operations, c.format, countPieces, &counted);
        made = counted.bytes;
        break;
    }
    case Way::encodePicture: {
        uint8_t* bytes = nullptr;
        size_t size = 0;
        outcome = zxconv_encode_picture(file, 0, &operations, c.format, &bytes, &size);
        made = size;
        zxconv_bytes_free(bytes);
        break;
    }
    }
    if (outcome == ZXCONV_OK && c.format == ZXCONV_BMP && made != bmpSizeAt(c.scale)) {
        return kWrongBmpSize;
    }
    return outcome;
}

// The child's whole work: the ceiling, then the file opened and encoded.
int runChild(const Case& c, const std::vector<uint8_t>& screen) {
    const rlimit ceiling = {c.ceilingMb * kMegabyte, c.ceilingMb * kMegabyte};
    if (setrlimit(RLIMIT_AS, &ceiling) != 0) return kCannotLimit;
    zxconv_file* file = nullptr;
    int outcome = zxconv_open("screen.scr", screen.data(), screen.size(), &file);
    if (outcome == ZXCONV_OK) outcome = encodeOneWay(file, c);
    zxconv_file_free(file);
    return outcome;
}

// How a child ended, in words; `passed` when it exited with ZXCONV_OK or ZXCONV_NO_MEMORY.
std::string ending(int status, bool& passed) {
    passed = false;
    if (WIFSIGNALED(status)) {
        return "FAILED: killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    }
    if (!WIFEXITED(status)) return "FAILED: ended neither by exit nor by signal";
    const int code = WEXITSTATUS(status);
    passed = code == ZXCONV_OK || code == ZXCONV_NO_MEMORY;
    if (code == ZXCONV_OK) return "ok";
    if (code == ZXCONV_NO_MEMORY) return "no memory";
    if (code == kCannotLimit) return "FAILED: setrlimit refused the ceiling";
    if (code == kWrongBmpSize) return "FAILED: a BMP of the wrong size";
    return "FAILED: exit " + std::to_string(code) + " (" + zxconv_outcome_text(code) + ")";
}

enum Result { ok, noMemory, failed };

Result runCase(const Case& c, const std::vector<uint8_t>& screen) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return failed;
    }
    if (child == 0) _exit(runChild(c, screen));
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        std::perror("waitpid");
        return failed;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    bool passed = false;
    const std::string how = ending(status, passed);
    std::printf("ceiling %4zu MB  scale %5d %-8s  %-14s %s  %-9s %6lld ms\n", c.ceilingMb, c.scale,
                c.bilinear ? "bilinear" : "nearest", nameOf(c.way), zxconv_format_title(c.format),
                how.c_str(), static_cast<long long>(ms));
    if (!passed) return failed;
    return WEXITSTATUS(status) == ZXCONV_OK ? ok : noMemory;
}

// Every way and format, both filters, of each scale under each ceiling.
void addCases(std::vector<Case>& cases, std::initializer_list<size_t> ceilingsMb,
              std::initializer_list<int32_t> scales) {
    for (const size_t ceiling : ceilingsMb) {
        for (const int32_t scale : scales) {
            for (const bool bilinear : {false, true}) {
                for (const Way way : kWays) {
                    for (const int format : kFormats) {
                        if (zxconv_format_built_in(format)) {
                            cases.push_back({ceiling, scale, bilinear, way, format});
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

int main() {
    std::vector<Case> cases;
    addCases(cases, {40, 150, 600, 2000}, {1, 37, 100, 400, 1013, 2000, 5000, ZXCONV_MAX_SCALE});
    // Ceilings a few megabytes apart, where the picture's buffers fail one after the other.
    addCases(cases, {8, 12, 16, 20, 24, 28, 32, 36, 44, 52, 60, 68}, {400});
    const std::vector<uint8_t> screen = makeScreen();
    int counts[3] = {};
    for (const Case& c : cases) ++counts[runCase(c, screen)];
    std::printf("%zu cases: %d ok, %d no memory, %d failed\n", cases.size(), counts[ok],
                counts[noMemory], counts[failed]);
    return counts[failed] == 0 && !cases.empty() ? 0 : 1;
}
