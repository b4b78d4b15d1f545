// The library's own view of opening a file, for the driver: a plain file is read into the input
// buffer only, a container whole.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/screen_image.h"
#include "kinds/registry.h"
#include "writers/writers.h"
#include "zxconv/zxconv.h"

namespace zx {

struct Picture::State {
    Kind kind;
    std::string where;
    bool damaged;
    std::unique_ptr<InputBuffer> input;  // the bytes it is built from
};

// Whether the file needs to be read whole: a container claims it by its extension or first bytes.
bool needsWholeFile(std::string_view name, InputBytes head, uint64_t length);

// A plain file: `head` holds its first bytes (zero past its end), `length` its real length.
Outcome openHead(std::string_view name, std::unique_ptr<InputBuffer> head, uint64_t length,
                 std::vector<Picture>& pictures);

// A file read whole: its containers first, then the plain rules.
Outcome openWhole(std::string_view name, std::span<const uint8_t> whole,
                  std::vector<Picture>& pictures);

// The picture value a writer reads.
inline ImageView viewOf(const Image& image) {
    return {image.width(), image.height(), image.pixels()};
}

}  // namespace zx
