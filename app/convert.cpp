// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/convert.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <new>

#include "app/formats.h"
#include "app/load.h"
#include "app/paths.h"

namespace zx::cli {
namespace {

Said said(Message message, std::vector<std::string> subjects = {}) {
    return {message, std::move(subjects)};
}

// The file that the library hands over, written whole under the output's name.
struct Saving {
    const std::string& name;
    Files& files;
    IoError& error;
};

int saveFile(void* context, const zxconv_piece* pieces, size_t count) {
    auto* saving = static_cast<Saving*>(context);
    constexpr size_t kMostPieces = 4;
    if (count > kMostPieces) return ZXCONV_INVALID_ARGUMENT;
    ByteSpan parts[kMostPieces];
    for (size_t i = 0; i < count; ++i) parts[i] = ByteSpan(pieces[i].bytes, pieces[i].size);
    return int(saving->files.writeFile(saving->name, std::span(parts, count), &saving->error));
}

// Writes one picture.
Outcome savePicture(const Picture& picture, const Operations& operations, Format format,
                    const std::string& name, Files& files, IoError& error) {
    Saving saving{name, files, error};
    return write(picture, operations, format, saveFile, &saving);
}

// The system's reason of a failed write: where the job asks for reasons, and always for a file
// past the size limit, which no other message tells.
std::string reasonOf(const ConversionJob& job, const IoError& error) {
    return job.reasons || error.code == EFBIG ? error.reason : std::string();
}

// The reason of a failure whose message is the plain "Cannot open <name>" or "Cannot create
// <name>", kept for a line of its own.
void keepReason(ConversionResult& result, const std::string& name, const std::string& reason) {
    const Message said = result.said.back().message;
    if (!reason.empty() && (said == Message::cannotOpen || said == Message::cannotCreate)) {
        result.reason.push_back({Message::reasonFollows, {name, reason}});
    }
}

ConversionResult convertUnguarded(const ConversionJob& job, const Operations& operations,
                                  Files& files, const OutputCheck& check) {
    ConversionResult result;
    const auto fail = [&](Outcome outcome, Said message) {
        result.status = ConversionResult::failed;
        result.outcome = outcome;
        result.said.push_back(std::move(message));
        return result;
    };
    std::vector<Picture> pictures;
    IoError error;
    const Outcome loaded = job.fromStandardInput
                               ? loadStandardInput(files, pictures, &error)
                               : loadPictures(job.input, files, pictures, &error);
    if (loaded != Outcome::ok) {
        result.status = loaded == Outcome::notRecognised || loaded == Outcome::noPicture
                            ? ConversionResult::notPicture
                            : ConversionResult::failed;
        result.outcome = loaded;
        result.said.push_back(
            failureSaid(Failing::opening, loaded, job.input, job.reasons ? error.reason : ""));
        keepReason(result, job.input, error.reason);
        return result;
    }
    result.opened = true;
    size_t first = 0, last = pictures.size();
    if (job.picture > 0) {
        if (size_t(job.picture) > pictures.size()) {
            return fail(Outcome::noSuchPicture,
                        said(Message::noPictureNumbered, {std::to_string(job.picture), job.input}));
        }
        first = size_t(job.picture) - 1;
        last = first + 1;
    }
    if (!formatWritten(job.format)) {
        return fail(Outcome::cannotCreate,
                    said(Message::formatNotBuilt, {job.output, zxconv_format_title(int(job.format))}));
    }
    Outcome refused = Outcome::ok;
    for (size_t i = first; i < last; ++i) {
        const std::string output = nthOutputName(job.output, int(i - first) + 1);
        if (check) {
            const Outcome allowed = check(output, result.said);
            if (allowed != Outcome::ok) {
                // The first picture's name is the input's own: without it the rest has no
                // names either. A further picture's name taken by another file costs that
                // picture alone.
                refused = allowed;
                if (i == first) break;
                continue;
            }
        }
        error.reason.clear();
        const Outcome saved = savePicture(pictures[i], operations, job.format, output, files, error);
        if (saved != Outcome::ok) {
            fail(saved, failureSaid(Failing::creating, saved, output, reasonOf(job, error)));
            keepReason(result, output, error.reason);
            return result;
        }
    }
    result.status = refused == Outcome::ok ? ConversionResult::converted : ConversionResult::failed;
    result.outcome = refused;
    return result;
}

}  // namespace

bool upToDate(const std::string& input, const std::string& output, Files& files) {
    const NameFacts made = files.facts(output);
    if (!made.exists || !made.regular) return false;
    const NameFacts source = files.facts(input);
    return source.exists && made.modified >= source.modified;
}

// Memory that runs out anywhere on the way (the input's bytes, a name, a message) fails this
// input alone, as the library's own lack of memory does.
ConversionResult convertOne(const ConversionJob& job, const Operations& operations, Files& files,
                            const OutputCheck& check) {
    try {
        return convertUnguarded(job, operations, files, check);
    } catch (const std::bad_alloc&) {
        ConversionResult result;
        result.status = ConversionResult::failed;
        result.outcome = Outcome::noMemory;
        result.said.push_back({Message::cannotAllocate, {}});
        return result;
    }
}

}  // namespace zx::cli
