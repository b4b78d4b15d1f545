// SPDX-License-Identifier: GPL-2.0-or-later
// Benchmarks of the converter's core paths, each read against the cost of merely writing its
// output: filling a pixel buffer of the same size with one value (49152 pixels for a 256 x 192
// picture, W x H for a rescale). Each figure alternates the operation and its floor, iteration by
// iteration, and reports the median of the ratios of each pair, so a busy machine slows both
// alike and one run gives stable ratios. The summary at the end is a table of the ratios against
// their targets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/run.h"
#include "support/input.h"
#include "support/pictures.h"
#include "app/files.h"
#include "image/screen_image.h"
#include "kinds/standard_screen.h"
#include "image/palette.h"
#include "kinds/chunky_screen.h"
#include "kinds/registry.h"
#include "kinds/evolution_screen.h"
#include "kinds/next_screen.h"
#include "kinds/profi_screen.h"
#include "kinds/timex_screen.h"
#include "kinds/ulaplus_screen.h"
#include "kinds/font_sheet.h"
#include "kinds/giga_screen.h"
#include "kinds/multicolor_giga_screen.h"
#include "kinds/multicolor_screen.h"
#include "kinds/planes.h"
#include "kinds/tricolor_screen.h"
#include "packed/bit_sprite_file.h"
#include "packed/lcmp_screen.h"
#include "packed/packed888_screen.h"

namespace zx::bench {
namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The floor: one pass of std::fill over a pixel buffer of the figure's output size.
class Floor {
public:
    explicit Floor(size_t pixels) : pixels_(pixels) {}
    void run() {
        std::fill(pixels_.begin(), pixels_.end(), ++value_);
        benchmark::DoNotOptimize(pixels_.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<uint32_t> pixels_;
    uint32_t value_ = 0;
};

// One figure: `prepare()` makes what the operation works on (untimed), `operation(subject)` is
// timed, then the subject is dropped (untimed) and the floor is timed.
template <class Prepare, class Operation>
void measure(benchmark::State& state, size_t floorPixels, double target, Prepare prepare,
             Operation operation) {
    Floor floor(floorPixels);
    std::vector<double> operationTimes, floorTimes;
    for (auto _ : state) {
        auto subject = prepare();
        const auto start = Clock::now();
        operation(subject);
        benchmark::ClobberMemory();
        const auto done = Clock::now();
        subject = {};
        const auto floorStart = Clock::now();
        floor.run();
        const auto floorDone = Clock::now();
        state.SetIterationTime(seconds(start, done));
        operationTimes.push_back(seconds(start, done));
        floorTimes.push_back(seconds(floorStart, floorDone));
    }
    // Each operation is read against the floor measured right after it, under the same load.
    std::vector<double> ratios(operationTimes.size());
    for (size_t k = 0; k < ratios.size(); ++k) {
        ratios[k] = floorTimes[k] > 0 ? operationTimes[k] / floorTimes[k] : 0;
    }
    state.counters["median_us"] = median(operationTimes) * 1e6;
    state.counters["floor_us"] = median(floorTimes) * 1e6;
    state.counters["ratio"] = median(ratios);
    state.counters["target"] = target;
}

// The input buffer a kind is built from: the 49152 zero-padded bytes the loader hands over.

template <size_t N>
std::shared_ptr<InputBuffer> inputOf(const std::array<uint8_t, N>& bytes) {
    static_assert(N <= kInputBufferSize);
    auto buffer = std::make_shared<InputBuffer>();
    std::copy(bytes.begin(), bytes.end(), buffer->begin());
    return buffer;
}

std::shared_ptr<InputBuffer> inputOf(const std::vector<uint8_t>& bytes) {
    auto buffer = std::make_shared<InputBuffer>();
    std::copy_n(bytes.begin(), std::min(bytes.size(), buffer->size()), buffer->begin());
    return buffer;
}

using Builder = std::unique_ptr<ScreenImage> (*)(InputBytes);

struct Limits {
    double construction;
    double redraw;
};
constexpr Limits kPlain{2.0, 2.0};
constexpr Limits kTwoPasses{3.0, 3.0};
constexpr Limits kPacked{3.0, 2.0};

// Construction (decode and first drawing) of one kind, and a redraw: `render` of an object whose
// flash phase was toggled.
void registerKind(const std::string& kind, Builder builder, std::shared_ptr<InputBuffer> input,
                  Limits limits) {
    benchmark::RegisterBenchmark(("construct/" + kind).c_str(), [=](benchmark::State& state) {
        measure(
            state, kImagePixels, limits.construction, [] { return std::unique_ptr<ScreenImage>(); },
            [&](std::unique_ptr<ScreenImage>& image) { image = builder(*input); });
    })->UseManualTime();
    benchmark::RegisterBenchmark(("redraw/" + kind).c_str(), [=](benchmark::State& state) {
        std::shared_ptr<ScreenImage> image(builder(*input));
        image->toggleFlash();
        measure(
            state, kImagePixels, limits.redraw, [&] { return image; },
            [](std::shared_ptr<ScreenImage>& subject) { subject->render(); });
    })->UseManualTime();
}

// `count` busy bytes: screens' bytes one after another, as makeBusyBytes gives them.
std::vector<uint8_t> makeBusyVector(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes;
    for (uint32_t k = 0; bytes.size() < count; ++k) {
        const auto screen = makeBusyScreen(seed + k);
        bytes.insert(bytes.end(), screen.begin(), screen.end());
    }
    bytes.resize(count);
    return bytes;
}

// The same for a kind that reads its file itself, of `size` pixels: its floor fills that many.
void registerFileKind(const std::string& kind, FileBuilder builder, std::vector<uint8_t> file,
                      PictureSize size) {
    const size_t pixels = size_t(size.width) * size_t(size.height);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(file));
    benchmark::RegisterBenchmark(("construct/" + kind).c_str(), [=](benchmark::State& state) {
        measure(
            state, pixels, kTwoPasses.construction, [] { return std::unique_ptr<ScreenImage>(); },
            [&](std::unique_ptr<ScreenImage>& image) { image = builder(*bytes); });
    })->UseManualTime();
}

// A standard screen drawn again in a chosen palette (the kit's tables of a palette file).
void registerPaletteRedraw(std::shared_ptr<InputBuffer> input) {
    benchmark::RegisterBenchmark("redraw/StandardScreen in a palette file", [=](benchmark::State& state) {
        const auto busy = makeBusyBytes<48>(20);
        const std::vector<uint8_t> colours(busy.begin(), busy.end());
        std::shared_ptr<ScreenImage> image(build<StandardScreen>(*input));
        image->usePalette(paletteFromFile(colours, "busy.pal"));
        measure(
            state, kImagePixels, kPlain.redraw, [&] { return image; },
            [](std::shared_ptr<ScreenImage>& subject) { subject->render(); });
    })->UseManualTime();
}

void registerRescales(std::shared_ptr<InputBuffer> input) {
    for (const bool bilinear : {false, true}) {
        for (const int percent : {200, 400, 1000}) {
            const std::string name = std::string("rescale/") +
                                     (bilinear ? "bilinear/" : "nearest/") +
                                     std::to_string(percent);
            const size_t outputPixels =
                size_t(percent * kWidth / 100) * size_t(percent * kHeight / 100);
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                measure(
                    state, outputPixels, bilinear ? 6.0 : 1.5,
                    [&] { return build<StandardScreen>(*input); },
                    [&](std::unique_ptr<ScreenImage>& image) {
                        image->rescale(percent, bilinear);
                    });
            })->UseManualTime();
        }
    }
}

