// SPDX-License-Identifier: GPL-2.0-or-later
// The writers in-process: the bytes of a PNG or GIF file of a picture against those of its BMP
// file, on a busy standard screen, the noise screen and the test card, unscaled and magnified to
// 400 % (nearest). Each figure alternates the writer and the BMP writer iteration by iteration
// and reports the median of the ratios of each pair ("ratio"), so a busy machine slows both
// alike; "bytes" is the size of the file. The whole-process ratio (start-up, reading, writing the
// file) is bench/compare.sh's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "samples/testcard.h"
#include "support/art.h"
#include "support/pictures.h"
#include "writers/writers.h"
#include "zxconv/zxconv.h"

namespace zx::bench {
namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

Image drawn(const std::vector<uint8_t>& screen, int32_t scale) {
    std::vector<Picture> pictures;
    Image image;
    if (openFile("pic.scr", screen, pictures) != Outcome::ok) return image;
    Operations operations;
    operations.scalePercent = scale;
    if (pictures.front().draw(operations, image) != Outcome::ok) return Image();
    return image;
}

template <size_t n>
std::vector<uint8_t> bytesOf(const std::array<uint8_t, n>& screen) {
    return std::vector<uint8_t>(screen.begin(), screen.end());
}

std::vector<uint8_t> pictureBytes(int which) {
    switch (which) {
    case 0:
        return bytesOf(makeBusyScreen(1));
    case 1:
        return bytesOf(art::noise());
    default:
        return bytesOf(makeTestCard());
    }
}
const char* const kPictureNames[] = {"busy", "noise", "testcard"};

void writer(benchmark::State& state, Format format) {
    const int which = int(state.range(0));
    const int32_t scale = int32_t(state.range(1));
    const Image image = drawn(pictureBytes(which), scale);
    if (image.empty()) {
        state.SkipWithError("cannot draw the picture");
        return;
    }
    const Image* frames[] = {&image};
    std::vector<double> ratios;
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out, bmp;
        const auto start = Clock::now();
        const Outcome outcome = format == Format::gif ? encodeFrames(frames, out)
                                                      : encode(image, format, out);
        benchmark::DoNotOptimize(out.data());
        const auto middle = Clock::now();
        encode(image, Format::bmp, bmp);
        benchmark::DoNotOptimize(bmp.data());
        const auto end = Clock::now();
        if (outcome != Outcome::ok) {
            state.SkipWithError("the writer failed");
            return;
        }
        bytes = out.size();
        ratios.push_back(std::chrono::duration<double>(middle - start).count() /
                         std::chrono::duration<double>(end - middle).count());
    }
    state.counters["ratio"] = median(ratios);
    state.counters["bytes"] = double(bytes);
    state.SetLabel(std::string(kPictureNames[which]) + " at " + std::to_string(scale) + " %");
}

void pictureArguments(benchmark::internal::Benchmark* b) {
    for (int which = 0; which < 3; ++which) {
        for (const int scale : {100, 400}) b->Args({which, scale});
    }
}

BENCHMARK_CAPTURE(writer, png, Format::png)->Apply(pictureArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(writer, gif, Format::gif)->Apply(pictureArguments)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zx::bench

BENCHMARK_MAIN();
