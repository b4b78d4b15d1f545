// SPDX-License-Identifier: GPL-2.0-or-later
// Every text the converter prints, in one table, and the one place that prints them.
#pragma once

#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zxconv/zxconv.h"

namespace zx::cli {

// One row a message: its name, then its text. "{}" is a blank, filled by a subject in turn (a
// file name, a number, a reason); a text of several lines holds its line ends.
#define ZXCONV_CLI_MESSAGES(X)                                                                   \
    /* Warnings and failures of a conversion. */                                                 \
    X(wrongMode, "Wrong mode. Set to 0")                                                         \
    X(wrongScale, "Wrong scale. Set to 100%")                                                    \
    X(cannotOpen, "Cannot open {}")                           /* the input */                    \
    X(cannotAllocate, "Cannot allocate memory!!!")                                               \
    X(cannotCreate, "Cannot create {}")                       /* the output */                   \
    X(cannotRecognise, "Cannot recognise {}")                 /* the input */                    \
    X(cannotOpenBecause, "Cannot open {}: {}")                /* input, reason */                \
    X(cannotCreateBecause, "Cannot create {}: {}")            /* output, reason */               \
    X(tooLarge, "Cannot open {}: larger than 64 MiB")                                            \
    X(tooLargeUnpacked, "Cannot open {}: larger than 64 MiB unpacked")                           \
    X(noPicture, "No picture in {}")                                                             \
    X(noPictureNumbered, "No picture {} in {}")               /* number, input */                \
    X(willNotReplace, "Will not replace {}: it is a picture file")                               \
    X(tooManyColours, "Cannot create {}: more than 256 colours for GIF")                         \
    X(formatNotBuilt, "Cannot create {}: {} output is not built in")  /* output, format */       \
    X(alsoTheOutputOf, "Cannot create {}: also the output of {}")     /* output, input */        \
    X(alsoAnInput, "Cannot create {}: it is an input of this run")                               \
    X(notRegular, "Cannot create {}: not a regular file")     /* a batch's output */             \
    X(noLibrary, "Cannot open {}: tapes and snapshots need libspectrum, which cannot be loaded")  \
    X(noLibraryBuilt, "Cannot open {}: this build cannot read tapes and snapshots")              \
    X(formatNotWritten, "Cannot create {}: zxconv writes BMP, PNG and GIF")                      \
    /* One file: the system's reason, on standard error after "Cannot open" or "Cannot create". */ \
    X(reasonFollows, "zxconv: {}: {}")                        /* name, reason */                 \
    X(outputLikeOption, "writing to a file named '{}': options go before the input")             \
    /* the program, the input */                                                                 \
    X(standardInputHint, "to read standard input, give it after --: {} -- - {}")                 \
    /* The command line. */                                                                      \
    X(unknownOption, "Unknown option {}")                     /* the word */                     \
    X(wrongValue, "Wrong value in {}")                        /* the word */                     \
    X(tryHelp, "Try '{} --help'")                             /* the program's name */           \
    X(version, "zxconv {}")                                                                      \
    X(listedPicture, "{}\t{}\t{}")                            /* number, kind, where */          \
    X(listedFile, "{}:")                                      /* a file before its pictures */  \
    /* The usage text, 15 lines (the last one empty); each blank is the program's name. */       \
    X(usage,                                                                                     \
      "Usage:\n"                                                                                 \
      "{} [-mN][-f][-i] [-s[f]<scale>] <infile> [<outfile.bmp>]\n"                               \
      "\t-mN\tsets the mode N for displaying\n"                                                  \
      "\t-f\tsets the flash active\n"                                                            \
      "\t-i\tinverse screen data\n"                                                              \
      "\t-s<scale>\tlinear rescale bmp to <scale> percents\n"                                    \
      "\t-sf<scale>\tbilinear rescale bmp to <scale> percents\n"                                 \
      "Example:\n"                                                                               \
      "{} -m1f sample.scr\n"                                                                     \
      "\tconvert file sample.scr as a sprite (mode 1) with active flash\n"                       \
      "\tto sample.bmp (same filename)\n"                                                        \
      "{} -m6 -i sample.bit sprite.bmp\n"                                                        \
      "\tconvert 6th sprite of file sample.bit to\n"                                             \
      "\tsprite.bmp with inverse\n")                                                             \
    /* --help: after the usage text, a line for each long option, then what it writes. */        \
    X(helpHelp, "  --help            this text")                                                 \
    X(helpVersion, "  --version         the version")                                            \
    X(helpFormat, "  --format=F        write bmp, png or gif (derived names and -)")             \
    X(helpOutDir, "  --out-dir=DIR     every operand is an input; outputs go under DIR")         \
    X(helpJobs, "  --jobs=N          convert N files at a time (default: all processors)")      \
    X(helpPicture, "  --picture=N       the Nth picture of a tape, snapshot or disk image")      \
    X(helpList, "  --list            list the pictures of the input and exit")                   \
    X(helpThumbnail, "  --thumbnail=SIZE  the first picture as a PNG that fits SIZE x SIZE")       \
    X(helpUpdate, "  --update          convert only inputs whose output is missing or older")      \
    X(helpVerbose, "  --verbose         name each file that is no picture, and each one skipped")  \
    X(helpOutputs,                                                                               \
      "Outputs: .bmp, .png (a palette PNG at the smallest bit depth; RGB past 256 colours),\n"   \
      "  .gif (two frames of 320 ms when flashing cells differ; at most 256 colours, which a\n"  \
      "  bilinear scale may pass: then it is refused)")                                          \
    /* What it reads, from the library's rows: kinds and containers, each with its extensions. */ \
    X(helpKinds, "Reads: {}")                                     /* the kinds, wrapped */      \
    X(helpContainers, "Inside: {}")                               /* the containers, wrapped */ \
    X(helpNotWritten, "This build cannot write {} files.")    /* the format's title */           \
    X(helpNoTapes, "This build cannot read tapes and snapshots.")                                \
    /* Batches: the progress line on a terminal (written over in place), cleared before a        \
       message and at the end, and the summary. */                                               \
    X(progress, "\r{}/{} files, {} per second, {} failed\x1b[K")  /* done, all, rate, failed */  \
    X(progressCleared, "\r\x1b[K")                                                               \
    X(summary, "{} converted, {} not pictures, {} failed")                                      \
    X(summaryUpdating, "{} converted, {} not pictures, {} failed, {} up to date")  /* --update */ \
    X(interrupted, "Interrupted: {} files not started")      /* before the summary */           \
    /* Batches: inputs that would write one name, each written under its whole name. */          \
    X(sharedName, "{} and {} both make {}: written as {}")    /* input, other, name, new name */ \
    X(folderNotMade, "Cannot create {}: {}")                  /* a folder, once; its reason */   \
    /* Batches with --verbose (and --update on one file): the inputs left alone. */              \
    X(skippedUpToDate, "Skipped {}: {} is up to date")       /* input, output */                \
    X(skippedHidden, "Skipped {}: hidden")                                                       \
    X(skippedLinkedFolder, "Skipped {}: a symlink to a folder")                                  \
    X(skippedOutputFolder, "Skipped {}: the output folder")                                      \
    X(skippedNotAFile, "Skipped {}: neither a file nor a folder")

enum class Message {
#define ZXCONV_CLI_MESSAGE_NAME(name, text) name,
    ZXCONV_CLI_MESSAGES(ZXCONV_CLI_MESSAGE_NAME)
#undef ZXCONV_CLI_MESSAGE_NAME
};

// The text of a message, its blanks unfilled.
std::string_view textOf(Message message);

// Prints the message with its blanks ("{}") filled by `subjects` in turn, and an end of line
// that also flushes the stream.
void say(std::ostream& out, Message message, std::initializer_list<std::string_view> subjects = {});
void say(std::ostream& out, Message message, std::span<const std::string> subjects);
inline void say(std::ostream& out, Message message, std::string_view subject) {
    say(out, message, {subject});
}

// The same without the end of line, the stream flushed: a line written over in place.
void show(std::ostream& out, Message message, std::initializer_list<std::string_view> subjects = {});

// The usage text, 15 lines.
void printUsage(std::ostream& out, std::string_view programName);

// A message to be printed later (a batch prints them in input order), with its subjects.
struct Said {
    Message message;
    std::vector<std::string> subjects;
};

// What a failure says, by what failed and its outcome: "Cannot open <input>", "Cannot recognise
// <input>", "Cannot create <output>: more than 256 colours for GIF" …; an outcome without a
// message of its own is "Cannot open <input>" or "Cannot create <output>", with the system's
// reason where one is given.
enum class Failing { opening, creating };
Said failureSaid(Failing what, Outcome outcome, const std::string& name,
                 const std::string& reason = {});

}  // namespace zx::cli
