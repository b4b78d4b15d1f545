// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/zxp_screen.h"

#include <algorithm>
#include <array>
#include <bit>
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

// Eight characters as a bitmap byte, the first in bit 7: a '1' is ink.
//
//     8 characters, little-endian word:   c7 c6 c5 c4 c3 c2 c1 c0
//     xor "11111111", then per byte:      80 where zero (a '1'), else 00
//     the eight 80s gathered by one multiply into the top byte: c0 -> bit 7 ... c7 -> bit 0
uint8_t inkOfEight(const char* characters) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x3131313131313131, kLow7 = 0x7F7F7F7F7F7F7F7F;
        uint64_t word;
        std::memcpy(&word, characters, sizeof word);
        const uint64_t x = word ^ kOnes;
        const uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
        return uint8_t(((zero >> 7) * 0x8040201008040201) >> 56);
    } else {
        unsigned byte = 0;
        for (int bit = 0; bit < 8; ++bit) byte = byte << 1 | unsigned(characters[bit] == '1');
        return uint8_t(byte);
    }
}

// One pixel line into bitmap bytes 32y on, eight characters a byte, the first in bit 7.
void readPixelLine(uint8_t* row, std::string_view line) {
    const size_t pixels = std::min<size_t>(line.size(), kWidth);
    size_t x = 0;
    for (; x + 8 <= pixels; x += 8) row[x / 8] = inkOfEight(line.data() + x);
    for (; x < pixels; ++x) row[x / 8] |= uint8_t(unsigned(line[x] == '1') << (7 - x % 8));
}

// Each character's hex digit, 16 for one that is none.
constexpr std::array<uint8_t, 256> kHexDigits = [] {
    std::array<uint8_t, 256> digits{};
    digits.fill(16);
    for (int d = 0; d < 10; ++d) digits[size_t('0' + d)] = uint8_t(d);
    for (int d = 0; d < 6; ++d) digits[size_t('a' + d)] = digits[size_t('A' + d)] = uint8_t(10 + d);
    return digits;
}();

bool isGap(char c) { return c == ' ' || c == '\t'; }

// A token of one or two hex digits, else the blank attribute.
uint8_t attributeOf(std::string_view token) {
    if (token.empty() || token.size() > 2) return kZxpBlankAttribute;
    unsigned value = 0;
    for (const char c : token) {
        const uint8_t digit = kHexDigits[static_cast<unsigned char>(c)];
        if (digit == 16) return kZxpBlankAttribute;
        value = value * 16 + digit;
    }
    return uint8_t(value);
}

// One attribute line's bytes, up to 32, into `cells`.
void readAttributeLine(uint8_t* cells, std::string_view line) {
    size_t at = 0;
    for (size_t column = 0; column < kWidth / 8; ++column) {
        // The usual token: two digits and one gap, or the line's end.
        if (at + 2 <= line.size() && (at + 2 == line.size() || isGap(line[at + 2]))) {
            const unsigned high = kHexDigits[static_cast<unsigned char>(line[at])];
            const unsigned low = kHexDigits[static_cast<unsigned char>(line[at + 1])];
            if ((high | low) < 16) {
                cells[column] = uint8_t(high << 4 | low);
                at += 3;
                continue;
            }
        }
        while (at < line.size() && isGap(line[at])) ++at;
        if (at >= line.size()) return;
        const size_t start = at;
        while (at < line.size() && !isGap(line[at])) ++at;
        cells[column] = attributeOf(line.substr(start, at - start));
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

ZX_DRAWING_CLONES void drawZxpPicture(uint32_t* pixels, const uint8_t* picture, int flashPhase,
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

void ZxpScreen::render() { drawZxpPicture(pixels.get(), source.get(), flashPhase, *colours); }

}  // namespace zx
