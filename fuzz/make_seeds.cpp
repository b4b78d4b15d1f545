// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the seed files: make_seeds fuzz <dir> writes fuzzer inputs (fuzz_case.h layout), each
// seed with a few option sets; make_seeds files <dir> writes each seed as a plain named file and
// a list of the kinds, one "<file> <kind>" a line, in <dir>/kinds.txt.
#include <cstdio>
#include <string>
#include <string_view>

#include "support/fuzz_case.h"
#include "support/container_seeds.h"
#include "support/seeds.h"

namespace {

bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) return false;
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Option sets every seed is tried with: none; all drawing options with a bilinear rescale; the
// most mode steps with a nearest rescale, in one word; magnifications by 2 and by 4.
std::vector<zx::fuzz::Options> optionSets() {
    zx::fuzz::Options plain;
    zx::fuzz::Options drawn;
    drawn.flash = drawn.inverse = drawn.bilinear = drawn.rescale = true;
    drawn.modeSteps = 1;
    drawn.scalePercent = 150;
    zx::fuzz::Options stepped;
    stepped.rescale = stepped.oneWord = true;
    stepped.modeSteps = 300;
    stepped.scalePercent = 37;
    // Whole magnifications by 2 and 4 have paths of their own in the rescaler.
    zx::fuzz::Options doubled;
    doubled.rescale = true;
    doubled.scalePercent = 200;
    zx::fuzz::Options quadrupled = doubled;
    quadrupled.bilinear = quadrupled.flash = true;
    quadrupled.scalePercent = 400;
    // Long options: a batch into an output folder, a flashing GIF, the second picture.
    zx::fuzz::Options batch = doubled;
    batch.batch = true;
    zx::fuzz::Options gif;
    gif.gif = gif.flash = true;
    zx::fuzz::Options second;
    second.secondPicture = true;
    return {plain, drawn, stepped, doubled, quadrupled, batch, gif, second};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 ||
        (std::string_view(argv[1]) != "fuzz" && std::string_view(argv[1]) != "files")) {
        std::fputs("usage: make_seeds fuzz|files <dir>\n", stderr);
        return 2;
    }
    const std::string dir = std::string(argv[2]) + "/";
    const bool fuzz = std::string_view(argv[1]) == "fuzz";
    std::string kinds;
    int n = 0;
    for (const zx::seeds::Seed& seed : zx::seeds::kindSeeds()) {
        ++n;
        if (fuzz) {
            const uint8_t name = zx::fuzz::nameIndexFor(seed.extension);
            int k = 0;
            for (const zx::fuzz::Options& o : optionSets()) {
                const auto output = zx::fuzz::Output(k % 2);
                const std::string file =
                    dir + "seed-" + std::to_string(n) + "-" + std::to_string(k++) + "-" + seed.stem;
                if (!writeFile(file, zx::fuzz::encode(name, output, o, seed.content))) return 1;
            }
        } else {
            const std::string file = std::to_string(n) + "-" + seed.stem + seed.extension;
            if (!writeFile(dir + file, seed.content)) return 1;
            kinds += file + " " + seed.kind + "\n";
        }
    }
    // Containers: each with no options, and asking for its second picture; then the bombs,
    // within the fuzzer's longest input: compressed files of 40 MiB of zeros (about 40 KB), a
    // bzip2 file of 1 GiB (under 1 KB; unpacked only to the 64 MiB bound), and tapes of 12000
    // 4-byte TAP blocks and 49000 one-byte TZX blocks.
    if (fuzz) {
        std::vector<zx::containerseeds::ContainerSeed> seeds = zx::containerseeds::containerSeeds();
        for (auto& bomb : zx::containerseeds::bombSeeds(uint64_t{40} << 20, 12000)) {
            if (bomb.name == "tiny.tzx") bomb.content = zx::containerseeds::tinyBlockTzx(49000);
            seeds.push_back(std::move(bomb));
        }
#if ZXCONV_HAVE_LIBSPECTRUM
        seeds.push_back({"huge.tzx.bz2",
                         zx::containerseeds::bzip2Of(zx::containerseeds::twoScreenTap(),
                                                     uint64_t{1} << 30),
                         {}});
#endif
        for (const zx::containerseeds::ContainerSeed& seed : seeds) {
            ++n;
            const size_t dot = seed.name.find('.');
            const uint8_t name =
                zx::fuzz::nameIndexFor(dot == std::string::npos ? "" : seed.name.substr(dot));
            zx::fuzz::Options second;
            second.secondPicture = true;
            int k = 0;
            for (const zx::fuzz::Options& o : {zx::fuzz::Options{}, second}) {
                const std::string file = dir + "seed-" + std::to_string(n) + "-" +
                                         std::to_string(k++) + "-" + seed.name;
                if (!writeFile(file, zx::fuzz::encode(name, zx::fuzz::Output::derived, o,
                                                      seed.content))) {
                    return 1;
                }
            }
        }
    }
    if (!fuzz && !writeFile(dir + "kinds.txt", std::vector<uint8_t>(kinds.begin(), kinds.end())))
        return 1;
    return 0;
}
