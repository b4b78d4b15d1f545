// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/run.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <new>

#include "app/batch.h"
#include "app/convert.h"
#include "app/load.h"
#include "app/formats.h"
#include "app/messages.h"
#include "app/paths.h"
#include "app/options.h"
#include "app/outcomes.h"

namespace zx::cli {
namespace {

Operations operationsOf(const ConversionOptions& options) {
    Operations operations;
    operations.modeSteps = options.modeSteps;
    operations.inverse = options.inverse;
    operations.flash = options.flash;
    operations.scalePercent = options.scalePercent;
    operations.bilinear = options.bilinear;
    return operations;
}

// The classic derived name, with the format's ending in place of "bmp".
std::string derivedName(const std::string& input, Format format) {
    std::string name = makeOutputName(input);
    name.replace(name.size() - 3, 3, endingOf(format));
    return name;
}

// What the library reads of one sort ("kind" or "container"), as "Name (.ext .ext)" words
// wrapped to lines of at most 100 columns after a label of `indent` columns, continued two spaces
// in.
std::string readsList(std::string_view what, size_t indent) {
    std::vector<std::string> words;
    zxconv_reads entry;
    for (size_t i = 0; zxconv_reads_entry(i, &entry) == ZXCONV_OK; ++i) {
        if (std::string_view(entry.what) != what) continue;
        std::string word = entry.name;
        if (*entry.extensions) word += std::string(" (") + entry.extensions + ")";
        words.push_back(std::move(word));
    }
    if (what == "container") words.push_back("Hobeta (.$c ...)");
    std::string list;
    size_t column = indent;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string word = words[i] + (i + 1 < words.size() ? "," : "");
        if (i > 0 && column + 1 + word.size() > 100) {
            list += "\n  ";
            column = 2;
        } else if (i > 0) {
            list += ' ';
            ++column;
        }
        list += word;
        column += word.size();
    }
    return list;
}

void printHelp(std::ostream& out, std::string_view programName) {
    printUsage(out, programName);  // its last line is empty
    for (const Message line : longOptionLines()) say(out, line);
    say(out, Message::helpOutputs);
    say(out, Message::helpKinds, readsList("kind", 7));
    say(out, Message::helpContainers, readsList("container", 8));
    for (const Format format : {Format::png, Format::gif}) {
        if (!formatWritten(format)) say(out, Message::helpNotWritten, zxconv_format_title(int(format)));
    }
    if (!readsTapes()) say(out, Message::helpNoTapes);
}

// Whether a picture is blank: drawn plainly it is one colour, and no cell flashes.
bool isBlank(const Picture& picture) {
    Image image;
    if (picture.draw({}, image) != Outcome::ok || image.width() == 0) return false;
    const uint32_t* pixels = image.pixels();
    const size_t count = size_t(image.width()) * image.height();
    return std::all_of(pixels, pixels + count, [&](uint32_t p) { return p == pixels[0]; }) &&
           !picture.flashes({});
}

// Where a picture was found, and its marks: "block 4 (damaged)", "(blank)".
std::string placeOf(const Picture& picture) {
    std::string place(picture.where());
    for (const auto& [marked, mark] : {std::pair{picture.damaged(), "(damaged)"},
                                       std::pair{isBlank(picture), "(blank)"}}) {
        if (!marked) continue;
        if (!place.empty()) place += ' ';
        place += mark;
    }
    return place;
}

// --list: the files of every operand, a folder's as a batch walks it, each file's name before its
// pictures where there are several or a folder; a file in a folder that is no picture is left
// out, any other failure said as a one-file run says it.
int listPictures(const ConversionOptions& options, Files& files, std::ostream& out,
                 std::ostream& err) {
    std::vector<BatchInput> inputs;
    for (const std::string& operand : options.operands) {
        ConversionOptions alone;
        alone.operands = {operand};
        for (BatchInput& entry : planBatch(alone, Format::bmp, files)) {
            inputs.push_back(std::move(entry));
        }
    }
    // Files named before their pictures: of several, or of a folder.
    const bool named =
        inputs.size() > 1 || (inputs.size() == 1 && inputs[0].input != options.operands[0]);
    int status = 0;
    for (const BatchInput& entry : inputs) {
        std::vector<Picture> pictures;
        IoError error;
        const Outcome loaded = entry.unreadableFolder
                                   ? Outcome::cannotOpen
                                   : loadPictures(entry.input, files, pictures, &error);
        const bool operand = std::find(options.operands.begin(), options.operands.end(),
                                       entry.input) != options.operands.end();
        if (loaded == Outcome::notRecognised && !operand) continue;
        if (loaded != Outcome::ok) {
            const Said failure = failureSaid(Failing::opening, loaded, entry.input);
            say(out, failure.message, failure.subjects);
            const std::string& reason = entry.unreadableFolder ? entry.reason : error.reason;
            if (failure.message == Message::cannotOpen && !reason.empty()) {
                say(err, Message::reasonFollows, {entry.input, reason});
            }
            status = 1;
            continue;
        }
        if (named) say(out, Message::listedFile, entry.input);
        for (size_t i = 0; i < pictures.size(); ++i) {
            say(out, Message::listedPicture,
                {std::to_string(i + 1), pictures[i].kind(), placeOf(pictures[i])});
        }
    }
    return status;
}

// A one-file run's result said: its messages, then on standard error the system's reason of a
// plain "Cannot open" or "Cannot create"; the exit status.
int reported(const ConversionResult& result, std::ostream& messages, std::ostream& err) {
    for (const Said& s : result.said) say(messages, s.message, s.subjects);
    for (const Said& s : result.reason) say(err, s.message, s.subjects);
    const bool done = result.status == ConversionResult::converted ||
                      result.status == ConversionResult::upToDate;
    return done ? 0 : 1;
}

// An output named as an image format that zxconv does not write is refused.
Outcome refusedFormat(const std::string& output, std::vector<Said>& said) {
    if (!namesFormatNotWritten(output)) return Outcome::ok;
    said.push_back({Message::formatNotWritten, {output}});
    return Outcome::cannotCreate;
}

// Whether a name is a classic option word ("-f", "-m2", "-sf200", "-m1fi"): a dash, then the
// option letters and the digits that follow them.
bool isOptionWord(std::string_view name) {
    if (name.size() < 2 || name[0] != '-' || name[1] < 'a' || name[1] > 'z') return false;
    return std::all_of(name.begin() + 1, name.end(), [](char c) {
        return c == 'f' || c == 'i' || c == 'm' || c == 's' || (c >= '0' && c <= '9');
    });
}

// The scale at which a width × height picture fits size × size: a whole number of times its size
// when it is no larger, else the largest percentage that fits (at least 1).
int32_t fittingPercent(uint32_t width, uint32_t height, int32_t size) {
    const int64_t longest = std::max(width, height);
    if (longest == 0) return 100;
    if (longest <= size) return int32_t(std::min<int64_t>(size / longest * 100, kMaxScalePercent));
    // The scaled length is percent * longest / 100 rounded down: at most size while
    // percent * longest < 100 * (size + 1).
    return int32_t(std::max<int64_t>((int64_t{size + 1} * 100 - 1) / longest, 1));
}

// --thumbnail=SIZE: the first picture (or the --picture'th), nearest-scaled to fit SIZE × SIZE,
// as a PNG file.
int writeThumbnail(const ConversionOptions& options, Files& files, std::ostream& messages,
                   std::ostream& err) {
    Operations operations = operationsOf(options);
    operations.scalePercent = 100;
    operations.bilinear = false;
    std::vector<Picture> pictures;
    Image image;
    IoError error;
    const bool fromStandardInput = *options.inputName == kStandardInput;
    const Outcome loaded = fromStandardInput
                               ? loadStandardInput(files, pictures, &error)
                               : loadPictures(*options.inputName, files, pictures, &error);
    const size_t picture = size_t(std::max(options.picture, 1));
    // Measured on the picture asked for, or the last (a number past it is convertOne's to refuse).
    const Outcome drawn = loaded != Outcome::ok ? loaded
                          : pictures.empty()    ? Outcome::noPicture
                                                : pictures[std::min(picture, pictures.size()) - 1]
                                                      .draw(operations, image);
    if (drawn != Outcome::ok) {
        const Said failure = failureSaid(Failing::opening, drawn, *options.inputName);
        say(messages, failure.message, failure.subjects);
        if (failure.message == Message::cannotOpen && !error.reason.empty()) {
            say(err, Message::reasonFollows, {*options.inputName, error.reason});
        }
        return 1;
    }
    operations.scalePercent = fittingPercent(image.width(), image.height(), options.thumbnail);
    ConversionJob job;
    job.input = *options.inputName;
    job.fromStandardInput = fromStandardInput;
    job.format = Format::png;
    job.picture = int32_t(picture);
    job.output = options.outputName ? *options.outputName : derivedName(job.input, job.format);
    const OutputCheck check = [](const std::string& output, std::vector<Said>& said) {
        return refusedFormat(output, said);
    };
    return reported(convertOne(job, operations, files, check), messages, err);
}

// What refuses a named output of one file: an image format not written (where its ending names
// none of the three), an existing picture file other than the input (a symlink judged by the file
// it finally names).
struct OutputRules {
    const ConversionJob* job = nullptr;
    const NameFacts* target = nullptr;
    Files* files = nullptr;
    bool formatNamed = false;

