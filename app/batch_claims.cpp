// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/batch_claims.h"

#include <algorithm>

#include "app/formats.h"
#include "app/paths.h"
#include "app/outcomes.h"

namespace zx::cli {

// ---- Marks ------------------------------------------------------------------------------------

InputMarks::InputMarks(size_t count) : state_(new std::atomic<uint8_t>[count]) {
    for (size_t i = 0; i < count; ++i) state_[i].store(0, std::memory_order_relaxed);
}

void InputMarks::mark(size_t input, uint8_t bit) {
    // fetch_or keeps the bit set earlier, so an input that took its name and then finished holds 1
    // | 2 = 3. The release pairs with the acquire loads of the readers: whoever sees kDone also
    // sees the result stored before it.
    state_[input].fetch_or(bit, std::memory_order_release);
    // Several workers may be waiting on the same input, so all are woken.
    state_[input].notify_all();
}

bool InputMarks::tookOrDone(size_t input) const {
    uint8_t now = state_[input].load(std::memory_order_acquire);
    while (!(now & (kTook | kDone))) {
        state_[input].wait(now, std::memory_order_acquire);
        now = state_[input].load(std::memory_order_acquire);
    }
    // A state of 2 (done only) gives false, 1 or 3 gives true.
    return now & kTook;
}

// ---- Owners -----------------------------------------------------------------------------------

NameOwners::NameOwners(const std::vector<BatchInput>& plan)
    : plan_(plan), earlierClaim_(plan.size(), kNone) {
    // Links each input to the nearest earlier one with the same output. For outputs a, b, a, a the
    // links are kNone, kNone, 0, 2.
    std::unordered_map<std::string_view, size_t> lastClaim;
    for (size_t i = 0; i < plan.size(); ++i) {
        // emplace leaves an existing key alone, so the first input stays. The keys are views of
        // the plan's strings, which must therefore outlive this object unchanged.
        firstClaim_.emplace(plan[i].output, i);
        const auto [last, unclaimed] = lastClaim.emplace(plan[i].output, i);
        if (!unclaimed) earlierClaim_[i] = std::exchange(last->second, i);
    }
}

size_t NameOwners::ownerOf(size_t input, const std::string& output, const InputMarks& marks) {
    if (output == plan_[input].output) {
        // Walks back through the earlier inputs of this name, nearest first. With inputs 0, 2 and
        // 3 naming it, 3 waits for 2, which itself waits for 0; if 0 took the name, 2 ends without
        // it and 3 goes on to find 0. Only lower numbers are waited for, and workers take inputs
        // in ascending order, so those have been started.
        for (size_t i = earlierClaim_[input]; i != kNone; i = earlierClaim_[i]) {
            if (marks.tookOrDone(i)) return i;
        }
        return input;
    }
    // A further picture does not wait here: the first input to plan this name owns it, even one
    // that comes later or ends up writing nothing.
    const auto found = firstClaim_.find(output);
    if (found != firstClaim_.end()) return found->second;
    std::lock_guard lock(mutex_);
    // emplace returns the entry already there, so a second input asking for the name is given the
    // first one's number.
    return laterClaims_.emplace(output, input).first->second;
}

// ---- Folders ----------------------------------------------------------------------------------

OutputFolders::OutputFolders(const std::vector<BatchInput>& plan, Files& files)
    : files_(files), folderOf_(plan.size()) {
    std::vector<std::string> names;
    std::unordered_map<std::string, size_t> index;
    for (size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].note) continue;  // writes nothing
        // The number offered is the position the name will get in `names`, so folder numbers and
        // array positions agree.
        const auto [at, fresh] = index.emplace(parentFolder(plan[i].output), names.size());
        if (fresh) names.push_back(at->first);
        folderOf_[i] = at->second;
    }
    // A Folder holds an atomic and cannot be moved, so the array is allocated once at its final
    // size.
    folders_.reset(new Folder[names.size()]);
    for (size_t f = 0; f < names.size(); ++f) {
        Folder& folder = folders_[f];
        folder.name = std::move(names[f]);
        // The current folder needs no making: with `made` set and `failed` false, make() returns
        // ok at once.
        folder.made = folder.name.empty();
        const std::string listed = folder.name.empty() ? "." : folder.name;
        std::vector<DirectoryEntry> entries;
        if (files.listFolder(listed, entries)) {
            for (DirectoryEntry& entry : entries) folder.names.push_back(std::move(entry.name));
            // mayHold searches this list by bisection, which needs it sorted.
            std::sort(folder.names.begin(), folder.names.end());
            folder.known = true;
        } else {
            folder.known = !files.facts(listed).exists;
        }
    }
}

bool OutputFolders::mayHold(size_t folder, const std::string& output) const {
    const Folder& f = folders_[folder];
    // Files written during the run are not in the list; clashes among those are settled by
    // NameOwners before this is asked.
    return !f.known || std::binary_search(f.names.begin(), f.names.end(), baseName(output));
}

