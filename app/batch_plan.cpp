// SPDX-License-Identifier: GPL-2.0-or-later
// A batch's plan: which inputs it converts, in which order, and the output each one is to write.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "app/batch.h"
#include "app/formats.h"
#include "app/paths.h"

namespace zx::cli {
namespace {

BatchInput fileEntry(std::string input, std::string output) {
    BatchInput entry;
    entry.input = std::move(input);
    entry.output = std::move(output);
    return entry;
}

bool byName(const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; }

// The files below a folder, appended to the plan: a folder's own entries in turn, each folder
// among them walked where it stands.
struct Walk {
    Files& files;
    std::string_view extension;
    NameFacts skipped;        // the output folder, never walked into
    std::string skippedName;  // its name, where its identity is not known
    std::vector<BatchInput>& plan;
    bool verbose = false;  // what is left out is noted in its place

    void note(Message message, const std::string& path) {
        if (!verbose) return;
        BatchInput entry;
        entry.input = path;
        entry.note = Said{message, {path}};
        plan.push_back(std::move(entry));
    }

    // An entry that is neither a real folder nor a file: a symlinked folder, or something else.
    void leftOut(const std::string& path) {
        if (verbose) {
            note(files.facts(path).directory ? Message::skippedLinkedFolder
                                             : Message::skippedNotAFile,
                 path);
        }
    }

    bool isSkipped(const std::string& path) {
        return identified(skipped) ? sameFile(files.facts(path), skipped)
                                   : !skippedName.empty() && path == skippedName;
    }

    // Entries in byte order of their names; hidden entries and symlinked folders left out. A
    // folder that cannot be read is a failure in the plan, in its place.
    void folder(const std::string& input, const std::string& output) {
        std::vector<DirectoryEntry> entries;
        IoError error;
        if (!files.listFolder(input, entries, &error)) {
            BatchInput failed = fileEntry(input, output);
            failed.unreadableFolder = true;
            failed.reason = error.reason;
            plan.push_back(std::move(failed));
            return;
        }
        std::sort(entries.begin(), entries.end(), byName);
        for (const DirectoryEntry& entry : entries) {
            if (entry.name.empty()) continue;
            const std::string path = joinedName(input, entry.name);
            if (entry.name[0] == '.') {
                note(Message::skippedHidden, path);
            } else if (entry.directory) {
                if (!isSkipped(path)) {
                    folder(path, joinedName(output, entry.name));
                } else {
                    note(Message::skippedOutputFolder, path);
                }
            } else if (entry.file) {
                plan.push_back(
                    fileEntry(path, joinedName(output, withExtension(entry.name, extension))));
            } else {
                leftOut(path);
            }
        }
    }
};

// The folder a folder is mirrored into beside itself: "<folder>-<format>". The current folder
// and its parent are named by their real names ("." in /home/u/pics: ../pics-bmp), so that the
// mirror is never a hidden folder inside the folder it mirrors.
std::string mirrorOf(const std::string& folder, std::string_view extension) {
    const std::string base = baseName(folder);
    std::string named = folder;
    if (base == "." || base == "..") {
        std::error_code ignored;
        named = std::filesystem::absolute(folder, ignored).lexically_normal().string();
        named = withoutTrailingSeparators(named);
    }
    return named + "-" + std::string(extension);
}

// Inputs that would write one name keep every picture: each whose whole name (its base name,
// extension and all) no other of them has is written as "<whole name>.<format>" in that name's
// folder instead, so that loading.scr and loading.bin give loading.scr.bmp and loading.bin.bmp,
// and two.tap, two.tzx and two.pzx give two.tap.bmp, two.tzx.bmp, two.pzx.bmp (and two.tap-2.bmp
// …). It is decided by the names alone, before any file is read, so it is the same whatever the
// files hold and however the threads run (and --update finds the same names again). Inputs of
// one whole name (a/x.scr and b/x.scr into one folder) keep the name, and the first of them in
// input order that has a picture writes it. An input that is that name itself (an earlier run's
// output among the inputs) takes no part: it is never written over, and it makes no other input
// change its name.
void separateSharedNames(std::vector<BatchInput>& plan, std::string_view extension) {
    std::unordered_map<std::string, std::vector<size_t>> byOutput;
    for (size_t i = 0; i < plan.size(); ++i) {
        const BatchInput& entry = plan[i];
        if (!entry.note && !entry.unreadableFolder && entry.input != entry.output) {
            byOutput[entry.output].push_back(i);
        }
    }
    for (const auto& [output, inputs] : byOutput) {
        if (inputs.size() < 2) continue;
        std::unordered_map<std::string, size_t> wholeNames;
        for (const size_t i : inputs) ++wholeNames[baseName(plan[i].input)];
        const std::string folder = output.substr(0, output.size() - baseName(output).size());
        for (const size_t i : inputs) {
            const std::string whole = baseName(plan[i].input);
            if (wholeNames[whole] > 1) continue;
            BatchInput& entry = plan[i];
            entry.sharedWith = plan[inputs[inputs[0] == i ? 1 : 0]].input;
            entry.sharedName = output;
            entry.output = folder + whole + "." + std::string(extension);
        }
    }
}

}  // namespace

std::vector<BatchInput> planBatch(const ConversionOptions& options, Format format, Files& files) {
    const std::string_view extension = endingOf(format);
    std::vector<std::string> operands = options.operands;
    std::optional<std::string> outDir = options.outDir;
    if (!outDir && operands.size() == 2 &&
        files.facts(withoutTrailingSeparators(operands[0])).directory) {
        outDir = operands[1];
        operands.pop_back();
    }
    std::vector<BatchInput> plan;
    Walk walk{files, extension, {}, {}, plan, options.verbose};
    if (outDir) {
        files.makeFolders(*outDir);
        walk.skipped = files.facts(*outDir);
        walk.skippedName = withoutTrailingSeparators(*outDir);
    }
    for (const std::string& operand : operands) {
        if (files.facts(withoutTrailingSeparators(operand)).directory) {
            const std::string folder = withoutTrailingSeparators(operand);
            walk.folder(folder, outDir ? *outDir : mirrorOf(folder, extension));
        } else if (outDir) {
            plan.push_back(fileEntry(
                operand, joinedName(*outDir, withExtension(baseName(operand), extension))));
        } else {
            plan.push_back(fileEntry(operand, withExtension(operand, extension)));
        }
    }
    separateSharedNames(plan, extension);
    return plan;
}

}  // namespace zx::cli
