// SPDX-License-Identifier: GPL-2.0-or-later
// A batch run, in four parts: the plan (app/batch_plan.cpp: which inputs, which outputs), the
// claims (app/batch_claims.h: keeping the outputs of one run apart), the workers (threads that
// convert the inputs, each taking the next one not started) and the report (the messages in
// input order as results come in, the progress line, the summary).
#include "app/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "app/batch_claims.h"
#include "app/convert.h"
#include "app/formats.h"
#include "app/outcomes.h"
#include "app/signals.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sched.h>
#include <unistd.h>
#endif

namespace zx::cli {
namespace {

unsigned processorCount() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// The number of workers: --jobs, or one for each processor; never more than the inputs.
size_t workersFor(const ConversionOptions& options, size_t inputs) {
    // A temporary file is tracked per writer; more threads than that would write untracked.
    constexpr unsigned kMostJobs = 64;
    const unsigned jobs = std::min<unsigned>(
        unsigned(options.jobs > 0 ? options.jobs : int32_t(processorCount())), kMostJobs);
    return std::max<size_t>(1, std::min<size_t>(jobs, inputs));
}

// ---- The workers ------------------------------------------------------------------------------

// Threads that take the next input not started until none is left, a signal asks the batch to
// stop, or the disk is full. Results are handed over one by one without a lock: a worker fills
// its input's result and then marks it done; the printing thread looks at the marks when it wakes.
class Workers {
public:
    Workers(const std::vector<BatchInput>& plan, const ConversionJob& job, bool update,
            const Operations& operations, Files& files, OutputClaims& claims, InputMarks& marks,
            std::vector<ConversionResult>& results)
        : plan_(plan), job_(job), update_(update), operations_(operations), files_(files),
          claims_(claims), marks_(marks), results_(results) {}
    ~Workers() { join(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Threads that cannot be had (no memory for their stacks) leave the work to the others; with
    // none at all, the calling thread does it.
    void start(size_t threads) {
        // Counted down by each worker as it ends (one may find nothing to do), so set first.
        running_ = threads;
        size_t started = 0;
        try {
            for (; started < threads; ++started) pool_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            std::lock_guard lock(ending_);
            running_ -= threads - started - (started == 0);
        }
        if (started == 0) work();
    }

    // The workers still taking inputs; none: every mark is set that ever will be.
    size_t running() const {
        std::lock_guard lock(ending_);
        return running_;
    }

    // Waits up to `most` while `running` workers are still taking inputs.
    void waitWhile(size_t running, std::chrono::milliseconds most) {
        std::unique_lock lock(ending_);
        ended_.wait_for(lock, most, [&] { return running_ != running; });
    }

    void join() {
        for (std::thread& t : pool_) {
            if (t.joinable()) t.join();
        }
    }

private:
    void work() {
        ConversionJob job = job_;
        size_t current = 0;
        const OutputCheck check = [&](const std::string& output, std::vector<Said>& said) {
            return claims_.check(current, output, said);
        };
        while (!stop_.load(std::memory_order_relaxed) && !stopRequested()) {
            current = next_.fetch_add(1, std::memory_order_relaxed);
            if (current >= plan_.size()) break;
            results_[current] = convert(current, job, check);
            marks_.markDone(current);
        }
        std::lock_guard lock(ending_);
        --running_;
        ended_.notify_one();
    }

    ConversionResult convert(size_t input, ConversionJob& job, const OutputCheck& check) {
        const BatchInput& entry = plan_[input];
        if (entry.note) return {};  // no input: the report says the note
        if (update_ && upToDate(entry.input, entry.output, files_)) {
            // Its output stays its own: no later input of that name takes it.
            marks_.markTook(input);
            ConversionResult result;
            result.status = ConversionResult::upToDate;
            return result;
        }
        if (entry.unreadableFolder) {
            ConversionResult result;
            result.status = ConversionResult::failed;
            result.outcome = Outcome::cannotOpen;
            result.said.push_back(
                failureSaid(Failing::opening, Outcome::cannotOpen, entry.input, entry.reason));
            return result;
        }
        job.input = entry.input;
        job.output = entry.output;
        ConversionResult result = convertOne(job, operations_, files_, check);
        if (result.outcome == app::noSpace) stop_.store(true);
        return result;
    }

    const std::vector<BatchInput>& plan_;
    const ConversionJob& job_;
    const bool update_;
    const Operations& operations_;
    Files& files_;
    OutputClaims& claims_;
    InputMarks& marks_;
    std::vector<ConversionResult>& results_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};  // a full disk: no further input is started
    mutable std::mutex ending_;
    std::condition_variable ended_;  // a worker has ended
    size_t running_ = 0;             // under ending_
    std::vector<std::thread> pool_;
};

// ---- The report -------------------------------------------------------------------------------

bool isTerminal(const std::ostream& messages) {
    if (&messages != &std::cerr) return false;
#ifdef _WIN32
    return _isatty(2) != 0;
#else
    return isatty(2) != 0;
#endif
}

// What a batch says: each failing input's messages, in input order, one "No space left on
// device" for a full disk and one line for a folder that cannot be made, the name an input is
// written under when another would have written its name, a progress line on a terminal (at most
// ten times a second, cleared before a message), and the summary. With --verbose also the files
// that are no pictures, and what is skipped.
class Report {
public:
    Report(std::ostream& messages, const std::vector<BatchInput>& plan,
           const ConversionOptions& options)
        : messages_(messages), plan_(plan), count_(filesIn(plan)), terminal_(isTerminal(messages)),
          verbose_(options.verbose), update_(options.update) {}

    size_t next() const { return next_; }
    bool anyFailed() const { return failed_ != 0; }