// The whole load -> operations -> save path of one command line, into files held in memory.
void registerWholeRun(const std::string& name, std::vector<std::string> words,
                      std::string inputName, std::vector<uint8_t> inputBytes) {
    benchmark::RegisterBenchmark(("run/" + name).c_str(), [=](benchmark::State& state) {
        cli::MemoryFiles files;
        files.files[inputName] = inputBytes;
        std::ostream nowhere(nullptr);
        measure(
            state, kImagePixels, 0, [] { return 0; },
            [&](int&) { benchmark::DoNotOptimize(cli::run(words, files, nowhere)); });
    })->UseManualTime();
}

// Prints the console figures as they come, and at the end the table of ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto value = [&](const char* counter) {
                const auto found = run.counters.find(counter);
                return found == run.counters.end() ? 0.0 : double(found->second);
            };
            std::string name = run.benchmark_name();
            const size_t suffix = name.rfind("/manual_time");
            if (suffix != std::string::npos) name.erase(suffix);
            rows_.push_back(
                {name, value("median_us"), value("floor_us"), value("ratio"), value("target")});
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "\n| figure | median µs | floor µs | ratio | target |\n|---|---:|---:|---:|---:|\n");
        for (const Row& row : rows_) {
            char target[32] = "—";
            if (row.target > 0) {
                std::snprintf(target, sizeof target, "≤ %.1f%s", row.target,
                              row.ratio > row.target ? " (missed)" : "");
            }
            std::printf("| %s | %.1f | %.1f | %.2f | %s |\n", row.name.c_str(), row.median,
                        row.floor, row.ratio, target);
        }
    }

private:
    struct Row {
        std::string name;
        double median, floor, ratio, target;
    };
    std::vector<Row> rows_;
};

