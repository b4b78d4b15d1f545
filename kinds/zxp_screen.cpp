// SPDX-License-Identifier: GPL-2.0-or-later
#include "kinds/zxp_screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <string_view>

#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
#define ZXP_READS_AVX2 1
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/palette.h"
#include "kinds/multicolor_screen.h"

namespace zx {

// The text's lines as found, before anything is drawn: what decides the picture's size.
struct ZxpText {
    bool extended = false;
    int width = 0, height = 0;  // as drawn: the longest pixel line and their count, each capped
    size_t attributeLines = 0;  // all of them; the first kZxpMostSide are kept
    // A line as found: left unset until found, so that making the text costs nothing more.
    struct Line {
        const char* characters;
        size_t size;
        std::string_view view() const { return {characters, size}; }
    };
    std::array<Line, kZxpMostSide> pixels;
    std::array<Line, kZxpMostSide> attributes;
    std::string_view palette;  // the line after the attributes, "" for none
    const char* end = nullptr;  // the text's end: reads up to it are safe

    // The picture's pixel lines an attribute line covers: 8, 4, 2 or 1.
    int linesPerAttribute() const {
        if (!extended) return 8;
        const size_t lines = size_t(height);
        if (attributeLines >= lines) return 1;
        for (const size_t n : {2, 4, 8}) {
            if (attributeLines == (lines + n - 1) / n) return int(n);
        }
        return 1;
    }
};

namespace {

constexpr std::string_view kExtendedHeader = "ZX-Paintbrush extended image";

#if ZXP_READS_AVX2
// Whether the processor runs AVX2, asked once.
bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Whether no LF lies among the `length` characters from `from` (at least 32): 32 compared at a
// time, the last 32 overlapping the others, and no branch taken before the end.
__attribute__((target("avx2"))) bool noLineFeedAvx2(const char* from, size_t length) {
    const __m256i lf = _mm256_set1_epi8('\n');
    __m256i found = _mm256_setzero_si256();
    for (size_t x = 0; x + 32 <= length; x += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
        found = _mm256_or_si256(found, _mm256_cmpeq_epi8(v, lf));
    }
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + length - 32));
    found = _mm256_or_si256(found, _mm256_cmpeq_epi8(last, lf));
    return _mm256_testz_si256(found, found);
}
#endif

// The text of a file, read line by line.
class Lines {
public:
    explicit Lines(std::span<const uint8_t> file)
        : text_(reinterpret_cast<const char*>(file.data()), file.size()) {
#if ZXP_READS_AVX2
        guesses_ = hasAvx2();
#endif
    }

    bool done() const { return at_ >= text_.size(); }

