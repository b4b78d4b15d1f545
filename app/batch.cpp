#include "app/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "app/convert.h"
#include "app/signals.h"
#include "writers/writers.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sched.h>
#include <unistd.h>
#endif

namespace zx {
namespace {

// The part of a name after its last separator.
std::string baseNameOf(const std::string& name) {
    const size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string parentOf(const std::string& name) {
    const size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos || cut == 0 ? std::string() : name.substr(0, cut);
}

std::string withoutTrailingSeparators(std::string name) {
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    return name;
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

bool sameFile(const NameFacts& a, const NameFacts& b) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

struct Walk {
    Files& files;
    std::string_view extension;
    NameFacts skipped;  // the output folder, never walked into
    std::vector<BatchInput>& plan;

    // Entries in byte order of their names; hidden entries and symlinked folders left out.
    void folder(const std::string& input, const std::string& output) {
        std::vector<DirectoryEntry> entries;
        if (!files.listFolder(input, entries)) return;
        std::sort(entries.begin(), entries.end(),
                  [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
        for (const DirectoryEntry& entry : entries) {
            if (entry.name.empty() || entry.name[0] == '.') continue;
            const std::string path = joined(input, entry.name);
            if (entry.directory) {
                if (sameFile(files.facts(path), skipped)) continue;
                folder(path, joined(output, entry.name));
            } else if (entry.file) {
                plan.push_back({path, joined(output, withExtension(entry.name, extension))});
            }
        }
    }
};

unsigned processorCount() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

bool isTerminal(const std::ostream& messages) {
    if (&messages != &std::cerr) return false;
#ifdef _WIN32
    return _isatty(2) != 0;
#else
    return isatty(2) != 0;
#endif
}

}  // namespace

std::string withExtension(const std::string& name, std::string_view extension) {
    const size_t cut = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (cut == std::string::npos || dot > cut + 1) && dot > 0;
    return (hasExtension ? name.substr(0, dot) : name) + "." + std::string(extension);
}

std::vector<BatchInput> planBatch(const ConversionOptions& options, Format format, Files& files) {
    const std::string_view extension = formatExtension(format);
    std::vector<std::string> operands = options.operands;
    std::optional<std::string> outDir = options.outDir;
    if (!outDir && operands.size() == 2 && files.facts(operands[0]).directory) {
        outDir = operands[1];
        operands.pop_back();
    }
    std::vector<BatchInput> plan;
    Walk walk{files, extension, {}, plan};
    if (outDir) {
        files.makeFolders(*outDir);
        walk.skipped = files.facts(*outDir);
    }
    for (const std::string& operand : operands) {
        if (files.facts(operand).directory) {
            const std::string folder = withoutTrailingSeparators(operand);
            walk.folder(folder, outDir ? *outDir : folder + "-" + std::string(extension));
        } else if (outDir) {
            plan.push_back({operand, joined(*outDir, withExtension(baseNameOf(operand), extension))});
        } else {
            plan.push_back({operand, withExtension(operand, extension)});
        }
    }
    return plan;
}

int runBatch(const ConversionOptions& options, const Operations& operations, Files& files,
             std::ostream& messages) {
    const Format format = options.format.value_or(Format::bmp);
    const std::vector<BatchInput> plan = planBatch(options, format, files);
    const size_t count = plan.size();

    // Every input's identity, and the first input to claim each output name.
    std::vector<NameFacts> inputs;
    std::map<std::string, size_t> claimed;
    for (size_t i = 0; i < count; ++i) {
        const NameFacts facts = files.facts(plan[i].input);
        if (facts.exists) inputs.push_back(facts);
        claimed.emplace(plan[i].output, i);
    }
    std::mutex claiming;
    std::set<std::string> madeFolders;

    const auto check = [&](size_t index, const std::string& output, std::vector<Said>& said) {
        {
            std::lock_guard lock(claiming);
            const auto [at, fresh] = claimed.emplace(output, index);
            if (!fresh && at->second != index) {
                said.push_back({Message::alsoTheOutputOf, {output, plan[at->second].input}});
                return Outcome::duplicateOutput;
            }
        }
        const NameFacts target = files.facts(output);
        for (const NameFacts& input : inputs) {
            if (sameFile(input, target)) {
                said.push_back({Message::alsoAnInput, {output}});
                return Outcome::duplicateOutput;
            }
        }
        const std::string folder = parentOf(output);
        if (!folder.empty()) {
            std::lock_guard lock(claiming);
            if (madeFolders.insert(folder).second) files.makeFolders(folder);
        }
        return Outcome::ok;
    };

    std::vector<ConversionResult> results(count);
    std::vector<char> finished(count, 0);
    std::mutex progress;
    std::condition_variable done;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};  // a full disk: no further file is started
    size_t running = 0;             // workers still taking files

    const auto work = [&] {
        for (;;) {
            const size_t i = stop.load() || stopRequested() ? count : next.fetch_add(1);
            if (i >= count) break;
            ConversionJob job;
            job.input = plan[i].input;
            job.output = plan[i].output;
            job.format = format;
            job.picture = options.picture;  // 0: every picture of a container
            job.reasons = true;
            ConversionResult result = convertOne(
                job, operations, files, [&, i](const std::string& output, std::vector<Said>& said) {
                    return check(i, output, said);
                });
            if (result.outcome == Outcome::noSpace) stop = true;
            std::lock_guard lock(progress);
            results[i] = std::move(result);
            finished[i] = 1;
            done.notify_one();
        }
        std::lock_guard lock(progress);
        --running;
        done.notify_one();
    };

    // A temporary file is tracked per writer; more threads than that would write untracked.
    constexpr unsigned kMostJobs = 64;
    const unsigned jobs = std::min<unsigned>(
        unsigned(options.jobs > 0 ? options.jobs : int32_t(processorCount())), kMostJobs);
    GentleStop gentle;  // a signal stops the batch after the files in progress
    std::vector<std::thread> pool;
    running = std::max<size_t>(1, std::min<size_t>(jobs, count));
    for (size_t t = 0; t < running; ++t) pool.emplace_back(work);

    const bool terminal = isTerminal(messages);
    const auto started = std::chrono::steady_clock::now();
    size_t converted = 0, notPictures = 0, failed = 0, printed = 0;
    bool spaceSaid = false;
    const auto showProgress = [&] {
        if (!terminal) return;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        messages << "\r" << printed << "/" << count << " files, "
                 << size_t(seconds > 0 ? double(printed) / seconds : 0) << " per second, "
                 << failed << " failed\x1b[K" << std::flush;
    };
    {
        // Results are printed in input order as they come in.
        std::unique_lock lock(progress);
        while (printed < count) {
            if (!finished[printed]) {
                if (running == 0) break;  // stopped early: the rest were never started
                done.wait_for(lock, std::chrono::milliseconds(100));
                showProgress();
                continue;
            }
            const ConversionResult& r = results[printed++];
            if (r.status == ConversionResult::converted) {
                ++converted;
            } else if (r.status == ConversionResult::notPicture) {
                ++notPictures;
            } else {
                ++failed;
                // One "No space left on device" is enough.
                if (r.outcome != Outcome::noSpace || !spaceSaid) {
                    if (terminal) messages << "\r\x1b[K";
                    for (const Said& s : r.said) say(messages, s.message, s.subjects);
                }
                spaceSaid = spaceSaid || r.outcome == Outcome::noSpace;
            }
            showProgress();
        }
    }
    for (std::thread& t : pool) t.join();
    if (terminal) messages << "\r\x1b[K" << std::flush;
    say(messages, Message::summary,
        {std::to_string(converted), std::to_string(notPictures), std::to_string(failed)});
    if (const int signal = stopRequested()) return 128 + signal;
    return failed ? 1 : 0;
}

}  // namespace zx
