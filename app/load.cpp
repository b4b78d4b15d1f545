// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/load.h"

#include "app/paths.h"

namespace zx::cli {
namespace {

constexpr size_t kLongestPalette = 512;

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The library reads the input through this: a file of `files` by its name, the reason of a
// failure kept for the message.
struct Reading {
    const std::string& name;
    Files& files;
    IoError* error;
};

int readInput(void* context, uint64_t offset, uint8_t* buffer, size_t size, size_t* got,
              uint64_t* length) {
    auto* reading = static_cast<Reading*>(context);
    *got = 0;
    if (offset != 0) return ZXCONV_OK;  // the whole length is told: nothing past it
    uint64_t whole = 0;
    const Outcome read = reading->files.readFile(reading->name, buffer, size, whole, reading->error);
    if (read != Outcome::ok) return int(read);
    *length = whole;
    *got = size_t(std::min<uint64_t>(whole, size));
    return ZXCONV_OK;
}

// The settings a look asks for.
Settings settingsOf(const PictureLook& look) {
    Settings settings;
    settings.palette = look.palette;
    settings.paletteFile = look.paletteFile;
    settings.paletteFileName = look.paletteFileName;
    settings.border = look.border;
    return settings;
}

bool isPreset(std::string_view name) {
    for (size_t i = 0; i < zxconv_palette_count(); ++i) {
        if (sameIgnoringCase(name, zxconv_palette_name(i))) return true;
    }
    return false;
}

// A palette file `name` read through `files` into `look`; false, and `look` as it was, when it
// cannot be read or is no palette.
bool readPalette(const std::string& name, Files& files, PictureLook& look) {
    PictureLook read = look;
    read.paletteFile.resize(kLongestPalette + 1);  // one byte more tells a longer file
    uint64_t length = 0;
    if (files.readFile(name, read.paletteFile.data(), read.paletteFile.size(), length, nullptr) !=
            Outcome::ok ||
        length > kLongestPalette) {
        return false;
    }
    read.paletteFile.resize(size_t(length));
    read.paletteFileName = name;
    // The library refuses settings whose file is no palette before it looks at a file.
    std::vector<Picture> none;
    if (openFile("", {}, settingsOf(read), none) == Outcome::invalidArgument) return false;
    look = std::move(read);
    return true;
}

// The Next's pictures take a palette file beside them (the same name ending .npl, .nxp or .pal),
// the first of those that is one, unless a palette is asked for.
constexpr std::string_view kNextPictures[] = {".nxi", ".sl2", ".slr"};
constexpr std::string_view kNextPalettes[] = {"npl", "nxp", "pal"};

bool besidePalette(const std::string& inputName, Files& files, PictureLook& look) {
    const std::string last = lastPart(inputName);
    const size_t dot = last.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string_view extension = std::string_view(last).substr(dot);
    if (std::none_of(std::begin(kNextPictures), std::end(kNextPictures),
                     [&](std::string_view e) { return sameIgnoringCase(e, extension); })) {
        return false;
    }
    for (std::string_view palette : kNextPalettes) {
        if (readPalette(withExtension(inputName, palette), files, look)) return true;
    }
    return false;
}

// The settings an opening asks for, its pictures drawn in `look` (the opening's own where null).
Settings settingsOf(const Opening& opening, const PictureLook* look = nullptr) {
    if (!look) look = opening.look.get();
    Settings settings = look ? settingsOf(*look) : Settings();
    settings.kind = opening.kind;
    settings.load = opening.load;
    if (opening.rom) settings.rom = *opening.rom;
    return settings;
}

}  // namespace

Outcome loadStandardInput(Files& files, std::vector<Picture>& pictures, IoError* error,
                          const Opening& opening) {
    ByteSpan bytes;
    const Outcome read = files.readStandardInput(bytes, ZXCONV_MAX_INPUT_BYTES, error);
    if (read != Outcome::ok) return read;
    return openFile(kStandardInput, bytes, settingsOf(opening), pictures);
}

Outcome loadPictures(const std::string& inputName, Files& files, std::vector<Picture>& pictures,
                     IoError* error, const Opening& opening) {
    Reading reading{inputName, files, error};
    const PictureLook* look = opening.look.get();
    PictureLook beside = look ? *look : PictureLook{};
    if ((!look || (look->palette.empty() && look->paletteFile.empty())) &&
        besidePalette(inputName, files, beside)) {
        look = &beside;
    }
    const Settings settings = settingsOf(opening, look);
    // `beside` and the opening's look outlive the call that reads the settings.
    return openReader(inputName, readInput, &reading, settings, pictures);
}

std::shared_ptr<const PictureLook> lookOf(const ConversionOptions& options, Files& files) {
    auto look = std::make_shared<PictureLook>();
    look->border = options.border;
    if (options.palette && isPreset(*options.palette)) {
        look->palette = *options.palette;
    } else if (options.palette && !readPalette(*options.palette, files, *look)) {
        return nullptr;
    }
    return look;
}

}  // namespace zx::cli