    // The next line without its LF or CR LF; "" past the end.
    std::string_view next() {
        if (done()) return {};
        const size_t length = toLineFeed(text_.data() + at_, text_.size() - at_);
        std::string_view line = text_.substr(at_, length);
        at_ += length + 1;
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
    // The characters from `start` to the next LF, or all `left` of them. Lines of a picture are
    // mostly of one length: where the last line's length ends on an LF, the characters before it
    // are checked at once for one, in place of a search that stops at it.
    size_t toLineFeed(const char* start, size_t left) {
#if ZXP_READS_AVX2
        if (guesses_ && last_ >= 32 && last_ < left && start[last_] == '\n' &&
            noLineFeedAvx2(start, last_)) {
            return last_;
        }
#endif
        const void* lf = std::memchr(start, '\n', left);
        last_ = lf ? size_t(static_cast<const char*>(lf) - start) : left;
        return last_;
    }

    std::string_view text_;
    size_t at_ = 0;
    size_t last_ = 0;  // the last line's length to its LF
    [[maybe_unused]] bool guesses_ = false;
};

// The header, the pixel lines up to a blank line, the attribute lines up to the next, and the
// line after that; blank lines before each part are passed. Null when memory cannot be obtained.
std::unique_ptr<ZxpText> scanZxp(std::span<const uint8_t> file) {
    std::unique_ptr<ZxpText> text(new (std::nothrow) ZxpText);
    if (!text) return text;
    text->end = reinterpret_cast<const char*>(file.data()) + file.size();
    Lines lines(file);
    text->extended = lines.next() == kExtendedHeader;
    size_t count = 0;
    for (std::string_view line = lines.nextFilled(); !line.empty(); line = lines.next(), ++count) {
        if (count >= size_t(kZxpMostSide)) continue;
        text->pixels[count] = {line.data(), line.size()};
        text->width = std::max(text->width, int(std::min<size_t>(line.size(), kZxpMostSide)));
    }
    text->height = int(std::min<size_t>(count, kZxpMostSide));
    count = 0;
    for (std::string_view line = lines.nextFilled(); !line.empty(); line = lines.next(), ++count) {
        if (count < size_t(kZxpMostSide)) text->attributes[count] = {line.data(), line.size()};
    }
    text->attributeLines = count;
    text->palette = lines.nextFilled();
    return text;
}

// The blank page when the text has no pixel lines.
PictureSize pictureOf(const ZxpText* text) {
    if (!text) return {0, 0};
    return text->height ? PictureSize{text->width, text->height} : kScreenPicture;
}

size_t columnsOf(PictureSize size) { return (size_t(size.width) + 7) / 8; }

// The bytes past the last row of cells that reading it may write over.
constexpr size_t kCellSlack = 16;

// The bitmap, a row of columns a pixel line, then an attribute for each of its bytes.
size_t sourceBytesOf(PictureSize size) {
    return 2 * columnsOf(size) * size_t(std::max(size.height, 0)) + kCellSlack;
}

// Each byte with its bits in the other order: a movemask's bit 0 (the first character) becomes
// bit 7 (the first pixel).
constexpr std::array<uint8_t, 256> kReversed = [] {
    std::array<uint8_t, 256> reversed{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned r = 0;
        for (int bit = 0; bit < 8; ++bit) r |= (b >> bit & 1) << (7 - bit);
        reversed[b] = uint8_t(r);
    }
    return reversed;
}();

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

#if ZXP_READS_AVX2

// The first whole 32s of `pixels` characters into bitmap bytes: each group of eight put last to
// first, so that the mask of the '1's comes out as four bitmap bytes in order, bit 7 first.
// Returns the characters read.
__attribute__((target("avx2"))) size_t readInkAvx2(uint8_t* row, const char* characters,
                                                    size_t pixels) {
    const __m256i ones = _mm256_set1_epi8('1');
    const __m256i backwards = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                               7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    size_t x = 0;
    for (; x + 32 <= pixels; x += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(characters + x));
        const __m256i ink = _mm256_shuffle_epi8(_mm256_cmpeq_epi8(v, ones), backwards);
        const uint32_t bytes = uint32_t(_mm256_movemask_epi8(ink));
        std::memcpy(row + x / 8, &bytes, sizeof bytes);
    }
    return x;
}

// The marks a step of ten tokens "hh " needs, five in each 16-byte half, for a line of `columns`
// tokens: bits of the hex digits' characters, and of the spaces after them but the line's last.
struct StepMarks {
    unsigned hex, space;
};

StepMarks marksOf(size_t step, size_t columns) {
    StepMarks marks{0, 0};
    for (size_t token = 10 * step; token < std::min(columns, 10 * step + 10); ++token) {
        const unsigned at = unsigned(token % 5 * 3 + (token % 10 >= 5 ? 16 : 0));
        marks.hex |= 3u << at;
        if (token + 1 < columns) marks.space |= 4u << at;
    }
    return marks;
}

