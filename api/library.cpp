// The public API over the kinds, containers and writers.
#include "api/library.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "containers/container.h"
#include "containers/hobeta.h"

namespace zx {
namespace {

constexpr const char* kOutcomeTexts[] = {
    "success",                                   // ok
    "the file cannot be opened or read",         // cannotOpen
    "no picture kind recognises the file",       // notRecognised
    "memory cannot be obtained",                 // noMemory
    "the output cannot be created or written",   // cannotCreate
    "more than 256 colours for GIF",             // tooManyColours
    "the file holds no picture",                 // noPicture
    "no picture of that number in the file",     // noSuchPicture
    "the file is larger than 64 MiB",            // tooLarge
    "the output is a picture file",              // pictureFile
    "the output of another input of the run",    // duplicateOutput
    "no space left on device",                   // noSpace
    "interrupted",                               // interrupted
    "libspectrum cannot be loaded",              // noLibrary
};
static_assert(std::size(kOutcomeTexts) == size_t(Outcome::noLibrary) + 1);

std::unique_ptr<InputBuffer> newInputBuffer() {
    return std::unique_ptr<InputBuffer>(new (std::nothrow) InputBuffer());
}

// Recognises the buffer as it stands; a picture is added when a kind is found.
Outcome recognised(const std::optional<std::string>& extension, std::unique_ptr<InputBuffer> input,
                   uint64_t length, std::string where, bool damaged,
                   std::vector<Picture>& pictures) {
    const RecognitionRule* rule = recognise(extension, *input, length);
    if (!rule) return Outcome::notRecognised;
    if (rule->complete) rule->complete(*input);
    auto state = std::unique_ptr<Picture::State>(
        new (std::nothrow) Picture::State{rule->kind, std::move(where), damaged, std::move(input)});
    if (!state) return Outcome::noMemory;
    pictures.emplace_back(std::move(state));
    return Outcome::ok;
}

std::span<const uint8_t> headOf(std::span<const uint8_t> bytes) {
    return bytes.first(std::min(bytes.size(), kInputBufferSize));
}

}  // namespace

const char* outcomeText(Outcome outcome) {
    const size_t i = size_t(outcome);
    return i < std::size(kOutcomeTexts) ? kOutcomeTexts[i] : "unknown outcome";
}

const char* version() { return ZXCONV_VERSION; }

// Image

Image::Image() = default;
Image::Image(std::unique_ptr<ScreenImage> object) : object_(std::move(object)) {}
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;
Image::~Image() = default;
uint32_t Image::width() const { return object_ ? uint32_t(object_->width()) : 0; }
uint32_t Image::height() const { return object_ ? uint32_t(object_->height()) : 0; }
const uint32_t* Image::pixels() const { return object_ ? object_->pixels.get() : nullptr; }

// Picture

Picture::Picture() = default;
Picture::Picture(std::unique_ptr<State> state) : state_(std::move(state)) {}
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;
Picture::~Picture() = default;

std::string_view Picture::kind() const { return state_ ? kindName(state_->kind) : ""; }
std::string_view Picture::where() const { return state_ ? std::string_view(state_->where) : ""; }
bool Picture::damaged() const { return state_ && state_->damaged; }

Outcome Picture::draw(const Operations& operations, Image& image) const {
    if (!state_) return Outcome::notRecognised;
    std::unique_ptr<ScreenImage> object = buildKind(state_->kind, *state_->input);
    if (!object) return Outcome::noMemory;
    object->advanceMode(std::max<int32_t>(operations.modeSteps, 0));
    if (operations.inverse) {
        object->invert();
        object->render();
    }
    if (operations.flash) object->toggleFlash();
    if (operations.scalePercent != 100 &&
        !object->rescale(operations.scalePercent, operations.bilinear)) {
        return Outcome::noMemory;
    }
    image = Image(std::move(object));
    return Outcome::ok;
}

bool Picture::flashes(const Operations& operations) const {
    Operations unscaled = operations;
    unscaled.scalePercent = 100;
    Image one, other;
    if (draw(unscaled, one) != Outcome::ok) return false;
    unscaled.flash = !unscaled.flash;
    if (draw(unscaled, other) != Outcome::ok) return false;
    return !std::equal(one.pixels(), one.pixels() + kImagePixels, other.pixels());
}

// Opening

bool needsWholeFile(std::string_view name, InputBytes head, uint64_t length) {
    const std::optional<std::string> extension = extensionOf(name);
    const ByteSpan first = ByteSpan(head).first(std::min<uint64_t>(length, head.size()));
    for (const Container& c : containers()) {
        if (c.claims(extension, first, length)) return true;
    }
    return false;
}

Outcome openHead(std::string_view name, std::unique_ptr<InputBuffer> head, uint64_t length,
                 std::vector<Picture>& pictures) {
    std::optional<std::string> extension = extensionOf(name);
    if (isHobetaExtension(extension)) unwrapHobeta(*head, extension, length);
    return recognised(extension, std::move(head), length, "", false, pictures);
}

Outcome openWhole(std::string_view name, std::span<const uint8_t> whole,
                  std::vector<Picture>& pictures) {
    const std::optional<std::string> extension = extensionOf(name);
    const ByteSpan head = headOf(whole);
    for (const Container& c : containers()) {
        if (!c.claims(extension, head, whole.size())) continue;
        std::vector<ContainedFile> files;
        const Opened opened = c.open(whole, name, extension, files);
        if (opened == Opened::notThis) continue;
        if (opened == Opened::noMemory) return Outcome::noMemory;
        if (opened == Opened::noLibrary) return Outcome::noLibrary;
        for (ContainedFile& file : files) {
            std::unique_ptr<InputBuffer> input = newInputBuffer();
            if (!input) return Outcome::noMemory;
            const ByteSpan data = ByteSpan(file.bytes).first(
                std::min(file.bytes.size(), kInputBufferSize));
            std::copy(data.begin(), data.end(), input->begin());
            const Outcome outcome =
                recognised(file.extension, std::move(input), file.length, file.where, file.damaged,
                           pictures);
            if (outcome == Outcome::noMemory) return outcome;
        }
        return pictures.empty() ? Outcome::noPicture : Outcome::ok;
    }
    std::unique_ptr<InputBuffer> input = newInputBuffer();
    if (!input) return Outcome::noMemory;
    std::copy(head.begin(), head.end(), input->begin());
    return openHead(name, std::move(input), whole.size(), pictures);
}

Outcome openFile(std::string_view name, std::span<const uint8_t> bytes,
                 std::vector<Picture>& pictures) {
    return openWhole(name, bytes, pictures);
}

// Writing

Outcome encode(const Image& image, Format format, std::vector<uint8_t>& out) {
    if (image.empty()) return Outcome::cannotCreate;
    switch (format) {
    case Format::bmp:
        return encodeBmp(viewOf(image), out);
    case Format::png:
        return encodePng(viewOf(image), out);
    case Format::gif: {
        const ImageView frame = viewOf(image);
        return encodeGif(std::span(&frame, 1), out);
    }
    }
    return Outcome::cannotCreate;
}

Outcome encodeFrames(std::span<const Image* const> frames, std::vector<uint8_t>& out) {
    std::vector<ImageView> views;
    for (const Image* frame : frames) {
        if (!frame || frame->empty()) return Outcome::cannotCreate;
        views.push_back(viewOf(*frame));
    }
    return encodeGif(views, out);
}

}  // namespace zx
