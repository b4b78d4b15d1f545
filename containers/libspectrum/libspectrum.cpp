// SPDX-License-Identifier: GPL-2.0-or-later
#include "containers/libspectrum/libspectrum.h"

#if ZXCONV_LIBSPECTRUM_LINKED
#include "linked_libspectrum.h"  // linked in: dlopen and dlsym over a table (cmake/thirdparty.cmake)
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace zx {
namespace {

// libspectrum reports every problem of a file on standard error unless told otherwise; the
// outcome of a read is all that counts here.
libspectrum_error quiet(libspectrum_error error, const char*, va_list) {
    return error;
}

// The type of `function` picks the cast, so each field gets the signature the header declares. It
// also fits an exported variable, whose address is what dlsym gives. A name not found leaves
// `function` null.
template <class Function>
bool find(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

// For the library's exported integers: the value is copied out, so later reads need no lookup.
// `value` stays as it was when the name is missing.
bool findInt(void* handle, const char* name, int& value) {
    const auto* found = static_cast<const int*>(dlsym(handle, name));
    if (found) value = *found;
    return found != nullptr;
}

// Whether the loader's message says it ran out of memory (or of address space, under a limit
// such as ulimit -v) rather than that it found no such library.
bool forLackOfMemory(const char* error) {
    // Pieces of the loader's messages, matched anywhere in the text. A null message or one with
    // none of these counts as a missing library, which is not tried again.
    constexpr const char* kSaid[] = {"Cannot allocate memory", "failed to map segment",
                                     "cannot map zero-fill pages", "cannot create"};
    return error && std::any_of(std::begin(kSaid), std::end(kSaid),
                                [&](const char* said) { return std::strstr(error, said); });
}

enum class Loaded { yes, missing, shortOfMemory };

// Filled in place and handed out by address: its mutex cannot be copied, and the deleters of
// snapshots and tapes keep a pointer to it.
Libspectrum theLibrary;

// Runs with `loading` held, since it writes theLibrary. Only a failed dlopen can give
// shortOfMemory, so a retry never follows a load that got as far as looking up names.
Loaded load() {
    const char* file = std::getenv("ZXCONV_LIBSPECTRUM");
    // A variable set to the empty string counts as unset. RTLD_LOCAL keeps the library's symbols
    // out of the global scope, so they are reached through `handle`.
    void* handle = dlopen(file && *file ? file : ZXCONV_LIBSPECTRUM_SONAME, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) return forLackOfMemory(dlerror()) ? Loaded::shortOfMemory : Loaded::missing;
    using Init = libspectrum_error (*)();
    Init init = nullptr;
    // The library exports a variable holding its error callback, so this is the address of that
    // variable, through which the callback is replaced.
    libspectrum_error_function_t* errorFunction = nullptr;
    Libspectrum& l = theLibrary;
    const bool found =
        find(handle, "libspectrum_init", init) &&
        find(handle, "libspectrum_error_function", errorFunction) &&
        find(handle, "libspectrum_identify_file_with_class", l.identify_file_with_class) &&
        find(handle, "libspectrum_machine_capabilities", l.machine_capabilities) &&
        find(handle, "libspectrum_snap_alloc", l.snap_alloc) &&
        find(handle, "libspectrum_snap_free", l.snap_free) &&
        find(handle, "libspectrum_snap_read", l.snap_read) &&
        find(handle, "libspectrum_snap_machine", l.snap_machine) &&
        find(handle, "libspectrum_snap_pages", l.snap_pages) &&
        find(handle, "libspectrum_snap_out_128_memoryport", l.snap_out_128_memoryport) &&
        find(handle, "libspectrum_snap_out_scld_dec", l.snap_out_scld_dec) &&
        find(handle, "libspectrum_snap_out_ula", l.snap_out_ula) &&
        find(handle, "libspectrum_tape_alloc", l.tape_alloc) &&
        find(handle, "libspectrum_tape_free", l.tape_free) &&
        find(handle, "libspectrum_tape_read", l.tape_read) &&
        find(handle, "libspectrum_tape_iterator_init", l.tape_iterator_init) &&
        find(handle, "libspectrum_tape_iterator_next", l.tape_iterator_next) &&
        find(handle, "libspectrum_tape_block_type", l.tape_block_type) &&
        find(handle, "libspectrum_tape_block_data", l.tape_block_data) &&
        find(handle, "libspectrum_tape_block_data_length", l.tape_block_data_length) &&
        find(handle, "libspectrum_tape_get_next_edge", l.tape_get_next_edge) &&
        find(handle, "libspectrum_tape_current_block", l.tape_current_block) &&
        find(handle, "libspectrum_tape_select_next_block", l.tape_select_next_block) &&
        find(handle, "libspectrum_tape_position", l.tape_position) &&
        find(handle, "libspectrum_tape_state", l.tape_state) &&
        findInt(handle, "LIBSPECTRUM_TAPE_FLAGS_BLOCK", l.edgeFlags.block) &&
        findInt(handle, "LIBSPECTRUM_TAPE_FLAGS_STOP", l.edgeFlags.stop) &&
        findInt(handle, "LIBSPECTRUM_TAPE_FLAGS_STOP48", l.edgeFlags.stop48) &&
        findInt(handle, "LIBSPECTRUM_TAPE_FLAGS_NO_EDGE", l.edgeFlags.noEdge) &&
        findInt(handle, "LIBSPECTRUM_TAPE_FLAGS_LEVEL_LOW", l.edgeFlags.levelLow) &&
        findInt(handle, "LIBSPECTRUM_TAPE_FLAGS_LEVEL_HIGH", l.edgeFlags.levelHigh) &&
        findInt(handle, "LIBSPECTRUM_TAPE_FLAGS_TAPE", l.edgeFlags.tape) &&
        findInt(handle, "LIBSPECTRUM_MACHINE_CAPABILITY_128_MEMORY", l.capability128Memory) &&
        findInt(handle, "LIBSPECTRUM_MACHINE_CAPABILITY_TIMEX_VIDEO", l.capabilityTimexVideo);
    // The chain stops at the first name missing, leaving theLibrary partly filled; the result
    // `missing` keeps libspectrum() from handing it out.
    if (!found) {
        dlclose(handle);
        return Loaded::missing;
    }
    // The results are ignored because bzip2 is optional: a name not found leaves its pointer null
    // and the load still succeeds.
    find(handle, "BZ2_bzDecompressInit", l.bzDecompressInit);
    find(handle, "BZ2_bzDecompress", l.bzDecompress);
    find(handle, "BZ2_bzDecompressEnd", l.bzDecompressEnd);
    *errorFunction = quiet;
    // Called once the quiet callback is in place, so that problems met while initialising are not
    // printed either.
    if (init() != LIBSPECTRUM_ERROR_NONE) return Loaded::missing;  // kept loaded: it may have begun
    return Loaded::yes;
}

// Guards `state`, `tried` and the filling of theLibrary. Calls into the loaded library are held
// apart by its own mutex, through serialise().
std::mutex loading;
Loaded state = Loaded::shortOfMemory;  // not yet tried
// Tells the starting value of `state` from a real shortage, so libspectrumShortOfMemory() is false
// before the first attempt.
bool tried = false;

}  // namespace

const Libspectrum* libspectrum() {
    const std::lock_guard<std::mutex> lock(loading);
    // After `yes` or `missing` the stored answer is reused; after a shortage each call loads
    // afresh, as memory may have been freed since.
    if (!tried || state == Loaded::shortOfMemory) {
        state = load();
        tried = true;
    }
    return state == Loaded::yes ? &theLibrary : nullptr;
}

// Speaks of the latest attempt by any thread, and makes none itself; it is meant to be asked after
// libspectrum() has returned null.
bool libspectrumShortOfMemory() {
    const std::lock_guard<std::mutex> lock(loading);
    return tried && state == Loaded::shortOfMemory;
}

}  // namespace zx
