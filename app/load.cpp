// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/load.h"

namespace zx::cli {
namespace {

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

}  // namespace

Outcome loadStandardInput(Files& files, std::vector<Picture>& pictures, IoError* error) {
    ByteSpan bytes;
    const Outcome read = files.readStandardInput(bytes, ZXCONV_MAX_INPUT_BYTES, error);
    if (read != Outcome::ok) return read;
    return openFile(kStandardInput, bytes, pictures);
}

Outcome loadPictures(const std::string& inputName, Files& files, std::vector<Picture>& pictures,
                     IoError* error) {
    Reading reading{inputName, files, error};
    return openReader(inputName, readInput, &reading, pictures);
}

}  // namespace zx::cli