    Outcome refusal(const std::string& output, std::vector<Said>& said) const {
        if (!formatNamed && refusedFormat(output, said) != Outcome::ok) {
            return Outcome::cannotCreate;
        }
        if (!target->exists || !target->regular ||
            !namesPictureFile(finalNameOf(output, *target))) {
            return Outcome::ok;
        }
        const NameFacts input = job->fromStandardInput ? NameFacts{} : files->facts(job->input);
        if (input.exists && input.device == target->device && input.inode == target->inode) {
            return Outcome::ok;
        }
        said.push_back({Message::willNotReplace, {output}});
        return app::pictureFile;
    }
};

// The classic run of one file: the input's errors first, then the output's refusals (an image
// format not written, an existing picture file other than the input), checked once the input is
// read.
int convertSingle(const ScannedCommandLine& scan, const NameFacts& target, Files& files,
                  std::ostream& messages, std::ostream& err) {
    const ConversionOptions& options = scan.options;
    ConversionJob job;
    job.input = *options.inputName;
    job.fromStandardInput = job.input == kStandardInput;
    job.picture = std::max(options.picture, 1);
    OutputRules rules;
    OutputCheck check;
    if (options.outputName) {
        job.output = *options.outputName;
        // A named output's ending decides its format; a name without one takes --format.
        const std::optional<Format> asked = formatAskedBy(job.output);
        job.format = asked.value_or(options.format.value_or(Format::bmp));
        if (isOptionWord(job.output)) say(err, Message::outputLikeOption, job.output);
        rules = {&job, &target, &files, asked.has_value()};
        check = [judge = &rules](const std::string& output, std::vector<Said>& said) {
            return judge->refusal(output, said);
        };
    } else {
        job.format = options.format.value_or(Format::bmp);
        // Standard input has no name to derive one from: the picture goes to standard output.
        job.output = job.fromStandardInput ? "-" : derivedName(job.input, job.format);
    }
    if (options.update && !job.fromStandardInput && upToDate(job.input, job.output, files)) {
        if (options.verbose) say(messages, Message::skippedUpToDate, {job.input, job.output});
        return 0;
    }
    const ConversionResult result = convertOne(job, operationsOf(options), files, check);
    const int status = reported(result, messages, err);
    // "zxconv - out.png": the lone "-" was an option word, and out.png the input that failed.
    if (scan.loneDash && options.operands.size() == 1 && !result.opened) {
        say(err, Message::standardInputHint, {options.programName, job.input});
    }
    return status;
}

int runUnguarded(std::span<const std::string> words, Files& files, std::ostream& out,
                 std::ostream& err, std::ostream*& saying) {
    const ScannedCommandLine scan = scanCommandLine(words);
    const ConversionOptions& options = scan.options;
    const bool batch = options.outDir || options.operands.size() > 2 ||
                       (!options.operands.empty() && files.facts(options.operands[0]).directory);
    // Messages go to standard error whenever the picture goes to standard output, and in batches.
    // What the named output points at, asked once.
    const NameFacts target =
        !batch && options.outputName ? files.facts(*options.outputName) : NameFacts{};
    const bool toStandardOutput =
        !batch && (options.outputName ? *options.outputName == "-" || target.standardOutput
                                      : !options.operands.empty() &&
                                            options.operands[0] == kStandardInput);
    std::ostream& messages = batch || toStandardOutput ? err : out;
    saying = &messages;
    for (const Message warning : scan.warnings) say(messages, warning);
    if (scan.unknownOption || scan.badValue) {
        if (scan.unknownOption) {
            say(messages, Message::unknownOption, *scan.unknownOption);
        } else {
            say(messages, Message::wrongValue, *scan.badValue);
        }
        say(messages, Message::tryHelp, options.programName);
        return 2;
    }
    if (options.help) {
        printHelp(out, options.programName);
        return 0;
    }
    if (options.version) {
        say(out, Message::version, version());
        return 0;
    }
    if (options.operands.empty()) {
        printUsage(out, options.programName);
        return 0;
    }
    if (options.list) return listPictures(options, files, out, err);
    if (options.thumbnail > 0) {
        if (!batch) return writeThumbnail(options, files, messages, err);
        // A thumbnail is of one input, into one output.
        say(messages, Message::wrongValue, "--thumbnail=" + std::to_string(options.thumbnail));
        say(messages, Message::tryHelp, options.programName);
        return 2;
    }
    if (batch) return runBatch(options, operationsOf(options), files, err);

    return convertSingle(scan, target, files, messages, err);
}

}  // namespace

int run(std::span<const std::string> words, Files& files, std::ostream& out, std::ostream& err) {
    std::ostream* saying = &out;  // where messages go, once the command line tells
    try {
        return runUnguarded(words, files, out, err, saying);
    } catch (const std::bad_alloc&) {
        say(*saying, Message::cannotAllocate);
        return 1;
    }
}

int run(std::span<const std::string> words, Files& files, std::ostream& out) {
    return run(words, files, out, out);
}

}  // namespace zx::cli
