// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the project's test card screen: make_testcard <file.scr>
#include <cstdio>

#include "samples/testcard.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_testcard <file.scr>\n", stderr);
        return 2;
    }
    const auto card = zx::makeTestCard();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) return 1;
    const bool written = std::fwrite(card.data(), 1, card.size(), file) == card.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
