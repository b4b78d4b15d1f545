// SPDX-License-Identifier: GPL-2.0-or-later
// A picture of colour indices, each drawn in its palette entry: the kinds of the Spectrum Next
// and the ZX Evolution, whose files hold a picture's indices and often its palette. `source`
// holds the index bytes as the file has them, in one of three orders:
//
//     rows, 8 bits      byte W * y + x is pixel (x, y)
//     rows, 4 bits      byte W / 2 * y + x / 2 is pixel (x, y): x even its high nibble
//     columns, 8 bits   byte H * x + y is pixel (x, y)
//     columns, 4 bits   byte H * (x / 2) + y is pixel (x, y): x even its high nibble
//
// The palette: the picture's own (its file's, or the machine's default), 256 entries. A palette
// file chosen for the opening (image/palette.h) replaces the entries it has, by index; a preset
// does not (its sixteen colours are colour numbers, which these pictures do not use).
// -i complements each index within the picture's depth (i ^ 15 at 4 bits, i ^ 255 at 8 bits),
// which is every bit of the bytes. Nothing flashes.
#pragma once

#include <array>
#include <memory>
#include <new>
#include <span>

#include "image/screen_image.h"

namespace zx {

enum class IndexOrder { rows, columns };

class IndexedScreen : public ScreenImage {
public:
    void toggleFlash() override {}
    void render() override;
    void invert() override;
    void usePalette(std::shared_ptr<const Palette> chosen) override;

    std::array<uint32_t, 256> colours256{};  // the palette drawn in

protected:
    // A picture of `size` whose indices have `bits` bits (4 or 8), the bytes in `order`; a 4-bit
    // picture's width is even.
    IndexedScreen(PictureSize size, int bits, IndexOrder order);
    // The index bytes, `at` on in the file, zero past its end.
    void readIndices(std::span<const uint8_t> file, size_t at);
    // Reads them and draws them in `colours256`: row by row, both in one pass.
    void drawFirst(std::span<const uint8_t> file, size_t at);
    size_t indexBytes() const;

private:
    int bits_;
    IndexOrder order_;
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
