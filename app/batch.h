// SPDX-License-Identifier: GPL-2.0-or-later
// Batches: many inputs in one run, files and folders, converted by a pool of threads. Outputs,
// messages and the summary are the same whatever the number of threads: messages are printed in
// input order, one line per failing file, then "<n> converted, <m> not pictures, <k> failed".
#pragma once

#include <optional>
#include <ostream>

#include "app/files.h"
#include "app/options.h"

namespace zx::cli {

// Where a batch writes: every operand is an input; with --out-dir a file's output is
// DIR/<base name>.<format> and a folder is mirrored below DIR; without it a file's output lies
// beside it and a folder is mirrored into "<folder>-<format>" beside it. Two operands of which
// the first is a folder are a folder and its output folder.
struct BatchInput {
    std::string input;
    std::string output;
    // A folder that could not be read: a failure of its own, with the system's reason.
    bool unreadableFolder = false;
    std::string reason;
    // Where another input would write the same name (see separateSharedNames in
    // app/batch_plan.cpp): that input, and the name both would have written.
    std::string sharedWith, sharedName;
    // No input at all: what a walk left out, said in its place with --verbose.
    std::optional<Said> note;
};

std::vector<BatchInput> planBatch(const ConversionOptions& options, Format format, Files& files);

// Runs a batch; returns the exit status (0, 1, or 128 + a signal that stopped it).
int runBatch(const ConversionOptions& options, const Operations& operations, Files& files,
             std::ostream& messages);

}  // namespace zx::cli
