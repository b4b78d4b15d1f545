// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/spectrum48.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zx {
namespace {

constexpr uint16_t kLdBytes = 0x0556;  // LD-BYTES: A the flag, carry LOAD, IX, DE
constexpr uint16_t kSaLdRet = 0x053F;  // SA/LD-RET: border back, interrupts on, BREAK looked at
constexpr uint16_t kRamStart = 0x4000;
constexpr uint32_t kInterruptTstates = 32;  // how long the ULA holds /INT each frame

// LD-BYTES as a 48K ROM has it (the DI first or fourth) and SA/LD-RET before it.
bool holdsLdBytes(std::span<const uint8_t> rom) {
    constexpr uint8_t kSaLdRetStart[] = {0xF5, 0x3A, 0x48, 0x5C};  // PUSH AF; LD A,(BORDCR)
    constexpr uint8_t kDiFirst[] = {0xF3, 0x14, 0x08, 0x15};       // DI; INC D; EX AF,AF'; DEC D
    constexpr uint8_t kDiFourth[] = {0x14, 0x08, 0x15, 0xF3};
    const auto at = [&](uint16_t address, const uint8_t(&bytes)[4]) {
        return std::equal(std::begin(bytes), std::end(bytes), rom.begin() + address);
    };
    return at(kSaLdRet, kSaLdRetStart) && (at(kLdBytes, kDiFirst) || at(kLdBytes, kDiFourth));
}

constexpr uint16_t kCarry = 0x01, kZero = 0x40;
constexpr uint8_t kDecA = 0x3D, kJrNz = 0x20, kBackOne = 0xFD, kCall = 0xCD;

// LD-SAMPLE as the ROM has it (and the loaders made from it), around its IN: 59 T-states a round.
//   INC B; RET Z; LD A,0x7F; IN A,(0xFE) | RRA; RET NC; XOR C; AND 0x20; JR Z,LD-SAMPLE
constexpr uint8_t kSampleBefore[] = {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE};
constexpr uint8_t kSampleAfter[] = {0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3};
constexpr int64_t kSampleRound = 59;

// LD-EDGE-1 as the ROM has it (and the loaders made from it), whatever its delay `n`:
//   LD A,n; DEC A; JR NZ,$-1; AND A; LD-SAMPLE (above); LD A,C; CPL; LD C,A; AND 7; OR 8;
//   OUT (0xFE),A; SCF; RET
// B counts the rounds, C holds the level last seen in bit 5 (and the border in bits 0-2); the
// routine returns carry set at an edge, or carry clear when B reaches 0 first.
constexpr uint8_t kEdgeStart[] = {0x3E};
constexpr uint8_t kEdgeDelay[] = {0x3D, 0x20, 0xFD, 0xA7, 0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE,
                                  0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3, 0x79, 0x2F, 0x4F,
                                  0xE6, 0x07, 0xF6, 0x08, 0xD3, 0xFE, 0x37, 0xC9};
constexpr uint16_t kEdgeDelayAt = 2;
// The T-states of its parts: LD A,n and the delay's last round with AND A; a round of the
// delay; from INC B to the IN's read of the port; the rest of a sampling round; an edge's way
// out from JR Z not taken to RET; the way out at B = 0 (INC B; RET Z taken).
constexpr uint64_t kEdgeEntry = 7 + 11 + 4, kDelayRound = 16, kToRead = 4 + 5 + 7 + 7,
                   kAfterRead = 4 + 4 + 5 + 4 + 7 + 12,
                   kEdgeExit = 4 + 7 + 4 + 4 + 4 + 7 + 7 + 11 + 4 + 10, kTimeOut = 4 + 11;

}  // namespace

Spectrum48::Spectrum48(std::span<const uint8_t> rom, TapeDeck& deck, bool fastRomBlocks)
    : deck_(deck) {
    std::copy(rom.begin(), rom.begin() + kRomBytes, memory_.begin());
    trapLdBytes_ = fastRomBlocks && holdsLdBytes(rom);
    cpu_ = z80ex_create(readMemory, this, writeMemory, this, readPort, this, writePort, this,
                        interruptVector, this);
}

Spectrum48::~Spectrum48() {
    if (cpu_) z80ex_destroy(cpu_);
}

Z80EX_BYTE Spectrum48::readMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* self) {
    return static_cast<Spectrum48*>(self)->memory_[address];
}

