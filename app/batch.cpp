#include "app/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "app/convert.h"
#include "app/signals.h"
#include "app/formats.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sched.h>
#include <unistd.h>
#endif

namespace zx::cli {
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

// Whether the facts tell a file's identity: the disk on Windows and files in memory leave it out
// (zero), and then a file is known by its name alone.
bool identified(const NameFacts& facts) { return facts.exists && (facts.device || facts.inode); }

bool sameFile(const NameFacts& a, const NameFacts& b) {
    return identified(a) && identified(b) && a.device == b.device && a.inode == b.inode;
}

BatchInput fileEntry(std::string input, std::string output) {
    BatchInput entry;
    entry.input = std::move(input);
    entry.output = std::move(output);
    return entry;
}

struct Walk {
    Files& files;
    std::string_view extension;
    NameFacts skipped;        // the output folder, never walked into
    std::string skippedName;  // its name, where its identity is not known
    std::vector<BatchInput>& plan;

    // Entries in byte order of their names; hidden entries and symlinked folders left out. A
    // folder that cannot be read is a failure in the plan, in its place.
    void folder(const std::string& input, const std::string& output) {
        std::vector<DirectoryEntry> entries;
        IoError error;
        if (!files.listFolder(input, entries, &error)) {
            BatchInput failure{input, output, true, error.reason};
            plan.push_back(std::move(failure));
            return;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
        for (const DirectoryEntry& entry : entries) {
            if (entry.name.empty() || entry.name[0] == '.') continue;
            const std::string path = joined(input, entry.name);
            if (entry.directory) {
                if (identified(skipped) ? sameFile(files.facts(path), skipped)
                                        : !skippedName.empty() && path == skippedName) {
                    continue;
                }
                folder(path, joined(output, entry.name));
            } else if (entry.file) {
                plan.push_back(fileEntry(path, joined(output, withExtension(entry.name, extension))));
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

// The folder a folder is mirrored into beside itself: "<folder>-<format>". The current folder
// and its parent are named by their real names ("." in /home/u/pics: ../pics-bmp), so that the
// mirror is never a hidden folder inside the folder it mirrors.
std::string mirrorOf(const std::string& folder, std::string_view extension) {
    const std::string base = baseNameOf(folder);
    std::string named = folder;
    if (base == "." || base == "..") {
        std::error_code ignored;
        named = std::filesystem::absolute(folder, ignored).lexically_normal().string();
        named = withoutTrailingSeparators(named);
    }
    return named + "-" + std::string(extension);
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
            plan.push_back(
                fileEntry(operand, joined(*outDir, withExtension(baseNameOf(operand), extension))));
        } else {
            plan.push_back(fileEntry(operand, withExtension(operand, extension)));
        }
    }
    return plan;
}

int runBatch(const ConversionOptions& options, const Operations& operations, Files& files,
             std::ostream& messages) {
    // A signal while the inputs are gathered stops the batch before its first file.
    const GentleStop gentle;  // a signal stops the batch after the files in progress
    const Format format = options.format.value_or(Format::bmp);
    // A format the build lacks is refused before anything, an output folder included, is made.
    if (!formatWritten(format)) {
        say(messages, Message::formatNotBuilt,
            {options.outDir.value_or(options.operands.front()), format == Format::png ? "PNG" : "GIF"});
        return 1;
    }
    const std::vector<BatchInput> plan = planBatch(options, format, files);
    const size_t count = plan.size();

    // Everything a worker needs to know about the others is settled here, so that a file's
    // check takes no lock and makes no system call beyond asking after its output: the first
    // input to claim each first output name, and each output's folder (made when its first
    // file is written).
    constexpr size_t kNone = size_t(-1);
    std::unordered_map<std::string_view, size_t> claimed;  // the first input to name each output
    std::vector<size_t> earlierClaim(count, kNone);  // the input before this one naming its output
    std::vector<size_t> folderOf(count);
    std::vector<std::string> folders;
    {
        std::unordered_map<std::string_view, size_t> lastClaim;
        std::unordered_map<std::string, size_t> folderIndex;
        for (size_t i = 0; i < count; ++i) {
            claimed.emplace(plan[i].output, i);
            const auto [last, unclaimed] = lastClaim.emplace(plan[i].output, i);
            if (!unclaimed) earlierClaim[i] = std::exchange(last->second, i);
            const auto [at, fresh] = folderIndex.emplace(parentOf(plan[i].output), folders.size());
            if (fresh) folders.push_back(at->first);
            folderOf[i] = at->second;
        }
    }
    const std::unique_ptr<std::atomic<bool>[]> folderMade(new std::atomic<bool>[folders.size()]);
    for (size_t f = 0; f < folders.size(); ++f) folderMade[f] = folders[f].empty();
    // A folder that could not be made, and why (written before its mark is set).
    std::vector<char> folderFailed(folders.size(), 0);
    std::vector<std::string> folderError(folders.size());

    // The names already in each output folder, read once: only an output that is there already
    // can be an input, and asking after a name that is not there costs a wait on the folder
    // while other threads write into it. A folder that is missing holds nothing; one that
    // cannot be read leaves every name to be asked after.
    struct Present {
        bool known = false;
        std::vector<std::string> names;  // sorted
    };
    std::vector<Present> present(folders.size());
    for (size_t f = 0; f < folders.size(); ++f) {
        const std::string folder = folders[f].empty() ? "." : folders[f];
        std::vector<DirectoryEntry> entries;
        if (files.listFolder(folder, entries)) {
            for (DirectoryEntry& entry : entries) present[f].names.push_back(std::move(entry.name));
            std::sort(present[f].names.begin(), present[f].names.end());
            present[f].known = true;
        } else {
            present[f].known = !files.facts(folder).exists;
        }
    }
    const auto mayBeThere = [&](size_t folder, const std::string& output) {
        const Present& p = present[folder];
        return !p.known ||
               std::binary_search(p.names.begin(), p.names.end(), baseNameOf(output));
    };
    std::mutex claiming;                        // the two below
    std::map<std::string, size_t> laterClaims;  // the names of a container's further pictures

    // What each input has come to, for the other workers and the printing thread: it has taken
    // its output name (it is to write it), and it is done (its result may be read). Set by its
    // worker, waited for by a worker whose file
    // depends on an earlier one's outcome; nothing waits for a later input, so nothing waits
    // for ever.
    enum : uint8_t { kTook = 1, kDone = 2 };
    const std::unique_ptr<std::atomic<uint8_t>[]> state(new std::atomic<uint8_t>[count]);
    for (size_t i = 0; i < count; ++i) state[i].store(0, std::memory_order_relaxed);
    const auto waitFor = [&](size_t i, uint8_t bits) {
        uint8_t now = state[i].load(std::memory_order_acquire);
        while (!(now & bits)) {
            state[i].wait(now, std::memory_order_acquire);
            now = state[i].load(std::memory_order_acquire);
        }
        return now;
    };

    // Every input's identity, asked only once an output turns out to exist already: an output
    // that does not exist is no input. An output that is an input of the run is never written
    // over, whatever that input holds.
    std::once_flag asked;
    std::vector<std::tuple<uint64_t, uint64_t, size_t>> inputs;  // identity, input
    std::vector<std::pair<std::string_view, size_t>> inputNames;  // where none is known
    const auto isAnInput = [&](const std::string& output, const NameFacts& target) {
        std::call_once(asked, [&] {
            for (size_t i = 0; i < count; ++i) {
                if (plan[i].unreadableFolder) continue;
                const NameFacts facts = files.facts(plan[i].input);
                if (identified(facts)) {
                    inputs.emplace_back(facts.device, facts.inode, i);
                } else if (facts.exists) {
                    inputNames.emplace_back(plan[i].input, i);
                }
            }
            std::sort(inputs.begin(), inputs.end());
            std::sort(inputNames.begin(), inputNames.end());
        });
        if (identified(target)) {
            const auto at = std::lower_bound(inputs.begin(), inputs.end(),
                                             std::tuple(target.device, target.inode, size_t(0)));
            return at != inputs.end() && std::get<0>(*at) == target.device &&
                   std::get<1>(*at) == target.inode;
        }
        const auto at = std::lower_bound(inputNames.begin(), inputNames.end(),
                                         std::pair(std::string_view(output), size_t(0)));
        return at != inputNames.end() && at->first == output;
    };

    // An output name belongs to the first input, in input order, that is to write it: an
    // earlier input naming the same output is waited for until it has taken the name (passed
    // these checks) or is done without it (it held no picture, could not be read, or was
    // refused). A container's further picture loses to any input whose own output it is.
    const auto check = [&](size_t index, const std::string& output, std::vector<Said>& said) {
        const bool first = output == plan[index].output;
        size_t owner = index;
        if (first) {
            for (size_t i = earlierClaim[index]; i != kNone; i = earlierClaim[i]) {
                if (waitFor(i, kTook | kDone) & kTook) {
                    owner = i;
                    break;
                }
            }
        } else {
            const auto found = claimed.find(output);
            if (found != claimed.end()) {
                owner = found->second;
            } else {
                std::lock_guard lock(claiming);
                owner = laterClaims.emplace(output, index).first->second;
            }
        }
        if (owner != index) {
            said.push_back({Message::alsoTheOutputOf, {output, plan[owner].input}});
            return app::duplicateOutput;
        }
        const size_t folder = folderOf[index];
        if (mayBeThere(folder, output)) {
            const NameFacts target = files.facts(output);
            if (target.exists && isAnInput(output, target)) {
                said.push_back({Message::alsoAnInput, {output}});
                return app::duplicateOutput;
            }
        }
        if (!folderMade[folder].load(std::memory_order_acquire)) {
            std::lock_guard lock(claiming);
            if (!folderMade[folder].load(std::memory_order_relaxed)) {
                IoError error;
                folderFailed[folder] = !files.makeFolders(folders[folder], &error);
                folderError[folder] = error.reason;
                folderMade[folder].store(true, std::memory_order_release);
            }
        }
        if (folderFailed[folder]) {
            if (folderError[folder].empty()) {
                said.push_back({Message::cannotCreate, {output}});
            } else {
                said.push_back({Message::cannotCreateBecause, {output, folderError[folder]}});
            }
            return Outcome::cannotCreate;
        }
        if (first) {
            state[index].fetch_or(kTook, std::memory_order_release);
            state[index].notify_all();
        }
        return Outcome::ok;
    };

    // Results are handed over one by one without a lock: a worker fills its file's result and
    // then marks it done; the printing thread looks at the marks when it wakes.
    std::vector<ConversionResult> results(count);
    std::mutex ending;
    std::condition_variable ended;  // a worker has ended
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};  // a full disk: no further file is started
    size_t running = 0;             // workers still taking files, under `ending`

    const auto work = [&] {
        ConversionJob job;
        job.format = format;
        job.picture = options.picture;  // 0: every picture of a container
        job.reasons = true;
        size_t current = 0;
        const OutputCheck checkCurrent = [&](const std::string& output, std::vector<Said>& said) {
            return check(current, output, said);
        };
        for (;;) {
            if (stop.load(std::memory_order_relaxed) || stopRequested()) break;
            current = next.fetch_add(1, std::memory_order_relaxed);
            if (current >= count) break;
            const BatchInput& entry = plan[current];
            ConversionResult& result = results[current];
            if (entry.unreadableFolder) {
                result.status = ConversionResult::failed;
                result.outcome = Outcome::cannotOpen;
                result.said.push_back(loadFailure(Outcome::cannotOpen, entry.input, entry.reason));
            } else {
                job.input = entry.input;
                job.output = entry.output;
                result = convertOne(job, operations, files, checkCurrent);
                if (result.outcome == app::noSpace) stop.store(true);
            }
            state[current].fetch_or(kDone, std::memory_order_release);
            state[current].notify_all();
        }
        std::lock_guard lock(ending);
        --running;
        ended.notify_one();
    };

    // A temporary file is tracked per writer; more threads than that would write untracked.
    constexpr unsigned kMostJobs = 64;
    const unsigned jobs = std::min<unsigned>(
        unsigned(options.jobs > 0 ? options.jobs : int32_t(processorCount())), kMostJobs);
    // `running` is counted down by workers as soon as they start (one may find nothing to do),
    // so the number started is kept apart.
    const size_t threads = std::max<size_t>(1, std::min<size_t>(jobs, count));
    running = threads;
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);

    const bool terminal = isTerminal(messages);
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto shown = started;
    size_t converted = 0, notPictures = 0, failed = 0, printed = 0;
    bool progressShown = false, spaceSaid = false;
    const auto showProgress = [&] {
        const auto now = Clock::now();
        if (!terminal || now - shown < std::chrono::milliseconds(100)) return;
        shown = now;
        const double seconds = std::chrono::duration<double>(now - started).count();
        messages << "\r" << printed << "/" << count << " files, "
                 << size_t(seconds > 0 ? double(printed) / seconds : 0) << " per second, "
                 << failed << " failed\x1b[K" << std::flush;
        progressShown = true;
    };
    const auto clearProgress = [&] {
        if (!progressShown) return;
        messages << "\r\x1b[K" << std::flush;
        progressShown = false;
    };
    {
        // Results are printed in input order as they come in; the rest of a batch that stopped
        // early was never started.
        std::unique_lock lock(ending);
        for (;;) {
            const bool allEnded = running == 0;  // then every mark below is set or never will be
            for (; printed < count && (state[printed].load(std::memory_order_acquire) & kDone);
                 ++printed) {
                ConversionResult& r = results[printed];
                if (r.status == ConversionResult::converted) {
                    ++converted;
                } else if (r.status == ConversionResult::notPicture) {
                    ++notPictures;
                } else {
                    ++failed;
                    // One "No space left on device" is enough.
                    if (r.outcome != app::noSpace || !spaceSaid) {
                        clearProgress();
                        for (const Said& said : r.said) say(messages, said.message, said.subjects);
                    }
                    spaceSaid = spaceSaid || r.outcome == app::noSpace;
                }
                r = ConversionResult();
            }
            if (printed == count || allEnded) break;
            showProgress();
            ended.wait_for(lock, std::chrono::milliseconds(50));
        }
    }
    for (std::thread& t : pool) t.join();
    clearProgress();
    say(messages, Message::summary,
        {std::to_string(converted), std::to_string(notPictures), std::to_string(failed)});
    if (const int signal = stopRequested()) return 128 + signal;
    return failed ? 1 : 0;
}

}  // namespace zx::cli
