// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/indexed_screen.h"

#include <algorithm>

#include "image/palette.h"

namespace zx {

IndexedScreen::IndexedScreen(PictureSize size, int bits)
    : ScreenImage(SourceWrittenWhole{}, size_t(std::max(size.width, 1)) * size_t(std::max(size.height, 1)), size),
      mask_(bits == 4 ? 0x0F : 0xFF) {
    if (ok()) std::fill(source.get(), source.get() + count(), 0);
}

void IndexedScreen::render() {
    const uint8_t* index = source.get();
    for (int32_t y = 0; y < height(); ++y, index += width()) {
        uint32_t* out = pixels.get() + pixelIndex(size(), 0, y);
        for (int32_t x = 0; x < width(); ++x) out[x] = colours256[index[x]];
    }
}

void IndexedScreen::invert() {
    uint8_t* index = source.get();
    for (size_t i = 0; i < count(); ++i) index[i] ^= mask_;
}

void IndexedScreen::usePalette(std::shared_ptr<const Palette> chosen) {
    palette = std::move(chosen);
    if (palette->fromFile) {
        std::copy_n(palette->entries.begin(), std::min<size_t>(palette->entries.size(), 256),
                    colours256.begin());
    }
    render();
}

}  // namespace zx