void Spectrum48::writeMemory(Z80EX_CONTEXT* cpu, Z80EX_WORD address, Z80EX_BYTE value, void* self) {
    if (address < kRamStart) return;
    auto* machine = static_cast<Spectrum48*>(self);
    machine->memory_[address] = value;
    // A CALL's or PUSH's bytes just below the stack pointer are not a store of the program's.
    if (uint16_t(address - z80ex_get_reg(cpu, regSP) + 2) > 3) machine->storedAt_ = machine->clock_;
}

Z80EX_BYTE Spectrum48::readPort(Z80EX_CONTEXT* cpu, Z80EX_WORD port, void* self) {
    if (port & 1) return 0xFF;  // no other device answers
    auto* machine = static_cast<Spectrum48*>(self);
    return machine->ear(machine->clock_ + uint64_t(z80ex_op_tstate(cpu))) ? 0xFF : 0xBF;
}

// The EAR level at `now`, after skipping a sampling loop that waits for the next edge.
bool Spectrum48::ear(uint64_t now) {
    Sample& s = sample_;
    const uint16_t pc = z80ex_get_reg(cpu_, regPC);
    const auto b = uint8_t(z80ex_get_reg(cpu_, regBC) >> 8);
    const auto r = uint8_t(z80ex_get_reg(cpu_, regR));
    if (pc == s.pc && !z80ex_get_reg(cpu_, regIFF1)) {
        const auto apart = int64_t(now - s.at);
        const auto step = int8_t(uint8_t(b - s.b));
        const bool same = (step == 1 || step == -1) && step == s.step && apart == s.apart;
        s.repeats = same ? s.repeats + 1 : 0;
        s.apart = apart;
        s.step = step;
        s.rApart = uint8_t(r - s.r) & 0x7F;
    } else {
        s.repeats = 0;
        s.apart = 0;
        s.step = 0;
    }
    s.pc = pc;
    s.b = b;
    s.r = r;
    s.at = now;
    if (s.repeats >= 1) {
        skipSampling(now);
    } else if (isLdSample(pc) && !z80ex_get_reg(cpu_, regIFF1)) {
        s.apart = kSampleRound;
        s.step = 1;
        s.rApart = 9;  // nine instructions, none prefixed
        skipSampling(now);
    }
    return deck_.levelAt(now);
}

bool Spectrum48::holds(uint16_t from, std::span<const uint8_t> bytes) const {
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (memory_[uint16_t(from + i)] != bytes[i]) return false;
    }
    return true;
}

bool Spectrum48::holdsEdge(uint16_t at) const {
    return holds(at, kEdgeStart) && holds(uint16_t(at + kEdgeDelayAt), kEdgeDelay);
}

// LD-EDGE-1 from its LD A,n at `t` to its RET, with B and C as given.
Spectrum48::Edge Spectrum48::runEdge(uint64_t t, uint8_t b, uint8_t c, uint8_t n) {
    // Kept in locals, not in the Edge, so that the deck's calls leave them in registers.
    const int delay = n ? n : 256;
    t += kEdgeEntry + kDelayRound * uint64_t(delay - 1);
    uint64_t fetches = 2 + 2 * uint64_t(delay);
    for (;;) {
        if (++b == 0) {  // B reaching 0: A 0, Z and H set by INC B, carry clear
            return Edge{t + kTimeOut, b, c, false, 0x0050, fetches + 2};
        }
        const uint64_t read = t + kToRead;
        const uint64_t edge = deck_.nextEdge();
        if (edge != UINT64_MAX && edge > read + kSampleRound) {
            // Rounds that end before the next edge, B kept short of 0.
            const uint64_t room = b < 254 ? uint64_t(254 - b) : 0;
            const uint64_t rounds = std::min<uint64_t>((edge - read - 1) / kSampleRound, room);
            b = uint8_t(b + rounds);
            t += rounds * kSampleRound;
            fetches += 9 * rounds;
        }
        if (!(((deck_.levelAt(t + kToRead) ? 0x20 : 0x00) ^ c) & 0x20)) {
            // The reads left before the edge see the level C holds: on to the first at or
            // after it, a read every kAfterRead as below, or to B reaching 0 first.
            const uint64_t at = t + kToRead;
            const uint64_t before = edge > at ? (edge - at - 1) / kAfterRead + 1 : 0;
            const uint64_t left = 256 - uint64_t(b);
            if (before >= left) {
                return Edge{t + left * kAfterRead + kTimeOut, 0, c, false, 0x0050,
                            fetches + 9 * left + 2};
            }
            b = uint8_t(b + before);
            t += before * kAfterRead;
            fetches += 9 * before;
        }
        const bool level = deck_.levelAt(t + kToRead);
        fetches += 9;
        if (((level ? 0x20 : 0x00) ^ c) & 0x20) {
            c = uint8_t(~c);
            const auto a = uint8_t((c & 0x07) | 0x08);
            const auto af = uint16_t(a << 8 | (std::popcount(a) % 2 ? 0 : 0x04) | kCarry);
            return Edge{t + kAfterRead - 12 + kEdgeExit, b, c, true, af, fetches + 8};
        }
        t += kAfterRead;
    }
}

