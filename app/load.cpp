#include "app/load.h"

#include <new>

#include "api/library.h"
#include "containers/container.h"

namespace zx {

Outcome loadPictures(const std::string& inputName, Files& files, std::vector<Picture>& pictures,
                     IoError* error) {
    std::unique_ptr<InputBuffer> head(new (std::nothrow) InputBuffer());
    if (!head) return Outcome::noMemory;
    uint64_t length = 0;
    const Outcome read = files.readFile(inputName, head->data(), head->size(), length, error);
    if (read != Outcome::ok) return read;
    if (!needsWholeFile(inputName, *head, length)) {
        return openHead(inputName, std::move(head), length, pictures);
    }
    if (length <= head->size()) {
        return openWhole(inputName, std::span(head->data(), size_t(length)), pictures);
    }
    std::vector<uint8_t> whole;
    const Outcome wholeRead = files.readWhole(inputName, whole, kMaxContainerBytes, error);
    if (wholeRead != Outcome::ok) return wholeRead;
    return openWhole(inputName, whole, pictures);
}

}  // namespace zx
