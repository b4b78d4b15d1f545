// SPDX-License-Identifier: GPL-2.0-or-later
// The C++ layer of the public API over the kinds, containers and writers. Every entry checks its
// arguments and turns any failure to obtain memory into Outcome::noMemory: nothing it calls
// throws past it.
#include "api/library.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "containers/container.h"
#include "containers/hobeta.h"
#include "image/framed.h"
#include "image/palette.h"
#include "image/screen.h"

namespace zx {
namespace {

// Opens bytes or a read callback as pictures, and turns pictures into images and encoded files.
// Both ways of opening lead either to openHead for a plain file or to recogniseContained for what
// a container yields, and these add pictures through recognised. A picture keeps its kind, a
// buffer with the first bytes of its file and a look shared with its siblings; Picture::draw
// builds a new image from them at every call. Writing draws first, then encodes and hands the
// result to a sink in pieces. The public entries check arguments outside guarded and do their work
// inside it.
constexpr uint64_t kUnknownLength = ZXCONV_LENGTH_UNKNOWN;
// The C header states these numbers for its callers separately from the inner constants; a change
// to one side alone stops the build here.
static_assert(kInputBufferSize == ZXCONV_HEAD_BYTES);
static_assert(kMaxContainerBytes == ZXCONV_MAX_INPUT_BYTES);
static_assert(kBorderPixels == ZXCONV_BORDER_PIXELS);

std::unique_ptr<InputBuffer> newInputBuffer() {
    // The parentheses after the type zero the buffer, and the code that fills it relies on that: a
    // short file leaves zeros behind its last byte.
    return std::unique_ptr<InputBuffer>(new (std::nothrow) InputBuffer());
}

// What an opening carries down to every picture it makes: its settings, and the look they give.
struct Opening {
    // A reference, so an Opening must not outlive the settings; openFile and openReader keep it on
    // their stack for one call.
    const Settings& settings;
    // Shared, since every picture of the file points to the same one and keeps it alive after the
    // opening is over.
    std::shared_ptr<const Look> look;  // null: the plain drawing
};

// Where a picture was found, as its container tells it.
struct Found {
    std::string where;
    bool damaged = false;
    std::string damage;
    // The border colour the container knows, or -1 for none. It counts only when the settings ask
    // for the automatic border.
    int32_t border = -1;
};

// The rule a picture is built by: the kind asked for, else recognition.
const RecognitionRule* ruleFor(const Opening& opening, const std::optional<std::string>& extension,
                               InputBytes input, uint64_t length) {
    // With a kind asked for, the extension and the bytes are not consulted at all.
    if (!opening.settings.kind.empty()) return ruleForKind(opening.settings.kind, length);
    return recognise(extension, input, length);
}

// Recognises the buffer as it stands; a picture is added when a kind is found.
Outcome recognised(const Opening& opening, const std::optional<std::string>& extension,
                   std::unique_ptr<InputBuffer> input, uint64_t length, Found found,
                   std::vector<Picture>& pictures) {
    // The rule is looked up while `input` still owns the buffer; further down it is moved into the
    // state.
    const RecognitionRule* rule = ruleFor(opening, extension, *input, length);
    if (!rule) return Outcome::notRecognised;
    // An optional step of the rule, run once on the buffer before the picture takes it over, so
    // each later draw starts from its result.
    if (rule->complete) rule->complete(*input);
    using State = PictureAccess::State;
    auto state = std::unique_ptr<State>(new (std::nothrow) State{
        rule->kind, std::move(found.where), found.damaged, std::move(input),
        std::move(found.damage), found.border, opening.look});
    if (!state) return Outcome::noMemory;
    pictures.push_back(PictureAccess::make(std::move(state)));
    return Outcome::ok;
}

std::span<const uint8_t> headOf(std::span<const uint8_t> bytes) {
    // first() requires a count within the span, hence the minimum: a shorter file is given whole.
    return bytes.first(std::min(bytes.size(), kInputBufferSize));
}

// Whether the file needs to be read whole: a container claims it by its extension or first bytes.
bool needsWholeFile(std::string_view name, InputBytes head, uint64_t length) {
    const std::optional<std::string> extension = extensionOf(name);
    // Cut to the real length so that the zeros behind a short file are not taken for its content:
    // of a 10-byte file the containers see 10 bytes.
    const ByteSpan first = ByteSpan(head).first(std::min<uint64_t>(length, head.size()));
    for (const Container& c : containers()) {
        // A claim is only a reason to read on. openWhole asks the containers again and lets them
        // look at the full content.
        if (c.claims(extension, first, length)) return true;
    }
    return false;
}

// A plain file: `head` holds its first bytes (zero past its end), `length` its real length.
Outcome openHead(const Opening& opening, std::string_view name, std::unique_ptr<InputBuffer> head,
                 uint64_t length, std::vector<Picture>& pictures) {
    std::optional<std::string> extension = extensionOf(name);
    // Has to come before the recognition, which then works with the buffer, extension and length
    // as the unwrapping leaves them.
    if (isHobetaExtension(extension)) unwrapHobeta(*head, extension, length);
    // The empty Found means no place, no damage and border -1, so a plain file has no border of
    // its own for the automatic setting.
    return recognised(opening, extension, std::move(head), length, {}, pictures);
}

// What a container yields, each recognised like a file of its own.
Outcome recogniseContained(const Opening& opening, std::vector<ContainedFile>& files,
                           std::vector<Picture>& pictures) {
    for (ContainedFile& file : files) {
        std::unique_ptr<InputBuffer> input = newInputBuffer();
        if (!input) return Outcome::noMemory;
        // Only what fits the buffer is copied, while the recognition below is still told the
        // length the container gave for the file.
        const ByteSpan data = ByteSpan(file.bytes).first(std::min(file.bytes.size(), kInputBufferSize));
        std::copy(data.begin(), data.end(), input->begin());
        Found found{std::move(file.where), file.damaged, std::move(file.damage), file.border};
        const Outcome outcome = recognised(opening, file.extension, std::move(input), file.length,
                                           std::move(found), pictures);
        // A contained file of no known kind is passed over and the rest are still tried; only a
        // lack of memory ends the loop.
        if (outcome == Outcome::noMemory) return outcome;
    }
    return pictures.empty() ? Outcome::noPicture : Outcome::ok;
}

// A file read whole: its containers first, then the plain rules.
Outcome openWhole(const Opening& opening, std::string_view name, std::span<const uint8_t> whole,
                  std::vector<Picture>& pictures) {
    // Stands before the containers so that none is asked to unpack more than the bound.
    if (whole.size() > kMaxContainerBytes) return Outcome::tooLarge;
    const std::optional<std::string> extension = extensionOf(name);
    const ByteSpan head = headOf(whole);
    for (const Container& c : containers()) {
        if (!c.claims(extension, head, whole.size())) continue;
        std::vector<ContainedFile> files;
        const Opened opened = c.open(whole, name, extension, files);
        // The claim was wrong: the next container gets its turn, and if none takes the file it is
        // treated as a plain one below.
        if (opened == Opened::notThis) continue;
        if (opened == Opened::noMemory) return Outcome::noMemory;
        // A separate outcome from the one above: here the file itself is within the bound, but
        // what comes out of it is not.
        if (opened == Opened::tooLarge) return Outcome::tooLargeUnpacked;
        if (opened == Opened::noLibrary) {
            // The same answer from a container means two things: a build with libspectrum could
            // not get at it, a build without it never had it.
            return ZXCONV_HAVE_LIBSPECTRUM ? Outcome::noLibrary : Outcome::notBuiltIn;
        }
        // The first container that opens the file decides; even if it yields no picture, the plain
        // rules are not tried.
        return recogniseContained(opening, files, pictures);
    }
    std::unique_ptr<InputBuffer> input = newInputBuffer();
    if (!input) return Outcome::noMemory;
    std::copy(head.begin(), head.end(), input->begin());
    return openHead(opening, name, std::move(input), whole.size(), pictures);
}

// Fills `buffer` from the start of the file through the callback, to its end or `size` bytes.
Outcome readFromStart(zxconv_read_fn read, void* context, uint8_t* buffer, size_t size,
                      size_t& got, uint64_t& length) {
    got = 0;
    // A callback may deliver less than it is asked for: with 100 bytes wanted and 60 delivered,
    // the next call asks for 40 at offset 60.
    while (got < size) {
        size_t part = 0;
        const int failed = read(context, got, buffer + got, size - got, &part, &length);
        if (failed != 0) return Outcome(failed);
        // 0 bytes is the end. A count above what was asked for also ends the reading and is not
        // added, so `got` cannot pass `size`.
        if (part == 0 || part > size - got) break;
        got += part;
    }
    return Outcome::ok;
}

// A stream of unknown length, read on past its first bytes to its end or past the bound.
Outcome readRest(zxconv_read_fn read, void* context, std::vector<uint8_t>& whole) {
    constexpr size_t kStep = size_t{1} << 20;
    for (;;) {
        // The vector already holds the first bytes, so its size is also the offset to go on from,
        // and the reader can move straight ahead without seeking.
        const size_t have = whole.size();
        whole.resize(have + kStep);
        size_t got = 0;
        uint64_t ignored = kUnknownLength;
        const int failed = read(context, have, whole.data() + have, kStep, &got, &ignored);
        if (failed != 0) return Outcome(failed);
        // Takes back the part of the step that was not filled, and keeps no more than the step if
        // the callback claims more.
        whole.resize(have + std::min(got, kStep));
        // Checked after every step, so an endless stream is given up at most one step (1,048,576
        // bytes) past the bound.
        if (whole.size() > kMaxContainerBytes) return Outcome::tooLarge;
        if (got == 0) return Outcome::ok;
    }
}

Outcome openThrough(const Opening& opening, std::string_view name, zxconv_read_fn read,
                    void* context, std::vector<Picture>& pictures) {
    std::unique_ptr<InputBuffer> head = newInputBuffer();
    if (!head) return Outcome::noMemory;
    uint64_t length = kUnknownLength;
    size_t got = 0;
    const Outcome first = readFromStart(read, context, head->data(), head->size(), got, length);
    if (first != Outcome::ok) return first;
    // The buffer was not filled, so the end has been reached and the counted bytes are more
    // reliable than a stated or unknown length.
    if (got < head->size()) length = got;  // the whole file, whatever the reader said
    if (length != kUnknownLength) {
        if (!needsWholeFile(name, *head, length)) {
            // A large file that no container claims is not read further: the first bytes and the
            // length are enough for the plain rules.
            return openHead(opening, name, std::move(head), length, pictures);
        }
        if (length <= got) {
            // Everything is already in the buffer, so a small container costs no second reading.
            return openWhole(opening, name, std::span(head->data(), size_t(length)), pictures);
        }
        // Must precede the allocation, whose size comes straight from the reader.
        if (length > kMaxContainerBytes) return Outcome::tooLarge;
        std::vector<uint8_t> whole(size_t(length), 0);
        // The length is reported again on this second pass but not used; the bytes actually read
        // decide.
        uint64_t again = kUnknownLength;
        const Outcome all = readFromStart(read, context, whole.data(), whole.size(), got, again);
        if (all != Outcome::ok) return all;
        whole.resize(got);  // a file that shrank meanwhile is what is left of it
        return openWhole(opening, name, whole, pictures);
    }
    // A stream: read whole, as a container may claim it by its length.
    std::vector<uint8_t> whole(head->begin(), head->end());
    // The bytes have been copied into `whole`, so the buffer is given back before the long read.
    head.reset();
    const Outcome rest = readRest(read, context, whole);
    if (rest != Outcome::ok) return rest;
    return openWhole(opening, name, whole, pictures);
}

// Draws the picture's other flash phase beside `image` and tells whether it differs.
Outcome otherPhase(const Picture& picture, const Operations& operations, const Image& image,
                   Image& other, bool& differs) {
    Operations flipped = operations;
    // Flips whichever phase was asked for, so the comparison works from either side; all other
    // operations stay the same.
    flipped.flash = !flipped.flash;
    const Outcome drawn = picture.draw(flipped, other);
    if (drawn != Outcome::ok) return drawn;
    const size_t count = size_t(image.width()) * image.height();
    // The sizes are compared first, since std::equal reads `count` pixels from both images and
    // would run past a smaller one.
    differs = other.width() != image.width() || other.height() != image.height() ||
              !std::equal(image.pixels(), image.pixels() + count, other.pixels());
    return Outcome::ok;
}

// The picture's file in pieces: a BMP's pixels are the image's own buffer on a little-endian host
// (a BMP stores the rows bottom-up, each pixel as blue, green, red, 0), after its header; a GIF
// has the other flash phase as a second frame where it differs from the first.
Outcome writePieces(const Picture& picture, const Operations& operations, Format format,
                    zxconv_sink_fn sink, void* context) {
    Image image;
    const Outcome drawn = picture.draw(operations, image);
    if (drawn != Outcome::ok) return drawn;
    std::vector<uint8_t> encoded;
    // On a big-endian host the pixel bytes lie the other way round, so a BMP goes through the
    // encoder there.
    if (format == Format::bmp && std::endian::native == std::endian::little) {
        uint8_t header[kBmpHeaderBytes];
        storeBmpHeader(image.width(), image.height(), header);
        // Both pieces point at locals of this function, so a sink has to use or copy them before
        // it returns. For an image of 256 by 192 the second piece is 256 * 192 * 4 = 196608 bytes.
        const zxconv_piece pieces[] = {
            {header, kBmpHeaderBytes},
            {reinterpret_cast<const uint8_t*>(image.pixels()),
             size_t(image.width()) * image.height() * 4}};
        return Outcome(sink(context, pieces, 2));
    }
    Outcome encodedOutcome;
    if (format == Format::gif) {
        Image second;
        bool differs = false;
        const Outcome phase = otherPhase(picture, operations, image, second, differs);
        if (phase != Outcome::ok) return phase;
        const Image* frames[] = {&image, &second};
        // A picture that does not flash gives a span of one frame, and so a still GIF.
        encodedOutcome = encodeFrames(std::span(frames, differs ? 2 : 1), encoded);
    } else {
        encodedOutcome = encode(image, format, encoded);
    }
    if (encodedOutcome != Outcome::ok) return encodedOutcome;
    const zxconv_piece piece = {encoded.data(), encoded.size()};
    // Whatever number the sink returns becomes the outcome, which is how it reports its own
    // failure.
    return Outcome(sink(context, &piece, 1));
}

// The look the settings give every picture of the file; null for the plain drawing.
std::shared_ptr<const Look> lookOf(const Settings& settings) {
    if (settings.border == borderNone && settings.palette.empty() && settings.paletteFile.empty()) {
        return nullptr;
    }
    // The look has its own copies, because the settings may refer to the caller's memory and the
    // pictures live longer than the call.
    auto look = std::make_shared<Look>();
    look->border = settings.border;
    look->palette = std::string(settings.palette);
    look->paletteFile.assign(settings.paletteFile.begin(), settings.paletteFile.end());
    look->paletteFileName = std::string(settings.paletteFileName);
    return look;
}

// The border colour a picture is framed in, or -1 for none.
int32_t borderColour(const PictureAccess::State& state) {
    // The border is tested even when there is a look, as one can exist for the palette's sake
    // alone.
    if (!state.look || state.look->border == borderNone) return -1;
    // With a border of 5 known from the file, the automatic setting gives 5 and a setting of 2
    // gives 2. Without a known border the automatic setting gives -1, and no frame is drawn.
    return state.look->border == borderAuto ? state.ownBorder : state.look->border;
}

// Runs an entry's body; memory that cannot be obtained anywhere inside is its outcome.
template <class Body>
Outcome guarded(Body&& body) {
    try {
        return body();
    } catch (...) {
        return Outcome::noMemory;
    }
}

}  // namespace

bool validOperations(const Operations& operations) {
    // The mode steps have no upper limit here; the scale must lie within both limits, which are
    // themselves allowed.
    return operations.modeSteps >= 0 && operations.scalePercent >= ZXCONV_MIN_SCALE &&
           operations.scalePercent <= ZXCONV_MAX_SCALE;
}

// Relies on the formats being numbered without gaps from BMP to GIF; one added outside that range
// would be refused everywhere.
bool validFormat(int format) { return format >= ZXCONV_BMP && format <= ZXCONV_GIF; }

bool validSettings(const Settings& settings) {
    // Besides the two special values, only the colours 0 to 7 are allowed, which keeps the lookup
    // in Palette16 within the palette.
    const bool border = settings.border == borderNone || settings.border == borderAuto ||
                        (settings.border >= 0 && settings.border <= 7);
    const bool load = settings.load == Load::automatic || settings.load == Load::never ||
                      settings.load == Load::always;
    // Asks only whether the kind is known; no file has been read yet, so the length is given as 0.
    const bool kind = settings.kind.empty() || ruleForKind(settings.kind, 0);
    const bool palette = settings.palette.empty() || palettePreset(settings.palette);
    // A ROM is either absent or exactly of the one size; a shorter one is not padded.
    const bool rom = settings.rom.empty() || settings.rom.size() == ZXCONV_ROM_BYTES;
    return border && load && kind && palette && rom && settings.paletteFile.empty();
}

const char* outcomeText(Outcome outcome) {
    // Made from the same table as the C function's cases, but by enumerator name, so a table entry
    // without its enumerator fails to compile.
    switch (outcome) {
#define ZXCONV_OUTCOME_TEXT(number, constant, name, text) \
    case Outcome::name:                                   \
        return text;
        ZXCONV_OUTCOMES(ZXCONV_OUTCOME_TEXT)
#undef ZXCONV_OUTCOME_TEXT
    }
    return "unknown outcome";
}

const char* version() { return ZXCONV_VERSION; }

// Image

Image::Image() = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;
Image::~Image() = default;
// An image that was never drawn holds no object: its sizes are 0 and its pixels null.
uint32_t Image::width() const { return object_ ? uint32_t(object_->width()) : 0; }
uint32_t Image::height() const { return object_ ? uint32_t(object_->height()) : 0; }
const uint32_t* Image::pixels() const { return object_ ? object_->pixels.get() : nullptr; }

// Picture

Picture::Picture() = default;
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;
Picture::~Picture() = default;

std::string_view Picture::kind() const { return state_ ? kindName(state_->kind) : ""; }
std::string_view Picture::where() const { return state_ ? std::string_view(state_->where) : ""; }
// A picture without state counts as undamaged; the other getters return empty text for it.
bool Picture::damaged() const { return state_ && state_->damaged; }
std::string_view Picture::damage() const {
    return state_ ? std::string_view(state_->damage) : std::string_view();
}

Outcome Picture::draw(const Operations& operations, Image& image) const {
    if (!state_ || !validOperations(operations)) return Outcome::invalidArgument;
    return guarded([&] {
        // A new object for each call, so mode steps and inversion do not add up from one draw to
        // the next.
        std::unique_ptr<ScreenImage> object = buildKind(state_->kind, *state_->input);
        if (!object) return Outcome::noMemory;
        object->advanceMode(operations.modeSteps);
        if (operations.inverse) {
            object->invert();
            object->render();
        }
        if (operations.flash) object->toggleFlash();
        // Framed after the inversion, so the border keeps its colour, and before the scaling, so
        // that it grows along with the picture.
        if (const int32_t border = borderColour(*state_); border >= 0) {
            object = framed(*object, Palette16[size_t(border)]);
            if (!object) return Outcome::noMemory;
        }
        if (operations.scalePercent != 100 &&
            !object->rescale(operations.scalePercent, operations.bilinear)) {
            return Outcome::noMemory;
        }
        // Assigned only at the end: after a failure the caller's image is still what it was
        // before.
        image = ImageAccess::make(std::move(object));
        return Outcome::ok;
    });
}

bool Picture::flashes(const Operations& operations) const {
    Operations unscaled = operations;
    // Scaling would only enlarge both phases before they are compared, so it is left out; a border
    // stays in, being the same in each.
    unscaled.scalePercent = 100;
    Image one, other;
    bool differs = false;
    // A failed draw counts as not flashing, as there is no outcome to return here.
    return draw(unscaled, one) == Outcome::ok &&
           otherPhase(*this, unscaled, one, other, differs) == Outcome::ok && differs;
}

// Opening

Outcome openFile(std::string_view name, std::span<const uint8_t> bytes,
                 std::vector<Picture>& pictures) {
    return openFile(name, bytes, Settings(), pictures);
}

Outcome openReader(std::string_view name, zxconv_read_fn read, void* context,
                   std::vector<Picture>& pictures) {
    return openReader(name, read, context, Settings(), pictures);
}

Outcome openFile(std::string_view name, std::span<const uint8_t> bytes, const Settings& settings,
                 std::vector<Picture>& pictures) {
    if ((!bytes.data() && !bytes.empty()) || !validSettings(settings)) {
        return Outcome::invalidArgument;
    }
    return guarded([&] {
        // The look is built inside guarded because it allocates.
        const Opening opening{settings, lookOf(settings)};
        return openWhole(opening, name, bytes, pictures);
    });
}

Outcome openReader(std::string_view name, zxconv_read_fn read, void* context,
                   const Settings& settings, std::vector<Picture>& pictures) {
    if (!read || !validSettings(settings)) return Outcome::invalidArgument;
    return guarded([&] {
        const Opening opening{settings, lookOf(settings)};
        return openThrough(opening, name, read, context, pictures);
    });
}

// Writing

Outcome encode(const Image& image, Format format, std::vector<uint8_t>& out) {
    if (image.empty() || !validFormat(int(format))) return Outcome::invalidArgument;
    // Tells a valid format this build lacks from a number that is no format at all.
    if (!formatBuiltIn(format)) return Outcome::notBuiltIn;
    return guarded([&] {
        switch (format) {
        case Format::bmp:
            return encodeBmp(viewOf(image), out);
        case Format::png:
            return encodePng(viewOf(image), out);
        case Format::gif: {
            // Needs a name of its own: the span below points at it until the encoder returns.
            const ImageView frame = viewOf(image);
            return encodeGif(std::span(&frame, 1), out);
        }
        }
        return Outcome::invalidArgument;
    });
}

Outcome encodeFrames(std::span<const Image* const> frames, std::vector<uint8_t>& out) {
    if (frames.empty()) return Outcome::invalidArgument;
    for (const Image* frame : frames) {
        // The null test comes first, and as the loop starts at frames[0], that frame has passed it
        // before its size is used for the comparison.
        if (!frame || frame->empty() || frame->width() != frames[0]->width() ||
            frame->height() != frames[0]->height()) {
            return Outcome::invalidArgument;
        }
    }
    if (!formatBuiltIn(Format::gif)) return Outcome::notBuiltIn;
    return guarded([&] {
        std::vector<ImageView> views;
        // The views are made from the caller's images, which must stay alive until the encoding is
        // done.
        for (const Image* frame : frames) views.push_back(viewOf(*frame));
        return encodeGif(views, out);
    });
}

Outcome write(const Picture& picture, const Operations& operations, Format format,
              zxconv_sink_fn sink, void* context) {
    if (!PictureAccess::state(picture) || !sink || !validFormat(int(format)) ||
        !validOperations(operations)) {
        return Outcome::invalidArgument;
    }
    // Checked before any drawing, so a format that is not built in costs no work and the sink is
    // not called.
    if (!formatBuiltIn(format)) return Outcome::notBuiltIn;
    return guarded([&] { return writePieces(picture, operations, format, sink, context); });
}

}  // namespace zx