// The registers and clock a run in one step leaves, and where the program goes on.
void Spectrum48::leave(uint64_t t, uint16_t af, uint8_t b, uint8_t c, uint64_t fetches,
                       uint16_t pc) {
    z80ex_set_reg(cpu_, regAF, af);
    const uint16_t bc = uint16_t(b << 8 | c);
    z80ex_set_reg(cpu_, regBC, bc);
    const auto r = uint8_t(z80ex_get_reg(cpu_, regR));
    z80ex_set_reg(cpu_, regR, uint8_t((r & 0x80) | ((r + fetches) & 0x7F)));
    z80ex_set_reg(cpu_, regPC, pc);
    clock_ = t;
}

// LD-EDGE-1 at the program counter run in one step, as the Z80 would run it, interrupts off.
bool Spectrum48::edgeInOneStep(uint16_t pc) {
    if (!holdsEdge(pc) || z80ex_get_reg(cpu_, regIFF1)) return false;
    const uint16_t bc = z80ex_get_reg(cpu_, regBC);
    const Edge e = runEdge(clock_, uint8_t(bc >> 8), uint8_t(bc), memory_[uint16_t(pc + 1)]);
    const uint16_t sp = z80ex_get_reg(cpu_, regSP);
    z80ex_set_reg(cpu_, regSP, uint16_t(sp + 2));
    leave(e.t, e.af, e.b, e.c, e.fetches, uint16_t(memory_[sp] | memory_[uint16_t(sp + 1)] << 8));
    return true;
}

