// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/spectrum48.h"

#include <algorithm>
#include <cstring>

namespace zx {
namespace {

constexpr uint16_t kLdBytes = 0x0556;   // LD-BYTES: A the flag, carry LOAD, IX, DE
constexpr uint16_t kSaLdRet = 0x053F;   // SA/LD-RET: border back, interrupts on, BREAK looked at
constexpr uint16_t kRamStart = 0x4000;
constexpr uint32_t kInterruptTstates = 32;  // how long the ULA holds /INT each frame

// LD-BYTES as a 48K ROM has it (the DI first or fourth) and SA/LD-RET before it.
bool holdsLdBytes(std::span<const uint8_t> rom) {
    constexpr uint8_t kSaLdRetStart[] = {0xF5, 0x3A, 0x48, 0x5C};  // PUSH AF; LD A,(BORDCR)
    constexpr uint8_t kDiFirst[] = {0xF3, 0x14, 0x08, 0x15};       // DI; INC D; EX AF,AF'; DEC D
    constexpr uint8_t kDiFourth[] = {0x14, 0x08, 0x15, 0xF3};
    const auto at = [&](uint16_t address, const uint8_t (&bytes)[4]) {
        return std::equal(std::begin(bytes), std::end(bytes), rom.begin() + address);
    };
    return at(kSaLdRet, kSaLdRetStart) && (at(kLdBytes, kDiFirst) || at(kLdBytes, kDiFourth));
}

constexpr uint16_t kCarry = 0x01, kZero = 0x40;
constexpr uint8_t kDecA = 0x3D, kJrNz = 0x20, kBackOne = 0xFD;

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

void Spectrum48::writeMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self) {
    if (address >= kRamStart) static_cast<Spectrum48*>(self)->memory_[address] = value;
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
    if (s.repeats >= 1) skipSampling(now);
    return deck_.levelAt(now);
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

// LD-BYTES run in one step on the standard-speed block under the head; false (the ROM's own
// routine then runs) when there is none.
bool Spectrum48::loadBlock() {
    const std::optional<ByteSpan> block = deck_.takeRomBlock(clock_);
    if (!block) return false;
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
    }
    clock_ += uint64_t(z80ex_step(cpu_));
    if (clock_ >= frameAt_ && z80ex_last_op_type(cpu_) == 0) interrupt();
}

}  // namespace zx
