// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/tape_load.h"

#include <algorithm>
#include <new>
#include <string>

#include "containers/libspectrum/libspectrum.h"
#include "machine/rom48.h"
#include "machine/spectrum48.h"
#include "machine/tape_deck.h"

namespace zx {
namespace {

// The 48K ROM's system variables a typed key goes through.
constexpr uint16_t kLastK = 23560;  // LAST-K: the last key decoded
constexpr uint16_t kFlags = 23611;  // FLAGS: bit 5 set when LAST-K holds a new key
constexpr uint16_t kErrNr = 23610;  // IY points here once the ROM has set itself up
constexpr uint8_t kNewKey = 0x20;
constexpr uint16_t kRamStart = 0x4000;
constexpr uint16_t kTapeRoutinesStart = 0x04C2, kTapeRoutinesEnd = 0x0605;

// LOAD "" ENTER, as the keyboard routine leaves them in LAST-K: the LOAD token (J in K mode) on a
// ROM that takes keywords so, else the word spelt out (OpenSE BASIC reads typed words).
constexpr uint8_t kLoadToken = 0xEF;
constexpr uint8_t kLoadSpelt[] = {'L', 'O', 'A', 'D'};
constexpr uint8_t kQuotesEnter[] = {'"', '"', 0x0D};
constexpr uint16_t kELine = 23641;  // E-LINE: the address of the line being edited

constexpr uint64_t kMostBootTstates = uint64_t{5} * kTstatesPerSecond;

// Runs the machine until the ROM has set itself up and takes keys; false when it never does.
bool boot(Spectrum48& machine) {
    while (machine.clock() < kMostBootTstates) {
        machine.step();
        if (machine.iy() == kErrNr && machine.interruptsOn() && machine.frames() >= 2) return true;
    }
    return false;
}

// Types `key` a frame on, and waits until the ROM has taken it.
bool typeKey(Spectrum48& machine, uint8_t key) {
    std::span<uint8_t, 65536> memory = machine.memory();
    const uint64_t until = machine.clock() + kMostBootTstates;
    const uint64_t frame = machine.frames();
    while (machine.frames() == frame) {
        if (machine.clock() > until) return false;
        machine.step();
    }
    memory[kLastK] = key;
    memory[kFlags] |= kNewKey;
    while (memory[kFlags] & kNewKey) {
        if (machine.clock() > until) return false;
        machine.step();
    }
    return true;
}

bool typeKeys(Spectrum48& machine, std::span<const uint8_t> keys) {
    return std::all_of(keys.begin(), keys.end(),
                       [&](uint8_t key) { return typeKey(machine, key); });
}

// Types LOAD "" and ENTER: the token where the ROM takes it into the line, else the word.
bool type(Spectrum48& machine) {
    std::span<uint8_t, 65536> memory = machine.memory();
    if (!typeKey(machine, kLoadToken)) return false;
    const uint16_t line = uint16_t(memory[kELine] | memory[kELine + 1] << 8);
    if (memory[line] != kLoadToken && !typeKeys(machine, kLoadSpelt)) return false;
    return typeKeys(machine, kQuotesEnter);
}

bool inTapeRoutines(uint16_t pc) {
    return pc >= kTapeRoutinesStart && pc <= kTapeRoutinesEnd;
}

// Plays the tape until the load is over (see tape_load.h).
TapeLoaded run(Spectrum48& machine, TapeDeck& deck, std::vector<uint8_t>& screen) {
    deck.play(machine.clock());
    const uint64_t limit = machine.clock() + kMostTstates;
    std::vector<uint8_t> atEnd;
    uint64_t endedAt = 0;
    while (machine.clock() < limit && machine.clock() - machine.storedAt() < kMostIdleTstates) {
        machine.step();
        if (!deck.endedBy(machine.clock())) {
            atEnd.clear();  // not yet, or no longer (a loop went round again)
            continue;
        }
        if (atEnd.empty()) {
            endedAt = machine.clock();
            atEnd.assign(machine.screen().begin(), machine.screen().end());
        }
        const uint64_t since = machine.clock() - endedAt;
        const uint16_t pc = machine.pc();
        if (pc >= kRamStart && since >= kSettleTstates) {
            screen.assign(machine.screen().begin(), machine.screen().end());
            return TapeLoaded::screen;
        }
        if (since >= kRomWaitTstates) {
            if (inTapeRoutines(pc)) return TapeLoaded::unfinished;
            screen = std::move(atEnd);
            return TapeLoaded::screen;
        }
    }
    return TapeLoaded::unfinished;
}

}  // namespace

bool loadsTapes() {
    return true;
}

TapeLoaded loadTape(ByteSpan whole, std::string_view name, std::span<const uint8_t> rom,
                    std::vector<uint8_t>& screen, bool fastRomBlocks) {
    if (rom.empty()) rom = builtInRom();
    if (rom.size() != kRomBytes) return TapeLoaded::notRead;
    const Libspectrum* library = libspectrum();
    if (!library) return libspectrumShortOfMemory() ? TapeLoaded::noMemory : TapeLoaded::noLibrary;
    const auto lock = library->serialise();
    Libspectrum::Tape tape = library->newTape();
    if (!tape) return TapeLoaded::noMemory;
    const std::string named(name);
    if (library->tape_read(tape.get(), whole.data(), whole.size(), LIBSPECTRUM_ID_UNKNOWN,
                           named.c_str()) != LIBSPECTRUM_ERROR_NONE) {
        return TapeLoaded::notRead;
    }
    TapeDeck deck(*library, tape.get());
    auto machine =
        std::unique_ptr<Spectrum48>(new (std::nothrow) Spectrum48(rom, deck, fastRomBlocks));
    if (!machine || !machine->made()) return TapeLoaded::noMemory;
    if (!boot(*machine) || !type(*machine)) return TapeLoaded::unfinished;
    return run(*machine, deck, screen);
}

}  // namespace zx
