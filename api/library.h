// SPDX-License-Identifier: GPL-2.0-or-later
// The library's inside view of its public values: what a Picture holds, how an Image is made
// from a drawn picture object, and the checks every entry makes.
#pragma once

#include <memory>
#include <string>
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

struct PictureAccess {
    using State = Picture::State;
    static Picture make(std::unique_ptr<State> state) {
        Picture picture;
        picture.state_ = std::move(state);
        return picture;
    }
    static const State* state(const Picture& picture) { return picture.state_.get(); }
};

struct ImageAccess {
    static Image make(std::unique_ptr<ScreenImage> object) {
        Image image;
        image.object_ = std::move(object);
        return image;
    }
    static ScreenImage* object(const Image& image) { return image.object_.get(); }
};

// The picture value a writer reads.
inline ImageView viewOf(const Image& image) {
    return {image.width(), image.height(), image.pixels()};
}

// Operations within their ranges (mode steps 0 and up, scale 1 to ZXCONV_MAX_SCALE).
bool validOperations(const Operations& operations);
bool validFormat(int format);

// The refusal rule for outputs: a name the library would read as a picture file.
bool isPictureFileName(std::string_view name);

}  // namespace zx
