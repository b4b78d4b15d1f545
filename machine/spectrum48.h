// SPDX-License-Identifier: GPL-2.0-or-later
// A 48K Spectrum for loading tapes: a Z80 (z80ex) with the 16K ROM at 0x0000 and 48K of RAM
// above it, the frame interrupt every 69888 T-states, and the ULA's port 0xFE read with no key
// held and the tape's level on EAR:
//
//   port 0xFE read:  bit  7   6   5   4 3 2 1 0
//                         1  EAR  1   keys (1: none held)
//
// Memory contention and the border are not emulated: neither changes what a loader stores.
//
// Two accelerations make a tape of ten minutes load in milliseconds:
// - LD-BYTES (0x0556, the ROM's loading routine, when the ROM holds it as the 48K ROM does) is
//   run here in one step for a standard-speed block under the head: its flag, its bytes loaded
//   or verified at IX for DE bytes, and the checksum, then on to SA/LD-RET (0x053F) as the ROM
//   would go, carry set when the block loaded well; the clock moves on by the block's length.
// - An edge-sampling loop (the ROM's LD-SAMPLE and the loops of turbo loaders: the same IN from
//   port 0xFE, B one up or one down, the same time apart) is skipped to just before the next
//   edge, B and R moved on as the loop would have moved them (the ROM's own loop, known by its
//   code, from its first round); a delay loop (DEC A; JR NZ,$-1) is run in one step but for its
//   last round; and the ROM's LD-EDGE-1 and LD-8-BITS (a byte, bit by bit), wherever a loader
//   has a copy of them, run in one step each.
#pragma once

#include <z80ex/z80ex.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "machine/tape_deck.h"

namespace zx {

inline constexpr uint32_t kFrameTstates = 69888;
inline constexpr uint32_t kTstatesPerSecond = 3500000;
inline constexpr size_t kRomBytes = 16384;

class Spectrum48 {
public:
    // `fastRomBlocks`: LD-BYTES in one step where the ROM holds it (else always edge by edge).
    Spectrum48(std::span<const uint8_t> rom, TapeDeck& deck, bool fastRomBlocks = true);
    ~Spectrum48();
    Spectrum48(const Spectrum48&) = delete;
    Spectrum48& operator=(const Spectrum48&) = delete;
    bool made() const { return cpu_ != nullptr; }

    // One instruction (or prefix), the frame interrupt where it falls due, and the LD-BYTES trap.
    void step();

    uint64_t clock() const { return clock_; }
    uint16_t pc() const { return z80ex_get_reg(cpu_, regPC); }
    uint16_t iy() const { return z80ex_get_reg(cpu_, regIY); }
    bool interruptsOn() const { return z80ex_get_reg(cpu_, regIFF1) != 0; }
    uint64_t frames() const { return frames_; }  // frame interrupts taken
    // When the program last stored a byte in RAM (its stack's CALLs and PUSHes aside).
    uint64_t storedAt() const { return storedAt_; }
    std::span<uint8_t, 65536> memory() { return memory_; }
    std::span<const uint8_t> screen() const {
        return std::span<const uint8_t>(memory_).subspan(0x4000, 6912);
    }

private:
    static Z80EX_BYTE readMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* self);
    static void writeMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self);
    static Z80EX_BYTE readPort(Z80EX_CONTEXT*, Z80EX_WORD port, void* self);
    static void writePort(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
    static Z80EX_BYTE interruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

    bool ear(uint64_t now);
    void skipSampling(uint64_t& now);
    bool isLdSample(uint16_t pc) const;
    bool holds(uint16_t from, std::span<const uint8_t> bytes) const;
    bool edgeInOneStep(uint16_t pc);
    bool bitsInOneStep(uint16_t pc);
    bool holdsEdge(uint16_t at) const;
    // LD-EDGE-1 run from `t`: where it ends, B and C then, whether it found an edge, the AF it
    // leaves and its instruction fetches (for R).
    struct Edge {
        uint64_t t;
        uint8_t b, c;
        bool found;
        uint16_t af;
        uint64_t fetches;
    };
    Edge runEdge(uint64_t t, uint8_t b, uint8_t c, uint8_t n);
    void leave(uint64_t t, uint16_t af, uint8_t b, uint8_t c, uint64_t fetches, uint16_t pc);
    void interrupt();
    void skipDelay();
    bool loadBlock();

    std::array<uint8_t, 65536> memory_{};
    TapeDeck& deck_;
    Z80EX_CONTEXT* cpu_ = nullptr;
    bool trapLdBytes_ = false;
    uint64_t clock_ = 0;
    uint64_t frameAt_ = 0;
    uint64_t frames_ = 0;
    uint64_t storedAt_ = 0;

    // The last read of port 0xFE, for finding a sampling loop.
    struct Sample {
        uint16_t pc = 0;
        uint8_t b = 0;
        uint8_t r = 0;
        uint8_t rApart = 0;  // R's count of instruction fetches in one round
        uint64_t at = 0;
        int64_t apart = 0;
        int8_t step = 0;
        int repeats = 0;
    } sample_;
};

}  // namespace zx