Outcome OutputFolders::make(size_t folder, const std::string& output, std::vector<Said>& said) {
    Folder& f = folders_[folder];
    // The acquire pairs with the release below, so `failed` and `reason` can be read without the
    // lock once `made` is seen.
    if (!f.made.load(std::memory_order_acquire)) {
        std::lock_guard lock(mutex_);
        // Another worker may have made the folder while this one waited for the lock.
        if (!f.made.load(std::memory_order_relaxed)) {
            IoError error;
            f.failed = !files_.makeFolders(f.name, &error);
            f.reason = error.reason;
            // Set after a failure too: the folder is not tried again, and its other files get the
            // same answer.
            f.made.store(true, std::memory_order_release);
        }
    }
    if (!f.failed) return Outcome::ok;
    // Said of the folder, the same for each of its files: the report prints it once.
    if (f.reason.empty()) {
        said.push_back(failureSaid(Failing::creating, Outcome::cannotCreate, output));
    } else {
        said.push_back({Message::folderNotMade, {f.name, f.reason}});
    }
    return Outcome::cannotCreate;
}

// ---- Inputs -----------------------------------------------------------------------------------

InputIdentities::InputIdentities(const std::vector<BatchInput>& plan, Files& files)
    : plan_(plan), files_(files) {}

void InputIdentities::gather() {
    for (size_t i = 0; i < plan_.size(); ++i) {
        if (plan_[i].unreadableFolder || plan_[i].note) continue;
        const NameFacts facts = files_.facts(plan_[i].input);
        if (identified(facts)) {
            identities_.emplace_back(facts.device, facts.inode, i);
        } else if (facts.exists) {
            names_.emplace_back(plan_[i].input, i);
        }
    }
    std::sort(identities_.begin(), identities_.end());
    std::sort(names_.begin(), names_.end());
}

bool InputIdentities::isAnInput(const std::string& output, const NameFacts& target) {
    // The first worker to get here gathers while others wait; afterwards both lists are only read,
    // so no lock is needed.
    std::call_once(gathered_, [this] { gather(); });
    if (identified(target)) {
        // Input 0 is the lowest third member, so the search lands on the first entry of that
        // device and inode: with (1, 50, 4) and (1, 50, 7) stored, (1, 50, 0) finds the former.
        // This also matches an input reached by another path.
        const auto at = std::lower_bound(identities_.begin(), identities_.end(),
                                         std::tuple(target.device, target.inode, size_t(0)));
        return at != identities_.end() && std::get<0>(*at) == target.device &&
               std::get<1>(*at) == target.inode;
    }
    // Without an identity to go by, the names are compared as written.
    const auto at = std::lower_bound(names_.begin(), names_.end(),
                                     std::pair(std::string_view(output), size_t(0)));
    return at != names_.end() && at->first == output;
}

// ---- Existing outputs ------------------------------------------------------------------------

// A batch replaces regular files alone: a named pipe, a device or a socket would hold the run
// (an open that waits for a reader, a write that never ends), so it is refused; and so is a
// symlink to a picture file, judged by the file the link finally names.
namespace {
Outcome refusal(const std::string& output, const NameFacts& target, std::vector<Said>& said) {
    if (!target.exists || target.directory) return Outcome::ok;  // a folder fails in the write
    if (!target.regular) {
        said.push_back({Message::notRegular, {output}});
        return Outcome::cannotCreate;
    }
    if (target.symlink && namesPictureFile(finalNameOf(output, target))) {
        said.push_back({Message::willNotReplace, {output}});
        return app::pictureFile;
    }
    return Outcome::ok;
}
}  // namespace

// ---- The check --------------------------------------------------------------------------------

OutputClaims::OutputClaims(const std::vector<BatchInput>& plan, Files& files, InputMarks& marks)
    : plan_(plan), files_(files), marks_(marks), owners_(plan), folders_(plan, files),
      inputs_(plan, files) {}

Outcome OutputClaims::check(size_t input, const std::string& output, std::vector<Said>& said) {
    // Ownership comes first, as it may wait for earlier inputs and a loser needs no question to
    // the file system.
    const size_t owner = owners_.ownerOf(input, output, marks_);
    if (owner != input) {
        said.push_back({Message::alsoTheOutputOf, {output, plan_[owner].input}});
        return app::duplicateOutput;
    }
    const size_t folder = folders_.of(input);
    if (folders_.mayHold(folder, output)) {
        const NameFacts target = files_.facts(output);
        if (target.exists && inputs_.isAnInput(output, target)) {
            said.push_back({Message::alsoAnInput, {output}});
            return app::duplicateOutput;
        }
        if (const Outcome refused = refusal(output, target, said); refused != Outcome::ok) {
            return refused;
        }
    }
    // Made last, so an output refused above causes no folder to be created.
    if (const Outcome made = folders_.make(folder, output, said); made != Outcome::ok) return made;
    // Marked only once nothing has refused the output: marked sooner, a later input would lose the
    // name to one that never writes it. Further pictures are left out, since their names are kept
    // in laterClaims_.
    if (output == plan_[input].output) marks_.markTook(input);
    return Outcome::ok;
}

}  // namespace zx::cli
