// SPDX-License-Identifier: GPL-2.0-or-later
// A batch's claims: keeping the outputs of one run apart while many threads write them.
//
// Everything a worker needs to know about the others is settled before the first file, so that
// a file's check takes no lock and makes no system call beyond asking after its output: which
// inputs name each first output, each output's folder and the names already in it. A check goes
//
//   owner of the name? --no--> "also the output of <earlier input>"
//         | yes
//   an input of the run? --yes--> "it is an input of this run"   (asked only for a name that is
//         | no                                                     there already)
//   its folder made? --no--> "Cannot create <folder>: <reason>"   (made with its first file;
//         |                                                        said once for the folder)
//         | yes
//   ok: the input has taken its name
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/batch.h"
#include "app/files.h"
#include "app/messages.h"

namespace zx::cli {

// What each input has come to, for the other workers and the printing thread: it has taken its
// output name (it is to write it), and it is done (its result may be read). Set by its worker;
// waited for by a worker whose file depends on an earlier one's outcome. Nothing waits for a
// later input, so nothing waits for ever.
class InputMarks {
public:
    explicit InputMarks(size_t count);

    void markTook(size_t input) { mark(input, kTook); }
    void markDone(size_t input) { mark(input, kDone); }
    bool isDone(size_t input) const {
        return state_[input].load(std::memory_order_acquire) & kDone;
    }
    // Waits until the input has taken its name or is done without it; true when it took it.
    bool tookOrDone(size_t input) const;

private:
    enum : uint8_t { kTook = 1, kDone = 2 };
    void mark(size_t input, uint8_t bit);
    std::unique_ptr<std::atomic<uint8_t>[]> state_;
};

// Who owns each output name: the first input, in input order, that is to write it. An earlier
// input naming the same first output is waited for until it has taken the name or is done
// without it (it held no picture, could not be read, or was refused). A container's further
// picture loses to any input whose own first output it is, and else to the first to ask.
class NameOwners {
public:
    explicit NameOwners(const std::vector<BatchInput>& plan);
    size_t ownerOf(size_t input, const std::string& output, const InputMarks& marks);

private:
    static constexpr size_t kNone = size_t(-1);
    const std::vector<BatchInput>& plan_;
    std::unordered_map<std::string_view, size_t> firstClaim_;  // the first input to name each output
    std::vector<size_t> earlierClaim_;  // the input before this one naming its output, or kNone
    std::mutex mutex_;                   // guards laterClaims_
    std::map<std::string, size_t> laterClaims_;  // the names of a container's further pictures
};

// The folders the outputs go into, each made when its first file is written, and the names that
// were in each before the run: only an output that is there already can be an input, and asking
// after a name that is not there costs a wait on the folder while other threads write into it.
class OutputFolders {
public:
    OutputFolders(const std::vector<BatchInput>& plan, Files& files);
    size_t of(size_t input) const { return folderOf_[input]; }
    // Whether `output` may be in its folder already.
    bool mayHold(size_t folder, const std::string& output) const;
    // Makes the folder once; Outcome::ok, or Outcome::cannotCreate with its message in `said`.
    Outcome make(size_t folder, const std::string& output, std::vector<Said>& said);

private:
    struct Folder {
        std::string name;  // "" for the current folder
        std::atomic<bool> made{false};
        bool failed = false;  // and why, written before `made` is set
        std::string reason;
        // A missing folder holds nothing; one that cannot be read leaves every name to be asked
        // after (not known).
        bool known = false;
        std::vector<std::string> names;  // sorted
    };
    Files& files_;
    std::vector<size_t> folderOf_;
    std::unique_ptr<Folder[]> folders_;
    std::mutex mutex_;  // making folders
};

// The identities of the run's inputs, asked only once an output turns out to exist already: an
// output that does not exist is no input. An output that is an input of the run is never written
// over, whatever that input holds.
class InputIdentities {
public:
    InputIdentities(const std::vector<BatchInput>& plan, Files& files);
    bool isAnInput(const std::string& output, const NameFacts& target);

private:
    void gather();
    const std::vector<BatchInput>& plan_;
    Files& files_;
    std::once_flag gathered_;
    std::vector<std::tuple<uint64_t, uint64_t, size_t>> identities_;  // device, inode, input
    std::vector<std::pair<std::string_view, size_t>> names_;  // inputs whose identity is not known
};

// The check each output of a batch passes before it is written (see the top of this file).
class OutputClaims {
public:
    OutputClaims(const std::vector<BatchInput>& plan, Files& files, InputMarks& marks);
    // Outcome::ok when `input` may write `output`; otherwise the outcome, its message in `said`.
    Outcome check(size_t input, const std::string& output, std::vector<Said>& said);

private:
    const std::vector<BatchInput>& plan_;
    Files& files_;
    InputMarks& marks_;
    NameOwners owners_;
    OutputFolders folders_;
    InputIdentities inputs_;
};

}  // namespace zx::cli
