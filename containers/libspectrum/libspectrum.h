// SPDX-License-Identifier: GPL-2.0-or-later
// libspectrum (the Fuse emulator's library) loaded at first use with dlopen: it pulls in glib,
// libgcrypt, libaudiofile and more, whose loading alone would cost more than converting a plain
// screen, so only a file that a tape or snapshot container has claimed pays for it. The header
// gives the types; the few functions used are looked up by name.
//
// The library file is `ZXCONV_LIBSPECTRUM_SONAME` (libspectrum.so.8), or the file named by the
// environment variable ZXCONV_LIBSPECTRUM when that is set. This folder is built only with
// libspectrum (containers.cmake); without it no_libspectrum.cpp stands in for reading.cpp.
#pragma once

#include <bzlib.h>
#include <libspectrum.h>

#include <memory>
#include <mutex>

namespace zx {

struct Libspectrum {
    decltype(&::libspectrum_identify_file_with_class) identify_file_with_class;
    decltype(&::libspectrum_machine_capabilities) machine_capabilities;
    decltype(&::libspectrum_snap_alloc) snap_alloc;
    decltype(&::libspectrum_snap_free) snap_free;
    decltype(&::libspectrum_snap_read) snap_read;
    decltype(&::libspectrum_snap_machine) snap_machine;
    decltype(&::libspectrum_snap_pages) snap_pages;
    decltype(&::libspectrum_snap_out_128_memoryport) snap_out_128_memoryport;
    decltype(&::libspectrum_snap_out_scld_dec) snap_out_scld_dec;
    decltype(&::libspectrum_snap_out_ula) snap_out_ula;
    decltype(&::libspectrum_tape_alloc) tape_alloc;
    decltype(&::libspectrum_tape_free) tape_free;
    decltype(&::libspectrum_tape_read) tape_read;
    decltype(&::libspectrum_tape_iterator_init) tape_iterator_init;
    decltype(&::libspectrum_tape_iterator_next) tape_iterator_next;
    decltype(&::libspectrum_tape_block_type) tape_block_type;
    decltype(&::libspectrum_tape_block_data) tape_block_data;
    decltype(&::libspectrum_tape_block_data_length) tape_block_data_length;
    // A tape played edge by edge, for a load as the machine does it (machine/).
    decltype(&::libspectrum_tape_get_next_edge) tape_get_next_edge;
    decltype(&::libspectrum_tape_current_block) tape_current_block;
    decltype(&::libspectrum_tape_select_next_block) tape_select_next_block;
    decltype(&::libspectrum_tape_position) tape_position;
    decltype(&::libspectrum_tape_state) tape_state;
    // LIBSPECTRUM_TAPE_FLAGS_*: an edge's flags.
    struct EdgeFlags {
        int block, stop, stop48, noEdge, levelLow, levelHigh, tape;
    } edgeFlags;
    // libbz2's streaming decompression, from libspectrum's own dependencies (null where absent:
    // bzip2 files are then not read).
    int (*bzDecompressInit)(bz_stream*, int, int) = nullptr;
    int (*bzDecompress)(bz_stream*) = nullptr;
    int (*bzDecompressEnd)(bz_stream*) = nullptr;
    int capability128Memory;   // LIBSPECTRUM_MACHINE_CAPABILITY_128_MEMORY
    int capabilityTimexVideo;  // LIBSPECTRUM_MACHINE_CAPABILITY_TIMEX_VIDEO

    // A snapshot or tape freed by the library's own function when it goes.
    struct SnapFree {
        const Libspectrum* library;
        void operator()(libspectrum_snap* snap) const { library->snap_free(snap); }
    };
    struct TapeFree {
        const Libspectrum* library;
        void operator()(libspectrum_tape* tape) const { library->tape_free(tape); }
    };
    using Snap = std::unique_ptr<libspectrum_snap, SnapFree>;
    using Tape = std::unique_ptr<libspectrum_tape, TapeFree>;
    Snap newSnap() const { return Snap(snap_alloc(), SnapFree{this}); }
    Tape newTape() const { return Tape(tape_alloc(), TapeFree{this}); }

    // libspectrum makes no promise about being called from several threads at once (files are
    // converted in parallel): every use holds this.
    [[nodiscard]] std::unique_lock<std::mutex> serialise() const {
        return std::unique_lock<std::mutex>(mutex);
    }
    mutable std::mutex mutex;
};

// The library, loaded and initialised at the first call (its messages silenced); null when it
// cannot be loaded or lacks one of the functions. Later calls give the same answer, except after
// a load that failed for lack of memory, which the next call tries again.
const Libspectrum* libspectrum();

// Whether the last call of libspectrum() failed for lack of memory (the loader could not map the
// library or its dependencies), not for want of the library.
bool libspectrumShortOfMemory();

}  // namespace zx
