// SPDX-License-Identifier: GPL-2.0-or-later
// Converting one input: load it, draw the pictures asked for, encode them and write them. Shared
// by the classic one-file run and by batches; what it has to say comes back as message lines, so
// that a batch can print them in input order whatever thread converted the file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/files.h"
#include "app/messages.h"
#include "zxconv/zxconv.h"

namespace zx::cli {

struct ConversionJob {
    std::string input;
    std::string output;  // the first picture's output
    Format format = Format::bmp;
    int32_t picture = 1;          // the picture to write (1-based); 0: every picture
    bool reasons = false;         // messages give the system's reason (batches)
    bool fromStandardInput = false;  // the input is read from standard input, named `input`
};

struct ConversionResult {
    enum Status { converted, notPicture, failed, upToDate } status = failed;
    bool opened = false;            // the input's pictures were read
    Outcome outcome = Outcome::ok;  // the failure's outcome
    std::vector<Said> said;
    // Without `reasons`: the system's reason of a plain "Cannot open" or "Cannot create", for a
    // line of its own ("zxconv: x.scr: No such file or directory"); empty where there is none.
    std::vector<Said> reason;
};

// Decides whether an output may be written; Outcome::ok, or the outcome with its message added
// to `said`. Batches use it to keep the outputs of one run apart.
using OutputCheck = std::function<Outcome(const std::string& output, std::vector<Said>& said)>;

// --update: whether the output is there already and no older than the input (asked only then).
bool upToDate(const std::string& input, const std::string& output, Files& files);

ConversionResult convertOne(const ConversionJob& job, const Operations& operations, Files& files,
                            const OutputCheck& check = {});

}  // namespace zx::cli
