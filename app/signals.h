// SPDX-License-Identifier: GPL-2.0-or-later
// Temporary files in progress, removed when SIGINT, SIGTERM or SIGHUP ends the process.
//
// A writer tracks its temporary file from the moment it exists until it is renamed away or
// removed; the handler, installed with the first tracked file, removes every tracked file and
// then ends the process by the same signal with its default action, so the parent sees the
// usual status (a shell prints 130, 143 or 129). A signal the process was started with set to be
// ignored stays ignored.
//
// The registry is one for the process, fixed storage written with atomic slot claims, so the
// handler needs no lock and calls only unlinkat (DeleteFileA on Windows), nanosleep, signal and
// raise; writers on several threads may track files at the same time, and a signal delivered on
// any thread, the first or a second one, removes them all: the handler first stops new
// temporaries and waits for those being created to be tracked (beginCreating below).
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

namespace zx::cli {

// While it lives, SIGINT, SIGTERM and SIGHUP are held back in the calling thread (delivered when
// it ends), so that creating a file and tracking it, or renaming it and untracking it, happen as
// one step. Nothing on Windows, which has no signal masks.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

#ifndef _WIN32
private:
    sigset_t saved_;  // the thread's mask before
#endif
};

// Tracks a temporary file: `name` relative to the open directory `directory` (a descriptor that
// must stay open until the file is untracked; on Windows -1, and `name` the whole path). Returns
// a ticket for untrackTemporary, or -1 when the name is too long or every slot is taken.
int trackTemporary(int directory, const char* name);

// Forgets a tracked file (the ticket of trackTemporary; -1 is ignored).
void untrackTemporary(int ticket);

// Brackets the creation of a temporary and its tracking, inside a SignalsHeld: false when a
// signal is already ending the process (nothing is to be created then); endCreating follows a
// true one. A handler on another thread waits for every creation under way before it removes
// the tracked files, so that none is made after the removal and left behind.
bool beginCreating();
void endCreating();

// The number of files tracked now (for tests).
int trackedTemporaries();

// While it lives, the first SIGINT or SIGTERM does not end the process: it is only recorded, so
// that a batch can finish the files in progress, print its summary and end with 128 + the
// signal. A second signal ends the process as above.
class GentleStop {
public:
    GentleStop();
    ~GentleStop();
    GentleStop(const GentleStop&) = delete;
    GentleStop& operator=(const GentleStop&) = delete;
};

// The signal recorded while a GentleStop lived, or 0.
int stopRequested();

// Called first in main: descriptors 0, 1 and 2 opened on /dev/null where they are closed, and
// SIGPIPE and SIGXFSZ ignored, so that a write past a closed pipe or the file-size limit fails
// as an ordinary write (nothing on Windows).
void prepareProcess();

}  // namespace zx::cli