// LD-8-BITS at the program counter run in one step, its byte read bit by bit (interrupts off):
//   LD-8-BITS  CALL LD-EDGE-2; RET NC; LD A,thr; CP B; RL L; LD B,start; JP NC,LD-8-BITS
//   LD-EDGE-2  CALL LD-EDGE-1; RET NC  (and LD-EDGE-1 right after it)
// A bit is 1 when B counted past `thr` over its two edges; the byte is done when the marker bit
// set in L before the first comes out into carry. An edge that never comes leaves the program
// at LD-8-BITS's RET NC, carry clear, as the ROM would be there.
bool Spectrum48::bitsInOneStep(uint16_t pc) {
    const auto at = [&](int offset) { return memory_[uint16_t(pc + offset)]; };
    const auto word = [&](int offset) { return uint16_t(at(offset) | at(offset + 1) << 8); };
    const uint16_t edge2 = word(1);
    const bool shaped = at(3) == 0xD0 && at(4) == 0x3E && at(6) == 0xB8 && at(7) == 0xCB &&
                        at(8) == 0x15 && at(9) == 0x06 && at(11) == 0xD2 && word(12) == pc &&
                        memory_[edge2] == 0xCD && memory_[uint16_t(edge2 + 3)] == 0xD0 &&
                        uint16_t(memory_[uint16_t(edge2 + 1)] | memory_[uint16_t(edge2 + 2)]
                                                                    << 8) == uint16_t(edge2 + 4) &&
                        holdsEdge(uint16_t(edge2 + 4));
    if (!shaped || z80ex_get_reg(cpu_, regIFF1)) return false;
    const uint8_t threshold = at(5), start = at(10), n = memory_[uint16_t(edge2 + 5)];
    const uint16_t bc = z80ex_get_reg(cpu_, regBC);
    const uint16_t hl = z80ex_get_reg(cpu_, regHL);
    auto b = uint8_t(bc >> 8);
    auto l = uint8_t(hl);
    uint8_t c = uint8_t(bc);
    uint64_t t = clock_, fetches = 0;
    // The return addresses the two CALLs leave below the stack.
    const uint16_t sp = z80ex_get_reg(cpu_, regSP);
    const uint16_t returns[] = {uint16_t(pc + 3), uint16_t(edge2 + 3)};
    for (int i = 0; i < 2; ++i) {
        for (int half = 0; half < 2; ++half) {
            const auto address = uint16_t(sp - 2 * (i + 1) + half);
            if (address >= kRamStart) memory_[address] = uint8_t(returns[i] >> (8 * half));
        }
    }
    for (;;) {
        t += 17 + 17;  // CALL LD-EDGE-2, its CALL LD-EDGE-1
        fetches += 2;
        const Edge first = runEdge(t, b, c, n);
        fetches += first.fetches;
        if (!first.found) {  // RET NC taken in LD-EDGE-2: back at LD-8-BITS's RET NC
            leave(first.t + 11, first.af, first.b, first.c, fetches + 1, uint16_t(pc + 3));
            z80ex_set_reg(cpu_, regHL, uint16_t((hl & 0xFF00) | l));
            return true;
        }
        const Edge second = runEdge(first.t + 5, first.b, first.c, n);  // RET NC not taken
        fetches += 1 + second.fetches;
        if (!second.found) {
            leave(second.t, second.af, second.b, second.c, fetches, uint16_t(pc + 3));
            z80ex_set_reg(cpu_, regHL, uint16_t((hl & 0xFF00) | l));
            return true;
        }
        c = second.c;
        t = second.t + 5 + 7 + 4 + 8 + 7 + 10;  // RET NC, LD A, CP B, RL L, LD B, JP NC
        fetches += 7;
        const bool one = second.b > threshold;
        const bool done = l & 0x80;
        l = uint8_t(l << 1 | one);
        b = start;
        if (done) {
            const uint16_t flags =
                uint16_t((l & 0x80) | (l ? 0 : kZero) | (std::popcount(l) % 2 ? 0 : 0x04) | kCarry);
            leave(t, uint16_t(threshold << 8 | flags), b, c, fetches, uint16_t(pc + 14));
            z80ex_set_reg(cpu_, regHL, uint16_t((hl & 0xFF00) | l));
            return true;
        }
    }
}

// Whether the IN just before `pc` is LD-SAMPLE's.
bool Spectrum48::isLdSample(uint16_t pc) const {
    const auto at = [&](uint16_t from, std::span<const uint8_t> bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (memory_[uint16_t(from + i)] != bytes[i]) return false;
        }
        return true;
    };
    return at(uint16_t(pc - sizeof kSampleBefore), kSampleBefore) && at(pc, kSampleAfter);
}

// Skips the loop whose reads of port 0xFE sample_ has seen repeat: as many rounds as end
// before the next edge, B kept from reaching the value that ends the loop.
void Spectrum48::skipSampling(uint64_t& now) {
    Sample& s = sample_;
    const uint64_t edge = deck_.nextEdge();
    if (edge == UINT64_MAX || edge <= now || s.apart <= 0) return;
    uint64_t rounds = (edge - now - 1) / uint64_t(s.apart);
    const int room = s.step > 0 ? 254 - s.b : s.b - 2;
    rounds = std::min<uint64_t>(rounds, uint64_t(std::max(room, 0)));
    if (rounds == 0) return;
    const uint16_t bc = z80ex_get_reg(cpu_, regBC);
    s.b = uint8_t(s.b + s.step * int(rounds));
    z80ex_set_reg(cpu_, regBC, uint16_t((bc & 0x00FF) | (s.b << 8)));
    s.r = uint8_t((s.r & 0x80) | ((s.r + s.rApart * rounds) & 0x7F));
    z80ex_set_reg(cpu_, regR, s.r);
    const uint64_t skipped = rounds * uint64_t(s.apart);
    clock_ += skipped;
    now += skipped;
    s.at = now;
}

void Spectrum48::interrupt() {
    while (clock_ >= frameAt_ + kInterruptTstates) frameAt_ += kFrameTstates;  // missed
    if (clock_ < frameAt_) return;
    const int taken = z80ex_int(cpu_);
    if (taken > 0) {
        clock_ += uint64_t(taken);
        frameAt_ += kFrameTstates;
        ++frames_;
    }
}