    // The next input's result, in input order.
    void add(const ConversionResult& result) {
        const BatchInput& entry = plan_[next_++];
        if (entry.note) {
            tell(*entry.note);
            return;
        }
        ++printed_;
        if (result.opened && !entry.sharedWith.empty()) {
            tell({Message::sharedName,
                  {entry.input, entry.sharedWith, entry.sharedName, entry.output}});
        }
        if (result.status == ConversionResult::converted) {
            ++converted_;
        } else if (result.status == ConversionResult::upToDate) {
            ++upToDate_;
            if (verbose_) tell({Message::skippedUpToDate, {entry.input, entry.output}});
        } else if (result.status == ConversionResult::notPicture) {
            ++notPictures_;
            if (verbose_) tellAll(result.said);
        } else {
            ++failed_;
            const bool full = result.outcome == app::noSpace;
            if (!full || !spaceSaid_) tellAll(result.said);
            spaceSaid_ = spaceSaid_ || full;
        }
    }

    void showProgress() {
        const auto now = Clock::now();
        if (!terminal_ || now - shown_ < std::chrono::milliseconds(100)) return;
        shown_ = now;
        const double seconds = std::chrono::duration<double>(now - started_).count();
        const size_t rate = size_t(seconds > 0 ? double(printed_) / seconds : 0);
        show(messages_, Message::progress,
             {std::to_string(printed_), std::to_string(count_), std::to_string(rate),
              std::to_string(failed_)});
        progressShown_ = true;
    }

    // After a signal: the files never started.
    void sayInterrupted() {
        size_t left = 0;
        for (size_t i = next_; i < plan_.size(); ++i) left += !plan_[i].note;
        tell({Message::interrupted, {std::to_string(left)}});
    }

    void summarise() {
        clearProgress();
        const std::string counts[] = {std::to_string(converted_), std::to_string(notPictures_),
                                      std::to_string(failed_), std::to_string(upToDate_)};
        say(messages_, update_ ? Message::summaryUpdating : Message::summary, counts);
    }

private:
    using Clock = std::chrono::steady_clock;

    static size_t filesIn(const std::vector<BatchInput>& plan) {
        return size_t(std::count_if(plan.begin(), plan.end(),
                                    [](const BatchInput& entry) { return !entry.note; }));
    }

    void tell(const Said& said) {
        clearProgress();
        say(messages_, said.message, said.subjects);
    }

    // A folder that cannot be made is said once, by the first of its files.
    void tellAll(const std::vector<Said>& said) {
        for (const Said& line : said) {
            if (line.message == Message::folderNotMade &&
                !foldersSaid_.insert(line.subjects).second) {
                continue;
            }
            tell(line);
        }
    }

    void clearProgress() {
        if (!progressShown_) return;
        show(messages_, Message::progressCleared);
        progressShown_ = false;
    }

    std::ostream& messages_;
    const std::vector<BatchInput>& plan_;
    const size_t count_;  // the files, notes left out
    const bool terminal_, verbose_, update_;
    const Clock::time_point started_ = Clock::now();
    Clock::time_point shown_ = started_;
    size_t next_ = 0;  // the next entry of the plan
    size_t printed_ = 0, converted_ = 0, notPictures_ = 0, failed_ = 0, upToDate_ = 0;
    bool progressShown_ = false, spaceSaid_ = false;
    std::set<std::vector<std::string>> foldersSaid_;
};

// Prints the results in input order as they come in, until every input is printed or every
// worker has ended (the rest of a batch that stopped early was never started).
void reportAsTheyCome(Workers& workers, const InputMarks& marks,
                      std::vector<ConversionResult>& results, Report& report) {
    for (;;) {
        const size_t running = workers.running();
        for (size_t next = report.next(); next < results.size() && marks.isDone(next); ++next) {
            report.add(results[next]);
            results[next] = ConversionResult();
        }
        if (report.next() == results.size() || running == 0) return;
        report.showProgress();
        workers.waitWhile(running, std::chrono::milliseconds(50));
    }
}

}  // namespace

int runBatch(const ConversionOptions& options, const Operations& operations, Files& files,
             std::ostream& messages) {
    // A signal while the inputs are gathered stops the batch before its first file.
    const GentleStop gentle;  // a signal stops the batch after the files in progress
    const Format format = options.format.value_or(Format::bmp);
    // A format the build lacks is refused before anything, an output folder included, is made.
    if (!formatWritten(format)) {
        say(messages, Message::formatNotBuilt,
            {options.outDir.value_or(options.operands.front()), zxconv_format_title(int(format))});
        return 1;
    }
    // An output folder that cannot be made is one message, before any file is read.
    if (options.outDir) {
        IoError error;
        if (!files.makeFolders(*options.outDir, &error)) {
            const Said failure = failureSaid(Failing::creating, Outcome::cannotCreate,
                                             *options.outDir, error.reason);
            say(messages, failure.message, failure.subjects);
            return 1;
        }
    }
    const std::vector<BatchInput> plan = planBatch(options, format, files);
    InputMarks marks(plan.size());
    OutputClaims claims(plan, files, marks);
    std::vector<ConversionResult> results(plan.size());

    ConversionJob job;
    job.format = format;
    job.picture = options.picture;  // 0: every picture of a container
    job.reasons = true;
    Workers workers(plan, job, options.update, operations, files, claims, marks, results);
    workers.start(workersFor(options, plan.size()));
    Report report(messages, plan, options);
    reportAsTheyCome(workers, marks, results, report);
    workers.join();
    if (stopRequested()) report.sayInterrupted();
    report.summarise();
    if (const int signal = stopRequested()) return 128 + signal;
    return report.anyFailed() ? 1 : 0;
}

}  // namespace zx::cli
