// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/zxp_screen.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "kinds/multicolor_screen.h"

namespace zx {
namespace {

constexpr std::string_view kExtendedHeader = "ZX-Paintbrush extended image";

// The text of a file, read line by line.
class Lines {
public:
    explicit Lines(std::span<const uint8_t> file)
        : text_(reinterpret_cast<const char*>(file.data()), file.size()) {}

    bool done() const { return at_ >= text_.size(); }

    // The next line without its LF or CR LF; "" past the end.
    std::string_view next() {
        if (done()) return {};
        const size_t end = std::min(text_.find('\n', at_), text_.size());
        std::string_view line = text_.substr(at_, end - at_);
        at_ = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    // Passes blank lines; the first line that is not, or "" at the end.
    std::string_view nextFilled() {
        while (!done()) {
            const std::string_view line = next();
            if (!line.empty()) return line;
        }
        return {};
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

// One pixel line into bitmap bytes 32y on.
void readPixelLine(uint8_t* row, std::string_view line) {
    const size_t pixels = std::min<size_t>(line.size(), kWidth);
    for (size_t x = 0; x < pixels; ++x) {
        if (line[x] == '1') row[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A token of one or two hex digits, else the blank attribute.
uint8_t attributeOf(std::string_view token) {
    int value = 0;
    if (token.empty() || token.size() > 2) return kZxpBlankAttribute;
    for (const char c : token) {
        const int digit = hexDigit(c);
        if (digit < 0) return kZxpBlankAttribute;
        value = value * 16 + digit;
    }
    return uint8_t(value);
}

// One attribute line's bytes, up to 32, into `cells`.
void readAttributeLine(uint8_t* cells, std::string_view line) {
    size_t column = 0;
    size_t at = 0;
    while (column < kWidth / 8) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) return;
        const size_t end = std::min(line.find_first_of(" \t", at), line.size());
        cells[column++] = attributeOf(line.substr(at, end - at));
        at = end;
    }
}

// The text into the multicolour picture at `picture` (kMulticolorBytes).
void readZxp(uint8_t* picture, std::span<const uint8_t> file) {
    uint8_t* bitmap = picture;
    uint8_t* attributes = picture + kBitmapBytes;
    std::memset(bitmap, 0, kBitmapBytes);
    std::memset(attributes, kZxpBlankAttribute, kMulticolorBytes - kBitmapBytes);

    Lines lines(file);
    const bool extended = lines.next() == kExtendedHeader;
    const int linesPerAttribute = extended ? 1 : 8;

    int y = 0;
    for (std::string_view line = lines.nextFilled(); !line.empty(); line = lines.next(), ++y) {
        if (y < kHeight) readPixelLine(bitmap + 32 * y, line);
    }
    int a = 0;
    for (std::string_view line = lines.nextFilled(); !line.empty() && a * linesPerAttribute < kHeight;
         line = lines.next(), ++a) {
        uint8_t cells[kWidth / 8];
        std::memset(cells, kZxpBlankAttribute, sizeof cells);
        readAttributeLine(cells, line);
        for (int strip = 0; strip < linesPerAttribute; ++strip) {
            std::memcpy(attributes + 32 * (a * linesPerAttribute + strip), cells, sizeof cells);
        }
    }
}

ZX_DRAWING_CLONES void drawPicture(uint32_t* pixels, const uint8_t* picture, int flashPhase,
                                   const ColourTables& tables) {
    drawMulticolorPicture(pixels, kScreenPicture, {}, picture, flashPhase, writePixel, tables);
}

}  // namespace

ZxpScreen::ZxpScreen(std::span<const uint8_t> file)
    : ScreenImage(SourceWrittenWhole{}, kMulticolorBytes) {
    if (!ok()) return;
    readZxp(source.get(), file);
    render();
}

void ZxpScreen::render() { drawPicture(pixels.get(), source.get(), flashPhase, *colours); }

}  // namespace zx
