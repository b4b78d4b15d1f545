// PNG output: the same pixels as the BMP file, as an 8-bit RGB PNG without alpha, rows top-down.
// The whole file is encoded into memory first and then written through `Files::writeFile`, so a
// failure leaves no partial file and an existing file of that name as it was.
#pragma once

#include <string>
#include <string_view>

#include "app/files.h"
#include "image/screen_image.h"

namespace zx {

enum class SaveResult { saved, cannotCreate, noMemory };

// An output name that asks for a PNG file: it ends in ".png", in any case.
bool isPngName(std::string_view name);

// Writes the current image (scaled or not) as a PNG file. A build without libpng writes the
// BMP file under that name instead, as the converter always did.
SaveResult savePng(const ScreenImage& image, const std::string& fileName, Files& files);

}  // namespace zx
