#include "app/run.h"

#include <bit>

#include "api/library.h"
#include "app/load.h"
#include "app/messages.h"
#include "app/options.h"
#include "writers/writers.h"

namespace zx {
namespace {

// Writes an image in a format. A BMP's pixels are the image's own buffer on a little-endian
// host, so they are handed to the file as they are, after the header.
Outcome saveImage(const Image& image, Format format, const std::string& name, Files& files) {
    std::vector<uint8_t> encoded;
    if (format == Format::bmp && std::endian::native == std::endian::little) {
        uint8_t header[kBmpHeaderBytes];
        storeBmpHeader(image.width(), image.height(), header);
        const auto* pixels = reinterpret_cast<const uint8_t*>(image.pixels());
        const ByteSpan parts[] = {ByteSpan(header, kBmpHeaderBytes),
                                  ByteSpan(pixels, size_t(image.width()) * image.height() * 4)};
        return files.writeFile(name, parts);
    }
    const Outcome encodedOutcome = encode(image, format, encoded);
    if (encodedOutcome != Outcome::ok) return encodedOutcome;
    const ByteSpan parts[] = {ByteSpan(encoded)};
    return files.writeFile(name, parts);
}

}  // namespace

int run(std::span<const std::string> words, Files& files, std::ostream& out) {
    const ScannedCommandLine scan = scanCommandLine(words);
    for (const Message warning : scan.warnings) say(out, warning);
    const ConversionOptions& options = scan.options;
    if (!options.inputName) {
        printUsage(out, options.programName);
        return 0;
    }
    const std::string& inputName = *options.inputName;
    const std::string outputName = options.outputName.value_or(makeOutputName(inputName));

    std::vector<Picture> pictures;
    const Outcome loaded = loadPictures(inputName, files, pictures);
    if (loaded == Outcome::cannotOpen) {
        say(out, Message::cannotOpen, inputName);
        return 1;
    }
    if (loaded != Outcome::ok) {
        say(out, Message::cannotAllocate);
        return 1;
    }
    Operations operations;
    operations.modeSteps = options.modeSteps;
    operations.inverse = options.inverse;
    operations.flash = options.flash;
    operations.scalePercent = options.scalePercent;
    operations.bilinear = options.bilinear;
    Image image;
    if (pictures.front().draw(operations, image) != Outcome::ok) {
        say(out, Message::cannotAllocate);
        return 1;
    }
    // A named output ending in ".png" gets a PNG file; every other name, and every derived one,
    // the BMP file.
    const bool png = ZXCONV_HAVE_PNG && options.outputName && formatOfName(outputName) == Format::png;
    const Outcome saved = saveImage(image, png ? Format::png : Format::bmp, outputName, files);
    if (saved == Outcome::noMemory) {
        say(out, Message::cannotAllocate);
        return 1;
    }
    if (saved != Outcome::ok) {
        say(out, Message::cannotCreate, outputName);
        return 1;
    }
    return 0;
}

}  // namespace zx
