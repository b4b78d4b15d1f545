// SPDX-License-Identifier: GPL-2.0-or-later
// A tape loaded as the machine does: a 48K Spectrum (spectrum48.h) boots its ROM, `LOAD ""` and
// ENTER are typed, PLAY is pressed, and the tape (tape_deck.h) plays into EAR until the load is
// over. The picture is the screen memory then, 6912 bytes.
//
// When the load is over, in emulated time (3.5 MHz T-states):
// - once the tape's data has ended (and kSettleTstates more), at the first instruction the
//   program counter is in RAM (0x4000 and up): the loader has the machine;
// - a program that stays in the ROM for kRomWaitTstates after the data has ended: the screen as
//   it was when the data ended (a BASIC loader that returns to the editor, whose report would
//   otherwise be written over the screen), unless the ROM is still in its tape routines
//   (0x04C2 to 0x0605): then the loader is waiting for a block that never comes;
// - a load still not over after kMostTstates (30 minutes), or whose program has stored nothing
//   in RAM for kMostIdleTstates (2 minutes: a pilot tone that never ends, a loader waiting on a
//   silent tape), has not finished.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "containers/bytes.h"

namespace zx {

enum class TapeLoaded {
    screen,      // `screen` holds the 6912 bytes
    unfinished,  // the load was not over within the limits above
    notRead,     // libspectrum cannot read the tape
    noLibrary,   // libspectrum cannot be loaded
    noMemory,
    notBuiltIn,  // this build has no Z80
};

inline constexpr uint64_t kSettleTstates = 3500;      // 1 ms
inline constexpr uint64_t kRomWaitTstates = 3500000;  // 1 s
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr uint64_t kMostTstates = uint64_t{30 * 60} * 3500000;
inline constexpr uint64_t kMostIdleTstates = uint64_t{2 * 60} * 3500000;
#else
// The fuzzing build (sanitizers and coverage: a damaged tape's load of 41 s of emulated time took
// 0.7 s there, 0.25 s in the converter, and a fuzz case loads a tape twice, four times with
// libFuzzer's leak check) ends a load after a minute, or 5 s with nothing stored: one that kept a
// loader busy for the full 30 minutes would take minutes there, past the fuzzer's hang limit,
// while the same ways out are still taken.
inline constexpr uint64_t kMostTstates = uint64_t{60} * 3500000;
inline constexpr uint64_t kMostIdleTstates = uint64_t{5} * 3500000;
#endif

// Loads the tape `whole` (named `name`, whose extension tells a TAP file) on a 48K Spectrum with
// `rom` (16384 bytes; empty: the built-in one). `fastRomBlocks` false plays standard-speed
// blocks edge by edge through the ROM's own LD-BYTES too (the tests and the benchmark compare).
TapeLoaded loadTape(ByteSpan whole, std::string_view name, std::span<const uint8_t> rom,
                    std::vector<uint8_t>& screen, bool fastRomBlocks = true);

// Whether this build loads tapes so (ZXCONV_HAVE_Z80EX).
bool loadsTapes();

}  // namespace zx