void registerAll() {
    const auto screen = makeBusyScreen(1);
    const auto screenInput = inputOf(screen);
    registerKind("StandardScreen", build<StandardScreen>, screenInput, kPlain);
    registerKind("FontSheet", build<FontSheet>, inputOf(makeBusyBytes<kCharacterSetBytes>(2)),
                 kPlain);
    registerKind("GigaScreen", build<GigaScreen>, inputOf(makeBusyBytes<kGigaScreenBytes>(3)),
                 kTwoPasses);
    registerKind("TricolorScreen", build<TricolorScreen>,
                 inputOf(makeBusyPlanes(4, Layout::normal)), kPlain);
    registerKind("MulticolorScreen", build<MulticolorScreen>,
                 inputOf(makeBusyBytes<kMulticolorBytes>(5)), kPlain);
    registerKind("MulticolorGigaScreen", build<MulticolorGigaScreen>,
                 inputOf(makeBusyBytes<kMulticolorGigaBytes>(6)), kTwoPasses);
    registerKind("ChunkyScreen", build<ChunkyScreen>, inputOf(makeBusyBytes<kChunkBlockBytes>(7)),
                 kPlain);
    registerKind("ChunkyByteScreen", build<ChunkyByteScreen>,
                 inputOf(makeBusyBytes<kChunkLevelBytes>(8)), kPlain);
    registerKind("LcmpScreen", build<LcmpScreen>, inputOf(busyLcmpFile()), kPacked);
    registerKind("Packed888Screen", build<Packed888Screen>, inputOf(busy888File()), kPacked);
    registerKind("BitSpriteFile", build<BitSpriteFile>, inputOf(busyBitFile()), kPacked);
    registerFileKind("TimexHiColourScreen", buildFromFile<TimexHiColourScreen>,
                     makeBusyVector(kTimexHiColourBytes, 21), kScreenPicture);
    registerFileKind("TimexHiResScreen", buildFromFile<TimexHiResScreen>,
                     makeBusyVector(kTimexHiResBytes, 22), kTimexHiResPicture);
    registerFileKind("TimexHiResGigaScreen", buildFromFile<TimexHiResGigaScreen>,
                     makeBusyVector(kTimexHiResGigaBytes, 23), kTimexHiResPicture);
    registerFileKind("UlaPlusScreen", buildFromFile<UlaPlusScreen>,
                     makeBusyVector(kUlaPlusScreenBytes, 24), kScreenPicture);
    registerFileKind("UlaPlusHiColourScreen", buildFromFile<UlaPlusHiColourScreen>,
                     makeBusyVector(kUlaPlusHiColourBytes, 25), kScreenPicture);
    std::vector<uint8_t> grf = makeBusyVector(kProfiHeaderBytes + 512 * 240 / 4, 26);
    grf[0] = 0, grf[1] = 2, grf[2] = 240, grf[3] = 0, grf[9] = 19;
    registerFileKind("ProfiScreen", buildFromFile<ProfiScreen>, grf, {512, 240});
    std::vector<uint8_t> sxg = makeBusyVector(16 + 512 + 320 * 256, 27);
    const uint8_t header[16] = {0x7F, 'S', 'X', 'G', 1, 0, 0, 2, 0x40, 1, 0, 1, 2, 0, 0, 2};
    std::copy(std::begin(header), std::end(header), sxg.begin());
    registerFileKind("EvolutionScreen", buildFromFile<EvolutionScreen>, sxg, {320, 256});
    registerFileKind("NextImage", buildFromFile<NextImage>, makeBusyVector(kNextImageBytes, 28),
                     kScreenPicture);
    registerFileKind("NextLayer2 320x256", buildFromFile<NextLayer2>,
                     makeBusyVector(81920 + 512, 29), {320, 256});
    registerFileKind("NextLayer2 640x256", buildFromFile<NextLayer2>,
                     makeBusyVector(81920 + 32, 30), {640, 256});
    registerFileKind("NextLoRes", buildFromFile<NextLoRes>, makeBusyVector(12288 + 512, 31),
                     {128, 96});
    registerPaletteRedraw(screenInput);
    registerRescales(screenInput);
    registerWholeRun("StandardScreen", {"zxconv", "in.scr", "out.bmp"}, "in.scr",
                     std::vector<uint8_t>(screen.begin(), screen.end()));
    // Sixteen sprites: the largest mode steps through all of them, each decoded and drawn.
    registerWholeRun("BitSpriteFile -m1", {"zxconv", "-m1", "in.bit", "out.bmp"}, "in.bit",
                     busyBitFile());
    registerWholeRun("BitSpriteFile -m2147483647", {"zxconv", "-m2147483647", "in.bit", "out.bmp"},
                     "in.bit", busyBitFile());
}

}  // namespace
}  // namespace zx::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    zx::bench::registerAll();
    zx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
