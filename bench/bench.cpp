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
#include "kinds/registry.h"
#include "kinds/standard_screen.h"
#include "image/palette.h"
#include "kinds/chunky_screen.h"
#include "kinds/registry.h"
#include "kinds/evolution_screen.h"
#include "kinds/next_screen.h"
#include "kinds/profi_screen.h"
#include "kinds/timex_screen.h"
#include "kinds/ulaplus_screen.h"
#include "kinds/zxp_screen.h"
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

// A big font set of 256 characters of 1 x 1 cells, coloured, each 12 bytes after the offsets.
std::vector<uint8_t> busyChx() {
    const auto busy = makeBusyBytes<kInputBufferSize>(40);
    std::vector<uint8_t> file(busy.begin(), busy.begin() + 517 + 256 * 12);
    file[0] = 'C', file[1] = 'H', file[2] = 'X', file[3] = 0, file[4] = 0;
    for (size_t c = 0; c < 256; ++c) {
        const size_t at = 517 + c * 12;
        file[5 + 2 * c] = uint8_t(at), file[6 + 2 * c] = uint8_t(at >> 8);
        file[at] = 0, file[at + 1] = 1, file[at + 2] = 1;
    }
    return file;
}

// A BSP gigascreen pair with stored borders of short runs (counts 3 to 7: 16 to 20 pairs).
std::vector<uint8_t> busyBsp() {
    const auto busy = makeBusyBytes<kInputBufferSize>(41);
    std::vector<uint8_t> file(busy.begin(), busy.begin() + 13896 + 2 * 4000);
    file[0] = 'b', file[1] = 's', file[2] = 'p', file[3] = 0xC0;
    for (size_t i = 13896; i < file.size(); ++i) file[i] = uint8_t((3 + i % 5) << 3 | (busy[i] & 7));
    file[70] = uint8_t(13896 + 4000), file[71] = uint8_t((13896 + 4000) >> 8);
    return file;
}

// A kind by its registry name, as a Builder.
template <Kind kind>
std::unique_ptr<ScreenImage> buildKind(InputBytes input) {
    return zx::buildKind(kind, input);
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
constexpr Limits kFamily{3.0, 3.0};  // the Spectrum family's other pictures

// Construction (decode and first drawing) of one kind, and a redraw: `render` of an object whose
// flash phase was toggled.
void registerKind(const std::string& kind, Builder builder, std::shared_ptr<InputBuffer> input,
                  Limits limits, size_t pixels = kImagePixels) {
    benchmark::RegisterBenchmark(("construct/" + kind).c_str(), [=](benchmark::State& state) {
        measure(
            state, pixels, limits.construction, [] { return std::unique_ptr<ScreenImage>(); },
            [&](std::unique_ptr<ScreenImage>& image) { image = builder(*input); });
    })->UseManualTime();
    benchmark::RegisterBenchmark(("redraw/" + kind).c_str(), [=](benchmark::State& state) {
        std::shared_ptr<ScreenImage> image(builder(*input));
        image->toggleFlash();
        measure(
            state, pixels, limits.redraw, [&] { return image; },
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

// A busy multicolour picture as ZX-Paintbrush text in its extended form, CR LF lines: the
// longest text a 256 x 192 picture has but for a palette line.
std::vector<uint8_t> busyZxp() {
    const std::vector<uint8_t> picture = makeBusyVector(kMulticolorBytes, 32);
    std::string text = "ZX-Paintbrush extended image\r\n\r\n";
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) text += picture[size_t(32 * y + x / 8)] >> (7 - x % 8) & 1 ? '1' : '0';
        text += "\r\n";
    }
    text += "\r\n";
    constexpr char kHex[] = "0123456789abcdef";
    for (int y = 0; y < kHeight; ++y) {
        for (int c = 0; c < 32; ++c) {
            const uint8_t a = picture[kBitmapBytes + size_t(32 * y + c)];
            if (c) text += ' ';
            text += kHex[a >> 4];
            text += kHex[a & 15];
        }
        text += "\r\n";
    }
    return {text.begin(), text.end()};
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
    // The Spectrum family's other pictures: busy bytes under each header, a fill of their own
    // size as the floor.
    const auto headed = [](size_t length, uint32_t seed, std::vector<uint8_t> header) {
        const auto busy = makeBusyBytes<kInputBufferSize>(seed);
        std::vector<uint8_t> bytes(busy.begin(), busy.begin() + std::ptrdiff_t(length));
        std::copy(header.begin(), header.end(), bytes.begin());
        return inputOf(bytes);
    };
    constexpr size_t kBorderPixels = 384 * 304;
    registerKind("Multicolor8x1Screen", buildKind<Kind::Multicolor8x1Screen>, headed(12288, 20, {}), kFamily);
    registerKind("Multicolor8x2Screen", buildKind<Kind::Multicolor8x2Screen>, headed(9216, 21, {}), kFamily);
    registerKind("Multicolor8x4Screen", buildKind<Kind::Multicolor8x4Screen>, headed(7680, 22, {}), kFamily);
    registerKind("MultiArtistScreen mg1", buildKind<Kind::MultiArtistScreen>, headed(19456, 23, {'M', 'G', 'H', 1, 1}), kFamily);
    registerKind("MultiArtistScreen mg4", buildKind<Kind::MultiArtistScreen>, headed(15616, 24, {'M', 'G', 'H', 1, 4}), kFamily);
    registerKind("AttributeScreen", buildKind<Kind::AttributeScreen>, headed(768, 25, {}), kFamily);
    registerKind("AttributeGigaScreen", buildKind<Kind::AttributeGigaScreen>, headed(1628, 26, {}), kFamily);
    registerKind("TricolorBrgScreen", buildKind<Kind::TricolorBrgScreen>, headed(18432, 27, {}), kFamily);
    registerKind("StellarScreen", buildKind<Kind::StellarScreen>, headed(3072, 28, {}), kFamily);
    registerKind("ChrDollarScreen 32x24x18", buildKind<Kind::ChrDollarScreen>, headed(7 + 768 * 18, 29, {'c', 'h', 'r', '$', 32, 24, 18}), kFamily);
    registerKind("BigFontSheet", buildKind<Kind::BigFontSheet>, inputOf(busyChx()), kFamily, 128 * 128);
    registerKind("SsciiScreen", buildKind<Kind::SsciiScreen>, headed(2452, 30, {'Z', 'X', '_', 'S', 'S', 'C', 'I', 'I'}), kFamily);
    registerKind("SevScreen 256x192", buildKind<Kind::SevScreen>, headed(14 + 768 * 9, 31, {'S', 'e', 'v', 0, 0, 0, 1, 0, 0, 0, 0, 1, 192, 0}), kFamily);
    registerKind("BorderScreen", buildKind<Kind::BorderScreen>, headed(11136, 32, {}), kFamily, kBorderPixels);
    registerKind("BorderMulticolorScreen", buildKind<Kind::BorderMulticolorScreen>, headed(11904, 33, {}), kFamily, kBorderPixels);
    registerKind("BspScreen two screens", buildKind<Kind::BspScreen>, inputOf(busyBsp()), kFamily, kBorderPixels);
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
    registerFileKind("ZxpScreen extended", buildFromFile<ZxpScreen>, busyZxp(), kScreenPicture);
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
