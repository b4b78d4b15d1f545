// SPDX-License-Identifier: GPL-2.0-or-later
// A batch's plan: which inputs it converts, in which order, and the output each one is to write.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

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
            plan.push_back(BatchInput{input, output, true, error.reason});
            return;
        }
        std::sort(entries.begin(), entries.end(), byName);
        for (const DirectoryEntry& entry : entries) {
            if (entry.name.empty() || entry.name[0] == '.') continue;
            const std::string path = joinedName(input, entry.name);
            if (entry.directory) {
                if (!isSkipped(path)) folder(path, joinedName(output, entry.name));
            } else if (entry.file) {
                plan.push_back(
                    fileEntry(path, joinedName(output, withExtension(entry.name, extension))));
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
    Walk walk{files, extension, {}, {}, plan};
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
    return plan;
}

}  // namespace zx::cli