// Ten tokens a step, five in each 16-byte half: the 15 characters of each as digit values and the
// marks of hex digits and spaces, the five high and five low digits gathered and joined into five
// bytes at `cells` and `cells + 5` (sixteen written). False where a needed mark is missing.
__attribute__((target("avx2"))) bool readTenAvx2(uint8_t* cells, const char* c, StepMarks needed) {
    const __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(c + 15),
                                          reinterpret_cast<const __m128i*>(c));
    const __m256i digit = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8('0' - 1)),
                                           _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), v));
    const __m256i lower = _mm256_or_si256(v, _mm256_set1_epi8(0x20));
    const __m256i letter = _mm256_and_si256(_mm256_cmpgt_epi8(lower, _mm256_set1_epi8('a' - 1)),
                                            _mm256_cmpgt_epi8(_mm256_set1_epi8('f' + 1), lower));
    const unsigned hex = unsigned(_mm256_movemask_epi8(_mm256_or_si256(digit, letter)));
    const unsigned space = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' '))));
    // A letter's low nibble is its value less 9; a digit's is its value.
    const __m256i value = _mm256_add_epi8(_mm256_and_si256(v, _mm256_set1_epi8(0x0F)),
                                          _mm256_andnot_si256(digit, _mm256_set1_epi8(9)));
    const __m256i high = _mm256_shuffle_epi8(
        value, _mm256_setr_epi8(0, 3, 6, 9, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6,
                                9, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i low = _mm256_shuffle_epi8(
        value, _mm256_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4,
                                7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i bytes = _mm256_or_si256(_mm256_slli_epi16(high, 4), low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cells), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cells + 5), _mm256_extracti128_si256(bytes, 1));
    return (((hex & needed.hex) ^ needed.hex) | ((space & needed.space) ^ needed.space)) == 0;
}

// AttributeReader::readUsual ten tokens a step, where the text runs on far enough to load each
// step's 31 characters; up to 15 bytes past the line's cells are written over.
__attribute__((target("avx2"))) bool readUsualAttributesAvx2(
    uint8_t* cells, std::span<const StepMarks> steps, std::string_view line, const char* end) {
    if (line.data() + 30 * steps.size() + 1 > end) return false;
    bool usual = true;
    for (size_t step = 0; step < steps.size(); ++step) {
        usual &= readTenAvx2(cells + 10 * step, line.data() + 30 * step, steps[step]);
    }
    return usual;
}
#endif

// One pixel line into its row of `columns` bitmap bytes, the first character in bit 7: 32 or 16
// characters at a time where the machine compares as many bytes at once, then eight; the bytes
// past the line's last eight characters cleared first.
void readPixelLine(uint8_t* row, size_t columns, std::string_view line) {
    const size_t pixels = std::min<size_t>(line.size(), kZxpMostSide);
    const char* characters = line.data();
    size_t x = 0;
#if ZXP_READS_AVX2
    if (hasAvx2()) x = readInkAvx2(row, characters, pixels);
#endif
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi8('1');
    for (; x + 16 <= pixels; x += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(characters + x));
        const unsigned ink = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, ones)));
        row[x / 8] = kReversed[ink & 0xFF];
        row[x / 8 + 1] = kReversed[ink >> 8];
    }
#endif
    for (; x + 8 <= pixels; x += 8) row[x / 8] = inkOfEight(characters + x);
    std::memset(row + x / 8, 0, columns - x / 8);
    for (; x < pixels; ++x) row[x / 8] |= uint8_t(unsigned(characters[x] == '1') << (7 - x % 8));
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