// How long a standard-speed block plays: its pilot (8063 pulses before a header, 3223 before
// data) and sync pulses, two pulses a bit, and a pause of a second.
uint64_t romBlockTstates(ByteSpan block) {
    const bool header = !block.empty() && block[0] < 0x80;
    uint64_t t = (header ? 8063 : 3223) * uint64_t{2168} + 667 + 735 + kTstatesPerSecond;
    for (const uint8_t byte : block) t += uint64_t(2 * 855) * (8 + std::popcount(byte));
    return t;
}

// LD-BYTES run in one step on the standard-speed block under the head; false (the ROM's own
// routine then runs) when there is none.
bool Spectrum48::loadBlock() {
    const std::optional<ByteSpan> block = deck_.romBlock();
    if (!block) return false;
    clock_ += romBlockTstates(*block);
    storedAt_ = clock_;
    deck_.skipBlock(clock_);
    const uint16_t af = z80ex_get_reg(cpu_, regAF);
    const bool load = af & kCarry;
    uint16_t ix = z80ex_get_reg(cpu_, regIX);
    uint16_t de = z80ex_get_reg(cpu_, regDE);
    const ByteSpan bytes = *block;
    // The flag byte first; then DE bytes, each loaded at IX (or compared with it); then one more,
    // the checksum: the XOR of them all is 0 for a block that loaded well.
    bool good = !bytes.empty() && bytes[0] == uint8_t(af >> 8);
    uint8_t parity = bytes.empty() ? 0 : bytes[0];
    size_t at = 1;
    for (; good && de > 0; ++at, ++ix, --de) {
        if (at >= bytes.size()) {
            good = false;
            break;
        }
        parity ^= bytes[at];
        if (load) {
            if (ix >= kRamStart) memory_[ix] = bytes[at];
        } else if (memory_[ix] != bytes[at]) {
            good = false;
        }
    }
    if (good) {
        good = at < bytes.size();
        if (good) parity ^= bytes[at];
        good = good && parity == 0;
    }
    z80ex_set_reg(cpu_, regIX, ix);
    z80ex_set_reg(cpu_, regDE, de);
    const uint16_t hl = z80ex_get_reg(cpu_, regHL);
    z80ex_set_reg(cpu_, regHL, uint16_t((hl & 0x00FF) | (parity << 8)));
    const uint16_t flags = (good ? kCarry : 0) | (parity == 1 ? kZero : 0);
    z80ex_set_reg(cpu_, regAF, uint16_t((parity << 8) | flags));
    z80ex_set_reg(cpu_, regPC, kSaLdRet);
    return true;
}

// A delay loop, DEC A; JR NZ,$-1 (the ROM's LD-DELAY and its kin), run but for its last round:
// 16 T-states and two instruction fetches (R) a round.
void Spectrum48::skipDelay() {
    const uint16_t af = z80ex_get_reg(cpu_, regAF);
    const int rounds = (af >> 8) - 1;
    if (rounds <= 0) return;
    z80ex_set_reg(cpu_, regAF, uint16_t(0x0100 | (af & 0xFF)));
    const auto r = uint8_t(z80ex_get_reg(cpu_, regR));
    z80ex_set_reg(cpu_, regR, uint8_t((r & 0x80) | ((r + 2 * rounds) & 0x7F)));
    clock_ += uint64_t(16 * rounds);
}

void Spectrum48::step() {
    const uint16_t pc = z80ex_get_reg(cpu_, regPC);
    if (memory_[pc] == kDecA && memory_[uint16_t(pc + 1)] == kJrNz &&
        memory_[uint16_t(pc + 2)] == kBackOne) {
        skipDelay();
    } else if (pc == kLdBytes && trapLdBytes_ && deck_.playing() && loadBlock()) {
        return;
    } else if (memory_[pc] == kEdgeStart[0] && deck_.playing() && edgeInOneStep(pc)) {
        if (clock_ >= frameAt_) interrupt();
        return;
    } else if (memory_[pc] == kCall && deck_.playing() && bitsInOneStep(pc)) {
        if (clock_ >= frameAt_) interrupt();
        return;
    }
    clock_ += uint64_t(z80ex_step(cpu_));
    if (clock_ >= frameAt_ && z80ex_last_op_type(cpu_) == 0) interrupt();
}

}  // namespace zx
