// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the busy input files that bench/compare.sh converts: a standard screen (busy.scr), a
// sprite file of 16 sprites (busy.bit), one of 200 one-cell sprites (sprites200.bit), an
// LCMP-packed screen (busy.plc) and a packed 888 picture (busy.888), into the directory given;
// and the art set (art-<name>.scr) and the test card (testcard.scr), the pictures of the size
// table of bench/png_sizes.sh.
#include <cstdio>
#include <string>
#include <vector>

#include "support/pictures.h"
#include "samples/testcard.h"
#include "support/art.h"

namespace {

// 200 sprites of one cell each, with attributes, every one of its own bytes.
std::vector<uint8_t> oneCellSprites() {
    std::vector<zx::test::BitSprite> sprites;
    zx::bench::Noise noise(200);
    for (int k = 0; k < 200; ++k) {
        zx::test::BitSprite sprite{1, 1, true, {}, {uint8_t(noise.byte() & 0x7F)}};
        for (int line = 0; line < 8; ++line) sprite.lines.push_back(noise.byte());
        sprites.push_back(sprite);
    }
    return zx::test::makeBitFile(sprites);
}

bool write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bench_files <directory>\n", stderr);
        return 1;
    }
    using namespace zx;
    const std::string directory = std::string(argv[1]) + "/";
    const auto screen = bench::makeBusyScreen(1);
    bool ok =
        write(directory + "busy.scr", std::vector<uint8_t>(screen.begin(), screen.end())) &&
        write(directory + "busy.bit", bench::busyBitFile()) &&
        write(directory + "sprites200.bit", oneCellSprites()) &&
        write(directory + "busy.plc", bench::busyLcmpFile()) &&
        write(directory + "busy.888", bench::busy888File());
    const auto card = makeTestCard();
    ok = ok && write(directory + "testcard.scr", std::vector<uint8_t>(card.begin(), card.end()));
    for (const art::Piece& piece : art::kPieces) {
        const auto art = piece.make();
        ok = ok && write(directory + "art-" + piece.name + ".scr",
                         std::vector<uint8_t>(art.begin(), art.end()));
    }
    return ok ? 0 : 1;
}
