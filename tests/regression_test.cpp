// SPDX-License-Identifier: GPL-2.0-or-later
// Replays fuzz cases in process, through the same zx::cli::run and the same checks as the fuzzer:
// every seed file with each output choice and a spread of options, and every input kept in
// tests/regressions/ (inputs that once broke a run, in the fuzzer's input layout).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/load.h"
#include "support/input.h"
#include "containers/hobeta.h"
#include "kinds/registry.h"
#include "app/run.h"
#include "support/fuzz_case.h"
#include "support/seeds.h"
#include "helpers.h"

namespace zx {
namespace {

struct Replayed {
    int status;
    std::string fault;
};

Replayed replay(fuzz::Case c) {
    const fuzz::Sizes sizes = fuzz::prepare(c);
    MemoryFiles files = fuzz::files(c);
    std::ostringstream printed;
    const int status = run(fuzz::words(c), files, printed);
    return {status, fuzz::check(c, sizes, files, status, printed.str())};
}

fuzz::Case caseFor(const seeds::Seed& seed, fuzz::Output output, const fuzz::Options& options) {
    const std::vector<uint8_t> bytes =
        fuzz::encode(fuzz::nameIndexFor(seed.extension), output, options, seed.content);
    return fuzz::decode(bytes);
}

// Each seed is taken for the kind it was made for, and every kind has seeds.
TEST(Seeds, EachIsRecognisedAsItsKind) {
    const std::vector<seeds::Seed> all = seeds::kindSeeds();
    for (const seeds::Seed& seed : all) {
        InputBuffer buffer = test::inputOf(seed.content);
        std::optional<std::string> extension = extensionOf(seed.stem + seed.extension);
        uint64_t length = seed.content.size();
        if (extension && extension->starts_with(".$"))
            unwrapHobeta(buffer, extension, length);
        const RecognitionRule* rule = recognise(extension, buffer, length);
        ASSERT_NE(rule, nullptr) << seed.stem << seed.extension;
        EXPECT_EQ(std::string(rule->name), seed.kind) << seed.stem << seed.extension;
    }
    for (const char* kind : {"StandardScreen", "GigaScreen", "TricolorScreen", "FontSheet",
                             "Packed888Screen", "LcmpScreen", "BitSpriteFile", "ChunkyScreen",
                             "ChunkyByteScreen", "MulticolorScreen", "MulticolorGigaScreen"}) {
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const seeds::Seed& s) {
            return s.kind == kind;
        })) << kind;
    }
}

// A sound file of any kind converts under every option set; a refusing output name fails with
// "Cannot create" and leaves the input as it was.
TEST(Seeds, ConvertWithEveryOptionAndOutput) {
    fuzz::Options plain;
    fuzz::Options all;
    all.flash = all.inverse = all.rescale = all.bilinear = all.oneWord = true;
    all.modeSteps = 300;
    all.scalePercent = 333;
    fuzz::Options small;
    small.rescale = true;
    small.modeSteps = 1;
    small.scalePercent = 1;
    // Whole magnifications have paths of their own in the rescaler.
    fuzz::Options doubled;
    doubled.rescale = true;
    doubled.scalePercent = 200;
    fuzz::Options quadrupled = doubled;
    quadrupled.bilinear = quadrupled.inverse = true;
    quadrupled.scalePercent = 400;
    // Long options: a batch of two inputs into an output folder, and a flashing GIF.
    fuzz::Options batch = doubled;
    batch.batch = true;
    fuzz::Options gif;
    gif.gif = gif.flash = true;
    for (const seeds::Seed& seed : seeds::kindSeeds()) {
        for (const fuzz::Options& options : {plain, all, small, doubled, quadrupled, batch, gif}) {
            for (const fuzz::Output output :
                 {fuzz::Output::derived, fuzz::Output::named, fuzz::Output::sameAsInput,
                  fuzz::Output::unwritable}) {
                const fuzz::Case c = caseFor(seed, output, options);
                SCOPED_TRACE(c.inputName + " " + seed.stem + " output " +
                             std::to_string(int(output)) + " options " + fuzz::words(c).at(1));
                const Replayed r = replay(c);
                EXPECT_EQ(r.fault, "");
                EXPECT_EQ(r.status, output == fuzz::Output::unwritable && !options.batch ? 1 : 0);
            }
        }
    }
}

TEST(Regressions, KeptInputsPassTheRunChecks) {
    const std::filesystem::path dir = ZXCONV_REGRESSIONS;
    int replayed = 0;
    if (std::filesystem::is_directory(dir)) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
            SCOPED_TRACE(entry.path().filename().string());
            const Replayed r = replay(fuzz::decode(test::readBytes(entry.path().string())));
            EXPECT_EQ(r.fault, "");
            ++replayed;
        }
    }
    if (replayed == 0) GTEST_SKIP() << "no kept inputs in " << dir;
}

}  // namespace
}  // namespace zx
