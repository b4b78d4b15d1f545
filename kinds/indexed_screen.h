// SPDX-License-Identifier: GPL-2.0-or-later
// A picture of colour indices, one per pixel, each drawn in its palette entry: the kinds of the
// Spectrum Next and the ZX Evolution, whose files hold a picture's indices and often its
// palette. `source` holds the indices row by row from the top, `width` to a row.
//
// The palette: the picture's own (its file's, or the machine's default), 256 entries. A palette
// file chosen for the opening (image/palette.h) replaces the entries it has, by index; a preset
// does not (its sixteen colours are colour numbers, which these pictures do not use).
// -i complements each index within the picture's depth (i ^ 15 at 4 bits, i ^ 255 at 8 bits).
// Nothing flashes.
#pragma once

#include <array>
#include <memory>
#include <new>
#include <span>

#include "image/screen_image.h"

namespace zx {

class IndexedScreen : public ScreenImage {
public:
    void toggleFlash() override {}
    void render() override;
    void invert() override;
    void usePalette(std::shared_ptr<const Palette> chosen) override;

    std::array<uint32_t, 256> colours256{};  // the palette drawn in

protected:
    // A picture of `size` whose indices have `bits` bits (4 or 8); every index is 0 until the
    // kind writes it.
    IndexedScreen(PictureSize size, int bits);
    size_t count() const { return size_t(width()) * size_t(height()); }

private:
    uint8_t mask_;
};

// Builds a kind from its file's bytes; null when memory for it cannot be obtained.
template <class Kind>
std::unique_ptr<ScreenImage> buildFromFile(std::span<const uint8_t> file) {
    std::unique_ptr<ScreenImage> image(new (std::nothrow) Kind(file));
    if (image && !image->ok()) image.reset();
    return image;
}

// The byte at `at` of `file`, 0 past its end.
inline uint8_t byteAt(std::span<const uint8_t> file, size_t at) {
    return at < file.size() ? file[at] : 0;
}

}  // namespace zx
