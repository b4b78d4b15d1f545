#include "app/run.h"

#include "app/load.h"
#include "app/messages.h"
#include "app/options.h"
#include "image/png_output.h"

namespace zx {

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

    LoadResult loaded = loadPicture(inputName, files);
    if (loaded.status == LoadResult::cannotOpen) {
        say(out, Message::cannotOpen, inputName);
        return 1;
    }
    if (loaded.status == LoadResult::noPicture) {
        say(out, Message::cannotAllocate);
        return 1;
    }
    ScreenImage& image = *loaded.image;

    // nextMode only ever moves the mode one way; once a call leaves it where it was, no further
    // call can change the picture, so a huge step count costs no more than the modes there are.
    for (int32_t step = 0; step < options.modeSteps; ++step) {
        const int32_t before = image.mode;
        image.nextMode();
        if (image.mode == before) break;
    }
    if (options.inverse) {
        image.invert();
        image.render();
    }
    if (options.flash) image.toggleFlash();
    if (options.scalePercent != 100 && !image.rescale(options.scalePercent, options.bilinear)) {
        say(out, Message::cannotAllocate);
        return 1;
    }
    // A named output ending in ".png" gets a PNG file; every other name, and every derived one,
    // the BMP file.
    const bool png = options.outputName && isPngName(outputName);
    const SaveResult saved = png ? savePng(image, outputName, files)
                             : image.saveBmp(outputName, files) ? SaveResult::saved
                                                                : SaveResult::cannotCreate;
    if (saved == SaveResult::noMemory) {
        say(out, Message::cannotAllocate);
        return 1;
    }
    if (saved == SaveResult::cannotCreate) {
        say(out, Message::cannotCreate, outputName);
        return 1;
    }
    return 0;
}

}  // namespace zx
