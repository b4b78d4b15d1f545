// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>
#endif

namespace zx::cli {
namespace {

// Enough for every writer a run may have going at once; a POSIX name is a short name in its
// directory, a Windows one the whole path.
constexpr int kSlots = 64;
constexpr size_t kNameBytes = 1024;

enum : int { kFree = 0, kFilling = 1, kTracked = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    int directory = -1;
    char name[kNameBytes] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots without a lock");

Slot slots[kSlots];

#ifdef _WIN32
constexpr int kSignals[] = {SIGINT, SIGTERM};
#else
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
#endif

void removeTracked() {
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) != kTracked) continue;
#ifdef _WIN32
        DeleteFileA(slot.name);
#else
        unlinkat(slot.directory, slot.name, 0);
#endif
    }
}

// The process-wide state the handler reads: lock-free atomics, so that reading them in a handler
// on any thread is neither a data race nor a lock.
std::atomic<int> gentle{0};    // a GentleStop lives
std::atomic<int> recorded{0};  // the signal it recorded
std::atomic<int> creating{0};  // writers between creating a temporary and tracking it
std::atomic<int> ending{0};    // a handler is removing the temporaries: no new one is made
static_assert(std::atomic<int>::is_always_lock_free);

// Lets the writers that are creating a temporary track it (their own thread holds the signals
// back meanwhile, so the handler never waits on its own thread); at most about two seconds.
void awaitCreators() {
    for (int wait = 0; wait < 2000 && creating.load() != 0; ++wait) {
#ifdef _WIN32
        Sleep(1);
#else
        const struct timespec millisecond {0, 1000000};
        nanosleep(&millisecond, nullptr);
#endif
    }
}

// The first signal under a GentleStop is recorded; any other one, on whichever thread it is
// delivered, stops new temporaries, waits for the ones being created, removes every tracked one
// and ends the process.
extern "C" void onSignal(int number) {
    const int savedErrno = errno;
    int none = 0;
    if (gentle.load() && recorded.compare_exchange_strong(none, number)) {
#ifdef _WIN32
        std::signal(number, onSignal);  // Windows resets the handler before calling it
#endif
        errno = savedErrno;
        return;
    }
    ending.store(1);
    awaitCreators();
    removeTracked();
    // The signal stays blocked while its handler runs: raised again with the default action, it
    // ends the process as soon as the handler returns.
    std::signal(number, SIG_DFL);
    std::raise(number);
    errno = savedErrno;
}

// Takes over the signals whose disposition is the default one; an ignored signal (a command
// started with nohup, a background job's SIGINT) or another handler is left alone.
void installHandlers() {
    for (const int number : kSignals) {
#ifdef _WIN32
        const auto previous = std::signal(number, onSignal);
        if (previous != SIG_DFL && previous != SIG_ERR) std::signal(number, previous);
#else
        struct sigaction previous {};
        if (sigaction(number, nullptr, &previous) != 0) continue;
        if ((previous.sa_flags & SA_SIGINFO) || previous.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        for (const int other : kSignals) sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
#endif
    }
}

}  // namespace

SignalsHeld::SignalsHeld() {
#ifndef _WIN32
    sigset_t held;
    sigemptyset(&held);
    for (const int number : kSignals) sigaddset(&held, number);
    pthread_sigmask(SIG_BLOCK, &held, &saved_);
#endif
}

SignalsHeld::~SignalsHeld() {
#ifndef _WIN32
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
#endif
}

void installOnce() {
    static const bool installed = (installHandlers(), true);
    (void)installed;
}

GentleStop::GentleStop() {
    installOnce();
    recorded.store(0);
    gentle.store(1);
}

GentleStop::~GentleStop() { gentle.store(0); }

int stopRequested() { return recorded.load(std::memory_order_relaxed); }

bool beginCreating() {
    installOnce();
    creating.fetch_add(1);
    if (!ending.load()) return true;
    creating.fetch_sub(1);
    return false;
}

void endCreating() { creating.fetch_sub(1); }

void prepareProcess() {
#ifndef _WIN32
    // A descriptor of 0, 1 or 2 that is closed is opened on /dev/null, so that no file the run
    // opens takes its number and receives what was meant for the terminal.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
    // A reader that went away and a file-size limit become errors of the write (EPIPE, EFBIG):
    // the run says so, removes its temporary and goes on.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

int trackTemporary(int directory, const char* name) {
    installOnce();
    const size_t length = std::strlen(name);
    if (length >= kNameBytes) return -1;
    for (int ticket = 0; ticket < kSlots; ++ticket) {
        Slot& slot = slots[ticket];
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) {
            continue;
        }
        slot.directory = directory;
        std::memcpy(slot.name, name, length + 1);
        slot.state.store(kTracked, std::memory_order_release);
        return ticket;
    }
    return -1;
}

void untrackTemporary(int ticket) {
    if (ticket >= 0 && ticket < kSlots) slots[ticket].state.store(kFree, std::memory_order_release);
}

int trackedTemporaries() {
    int count = 0;
    for (const Slot& slot : slots) count += slot.state.load(std::memory_order_acquire) == kTracked;
    return count;
}

}  // namespace zx::cli
