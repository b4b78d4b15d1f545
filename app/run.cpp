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

int listPictures(const ConversionOptions& options, Files& files, std::ostream& out) {
    const std::string& input = options.operands[0];
    std::vector<Picture> pictures;
    const Outcome loaded = loadPictures(input, files, pictures, nullptr, options.look.get());
    if (loaded != Outcome::ok) {
        const Said failure = failureSaid(Failing::opening, loaded, input);
        say(out, failure.message, failure.subjects);
        return 1;
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::string where =
            std::string(pictures[i].where()) + (pictures[i].damaged() ? " (damaged)" : "");
        say(out, Message::listedPicture, {std::to_string(i + 1), pictures[i].kind(), where});
    }
    return 0;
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
int writeThumbnail(const ConversionOptions& options, Files& files, std::ostream& messages) {
    Operations operations = operationsOf(options);
    operations.scalePercent = 100;
    operations.bilinear = false;
    std::vector<Picture> pictures;
    Image image;
    const Outcome loaded =
        loadPictures(*options.inputName, files, pictures, nullptr, options.look.get());
    const size_t picture = size_t(std::max(options.picture, 1));
    // Measured on the picture asked for, or the last (a number past it is convertOne's to refuse).
    const Outcome drawn = loaded != Outcome::ok ? loaded
                          : pictures.empty()    ? Outcome::noPicture
                                                : pictures[std::min(picture, pictures.size()) - 1]
                                                      .draw(operations, image);
    if (drawn != Outcome::ok) {
        const Said failure = failureSaid(Failing::opening, drawn, *options.inputName);
        say(messages, failure.message, failure.subjects);
        return 1;
    }
    operations.scalePercent = fittingPercent(image.width(), image.height(), options.thumbnail);
    ConversionJob job;
    job.input = *options.inputName;
    job.format = Format::png;
    job.picture = int32_t(picture);
    job.output = options.outputName ? *options.outputName : derivedName(job.input, job.format);
    job.look = options.look;
    const ConversionResult result = convertOne(job, operations, files);
    for (const Said& s : result.said) say(messages, s.message, s.subjects);
    return result.status == ConversionResult::converted ? 0 : 1;
}

int runUnguarded(std::span<const std::string> words, Files& files, std::ostream& out,
                 std::ostream& err, std::ostream*& saying) {
    ScannedCommandLine scan = scanCommandLine(words);
    const ConversionOptions& options = scan.options;
    const bool batch = options.outDir || options.operands.size() > 2 ||
                       (!options.operands.empty() && files.facts(options.operands[0]).directory);
    // Messages go to standard error whenever the picture goes to standard output, and in batches.
    // What the named output points at, asked once.
    const NameFacts target =
        !batch && options.outputName ? files.facts(*options.outputName) : NameFacts{};
    const bool toStandardOutput =
        !batch && options.outputName && (*options.outputName == "-" || target.standardOutput);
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
    if (options.palette || options.border != borderNone) {
        scan.options.look = lookOf(options, files);
        if (!scan.options.look) {
            say(messages, Message::wrongValue, "--palette=" + *options.palette);
            say(messages, Message::tryHelp, options.programName);
            return 2;
        }
    }
    if (options.list) return listPictures(options, files, out);
    if (options.thumbnail > 0) {
        if (!batch) return writeThumbnail(options, files, messages);
        // A thumbnail is of one input, into one output.
        say(messages, Message::wrongValue, "--thumbnail=" + std::to_string(options.thumbnail));
        say(messages, Message::tryHelp, options.programName);
        return 2;
    }
    if (batch) return runBatch(options, operationsOf(options), files, err);

    ConversionJob job;
    job.input = *options.inputName;
    job.picture = std::max(options.picture, 1);
    if (options.outputName) {
        job.output = *options.outputName;
        // A named output's ending decides its format; a name without one takes --format.
        job.format = formatAskedBy(job.output).value_or(options.format.value_or(Format::bmp));
        // An existing picture file is not replaced, unless it is the input itself; a symlink
        // is judged by the file it finally names.
        if (target.exists && target.regular &&
            namesPictureFile(finalNameOf(job.output, target))) {
            const NameFacts input = files.facts(job.input);
            const bool same = input.exists && input.device == target.device &&
                              input.inode == target.inode;
            if (!same) {
                say(messages, Message::willNotReplace, job.output);
                return 1;
            }
        }
    } else {
        job.format = options.format.value_or(Format::bmp);
        job.output = derivedName(job.input, job.format);
    }
    job.look = options.look;
    const ConversionResult result = convertOne(job, operationsOf(options), files);
    for (const Said& s : result.said) say(messages, s.message, s.subjects);
    return result.status == ConversionResult::converted ? 0 : 1;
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