// A token of one or two hex digits as its byte, else -1.
int valueOf(std::string_view token) {
    if (token.empty() || token.size() > 2) return -1;
    int value = 0;
    for (const char c : token) {
        const uint8_t digit = kHexDigits[static_cast<unsigned char>(c)];
        if (digit == 16) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The token from `at` on, after any gaps; `at` moves past it. "" at the line's end.
std::string_view nextToken(std::string_view line, size_t& at) {
    while (at < line.size() && isGap(line[at])) ++at;
    const size_t start = at;
    while (at < line.size() && !isGap(line[at])) ++at;
    return line.substr(start, at - start);
}

// The attribute lines of a picture `columns` bytes across, each into its row of cells (a row has
// 16 bytes after it that may be written over).
class AttributeReader {
public:
    AttributeReader(size_t columns, const char* end) : columns_(columns), end_(end) {
#if ZXP_READS_AVX2
        steps_ = hasAvx2() ? (columns + 9) / 10 : 0;
        for (size_t step = 0; step < steps_; ++step) marks_[step] = marksOf(step, columns);
#endif
    }

    // A token that is no hex byte is the blank attribute; cells past the line's last token stay
    // blank.
    void read(uint8_t* cells, std::string_view line) const {
        if (readUsual(cells, line)) return;
        std::memset(cells, kZxpBlankAttribute, columns_);
        readAny(cells, line);
    }

private:
    // A line of the tokens as the editor writes them, "hh hh ... hh", each token's digits looked
    // up without a branch; false (cells then of no account) where the line is shorter or any
    // token is not two hex digits and a space.
    bool readUsual(uint8_t* cells, std::string_view line) const {
        const size_t columns = columns_;
        if (columns == 0 || line.size() < 3 * columns - 1) return false;
        const char* c = line.data();
        const bool ends = line.size() == 3 * columns - 1 || isGap(c[3 * columns - 1]);
#if ZXP_READS_AVX2
        if (steps_) return ends && readUsualAttributesAvx2(cells, {marks_.data(), steps_}, line, end_);
#endif
        unsigned wrong = 0;  // bit 4 of a digit's entry marks a character that is none
        for (size_t column = 0; column + 1 < columns; ++column, c += 3) {
            const unsigned high = kHexDigits[static_cast<unsigned char>(c[0])];
            const unsigned low = kHexDigits[static_cast<unsigned char>(c[1])];
            wrong |= high | low | unsigned(c[2] != ' ') << 4;
            cells[column] = uint8_t(high << 4 | low);
        }
        const unsigned high = kHexDigits[static_cast<unsigned char>(c[0])];
        const unsigned low = kHexDigits[static_cast<unsigned char>(c[1])];
        cells[columns - 1] = uint8_t(high << 4 | low);
        return ((wrong | high | low) & 16) == 0 && ends;
    }

    // Any line: tokens of one or two hex digits between gaps of spaces and tabs.
    void readAny(uint8_t* cells, std::string_view line) const {
        size_t at = 0;
        for (size_t column = 0; column < columns_; ++column) {
            const std::string_view token = nextToken(line, at);
            if (token.empty()) return;
            const int value = valueOf(token);
            cells[column] = value < 0 ? kZxpBlankAttribute : uint8_t(value);
        }
    }

    size_t columns_;
    [[maybe_unused]] const char* end_;
#if ZXP_READS_AVX2
    size_t steps_ = 0;
    std::array<StepMarks, (kZxpMostSide / 8 + 9) / 10> marks_;
#endif
};

// The 64 entries of a palette line; false for a line of fewer tokens or one that is no hex byte.
bool readPalette(std::string_view line, std::array<uint8_t, 64>& entries) {
    size_t at = 0;
    for (uint8_t& entry : entries) {
        const int value = valueOf(nextToken(line, at));
        if (value < 0) return false;
        entry = uint8_t(value);
    }
    return true;
}

// The text's lines into the picture at `picture` (sourceBytesOf(size)).
void readZxp(uint8_t* picture, PictureSize size, const ZxpText& text) {
    const size_t columns = columnsOf(size), rows = size_t(size.height);
    uint8_t* bitmap = picture;
    uint8_t* attributes = picture + columns * rows;
    const size_t lines = size_t(text.height);
    for (size_t y = 0; y < lines; ++y) readPixelLine(bitmap + columns * y, columns, text.pixels[y].view());
    std::memset(bitmap + columns * lines, 0, columns * (rows - lines));

    const AttributeReader reader(columns, text.end);
    const size_t perLine = size_t(text.linesPerAttribute());
    const size_t kept = std::min<size_t>(text.attributeLines, kZxpMostSide);
    for (size_t y = 0; y < rows; y += perLine) {
        uint8_t* cells = attributes + columns * y;
        if (y / perLine < kept) {
            reader.read(cells, text.attributes[y / perLine].view());
        } else {
            std::memset(cells, kZxpBlankAttribute, columns);
        }
        for (size_t strip = 1; strip < perLine && y + strip < rows; ++strip) {
            std::memcpy(cells + columns * strip, cells, columns);
        }
    }
}

// The tables of a palette line's 64 entries; null when memory cannot be obtained.
std::unique_ptr<ColourTables> paletteTables(const std::array<uint8_t, 64>& bytes) {
    std::array<uint32_t, 64> entries;
    for (size_t i = 0; i < 64; ++i) entries[i] = ulaPlusColour(bytes[i]);
    std::unique_ptr<ColourTables> tables(new (std::nothrow) ColourTables);
    if (tables) *tables = ulaPlusTables(entries);
    return tables;
}

// Row by row, a strip of 8 pixels a bitmap byte in its own attribute's colours; the last strip
// of a width that is no multiple of 8 in part.
ZX_DRAWING_CLONES void drawZxpPicture(uint32_t* pixels, PictureSize size, const uint8_t* picture,
                                      int flashPhase, const ColourTables& tables) {
    // A picture of a screen's size is laid out as a multicolour picture: drawn as one, its stride
    // a constant.
    if (size.width == kWidth && size.height == kHeight) {
        drawMulticolorPicture(pixels, kScreenPicture, {}, picture, flashPhase, writePixel, tables);
        return;
    }
    const std::array<ColourLanes, 256>& lanes = tables.lanes[flashPhase & 1];
    const size_t columns = columnsOf(size), whole = size_t(size.width) / 8;
    const size_t part = size_t(size.width) % 8;
    const uint8_t* attributes = picture + columns * size_t(size.height);
    for (int y = 0; y < size.height; ++y) {
        uint32_t* out = pixels + pixelIndex(size, 0, y);
        const uint8_t* bitmap = picture + columns * size_t(y);
        const uint8_t* cells = attributes + columns * size_t(y);
        for (size_t c = 0; c < whole; ++c, out += 8) {
            const ColourLanes colours = lanes[cells[c]];
            drawByte(out, bitmap[c], colours, writePixel);
        }
        if (part) {
            uint32_t strip[8];
            drawByte(strip, bitmap[whole], lanes[cells[whole]], writePixel);
            std::copy(strip, strip + part, out);
        }
    }
}

}  // namespace

ZxpScreen::ZxpScreen(std::span<const uint8_t> file) : ZxpScreen(scanZxp(file)) {}

ZxpScreen::ZxpScreen(std::unique_ptr<ZxpText> text)
    : ScreenImage(SourceWrittenWhole{}, sourceBytesOf(pictureOf(text.get())), pictureOf(text.get())),
      columns_(columnsOf(pictureOf(text.get()))) {
    if (!ok()) return;
    readZxp(source.get(), size(), *text);
    std::array<uint8_t, 64> palette;
    if (readPalette(text->palette, palette)) {
        own_ = paletteTables(palette);
        if (!own_) {
            source.reset();
            return;
        }
        colours = own_.get();
    }
    render();
}

ZxpScreen::~ZxpScreen() = default;

void ZxpScreen::render() { drawZxpPicture(pixels.get(), size(), source.get(), flashPhase, *colours); }

void ZxpScreen::invert() { invertBytes(source.get(), columns_ * size_t(height())); }

// A picture in its own ULAplus palette does not flash, as a ULAplus screen does not.
void ZxpScreen::toggleFlash() {
    if (!own_) ScreenImage::toggleFlash();
}

}  // namespace zx
