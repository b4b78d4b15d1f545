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

// How every picture of one opened file is drawn, from the settings it was opened with.
struct Look {
    int32_t border = borderNone;      // borderNone, 0 to 7, or borderAuto
    std::string palette;              // a preset's name, "" for the picture's own or the classic
    std::vector<uint8_t> paletteFile; // a palette file's bytes, used in place of any other
    std::string paletteFileName;
};

struct Picture::State {
    Kind kind;
    std::string where;
    bool damaged;
    std::unique_ptr<InputBuffer> input;  // the bytes it is built from
    std::string damage;                  // what is wrong where it was found, "" when nothing is
    int32_t ownBorder = -1;              // the border colour its container keeps, -1 none
    std::shared_ptr<const Look> look;    // null: the plain drawing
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
// Settings zxconv_settings accepts: a known kind and palette, a border in range, a whole ROM.
bool validSettings(const Settings& settings);

// The refusal rule for outputs: a name the library would read as a picture file.
bool isPictureFileName(std::string_view name);

}  // namespace zx
