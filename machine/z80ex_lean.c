// SPDX-License-Identifier: GPL-2.0-or-later
// z80ex's Z80 (Debian's source: z80ex.c, compiled here in its place by scripts/thirdparty.sh)
// with its bus accesses made without the per-T-state callback.
//
// Every access of an instruction in macros.h (T_WAIT_UNTIL, TSTATES, READ_MEM, WRITE_MEM,
// READ_PORT, WRITE_PORT, READ_OP) carries a branch for a callback run on each T-state
// (z80ex_set_tstate_callback): some 2,300 copies of it over the opcode tables, most of the
// code. zxconv sets no such callback: its machine reads the clock with z80ex_op_tstate when the
// ULA's port is read. The accesses here are that branch left out, the no-callback half kept as
// it is:
//
//   wait until T-state t   if t is past the instruction's T-state, the clock and the
//                          instruction's T-state both move on to t
//   spend n T-states       the clock moves on by n
//   read, write, in, out   wait until T-state t, then the memory or port callback
//   operand fetch          the interrupt vector while one is asked for, else memory at PC++
//
// With no T-state callback set they do what macros.h does, in the same order as far as any
// callback can tell: the address, port and value are worked out before the wait here, after it
// in macros.h, but they are register expressions (HL, BC, IX+d, SP++, --SP, the word's address
// + 1, the vector's address) that neither read nor change the clock, and the wait changes
// nothing else; so each memory and port callback runs with the same registers and the same
// z80ex_op_tstate as in Debian's library. A T-state callback, if one were set, would be called
// by z80ex_next_t_state only.
//
// Natively the accesses are inlined as the macros are (the Z80 is the load's inner loop); for
// WebAssembly they are functions of their own, called from each instruction: a module of z80ex
// alone at -Oz is 79 KB so, 249 KB from Debian's z80ex.c.
#include "typedefs.h"
#include "z80ex.h"
#include "macros.h"

#ifdef __EMSCRIPTEN__
#define Z80_ACCESS static __attribute__((noinline))
#else
#define Z80_ACCESS static inline __attribute__((always_inline))
#endif

Z80_ACCESS void z80WaitUntil(Z80EX_CONTEXT* cpu, unsigned t) {
    if (t > cpu->op_tstate) {
        cpu->tstate += t - cpu->op_tstate;
        cpu->op_tstate = t;
    }
}

Z80_ACCESS Z80EX_BYTE z80ReadMemory(Z80EX_CONTEXT* cpu, Z80EX_WORD address, unsigned t) {
    z80WaitUntil(cpu, t);
    return cpu->mread_cb(cpu, address, 0, cpu->mread_cb_user_data);
}

Z80_ACCESS void z80WriteMemory(Z80EX_CONTEXT* cpu, Z80EX_WORD address, Z80EX_BYTE value,
                               unsigned t) {
    z80WaitUntil(cpu, t);
    cpu->mwrite_cb(cpu, address, value, cpu->mwrite_cb_user_data);
}

Z80_ACCESS Z80EX_BYTE z80ReadPort(Z80EX_CONTEXT* cpu, Z80EX_WORD port, unsigned t) {
    z80WaitUntil(cpu, t);
    return cpu->pread_cb(cpu, port, cpu->pread_cb_user_data);
}

Z80_ACCESS void z80WritePort(Z80EX_CONTEXT* cpu, Z80EX_WORD port, Z80EX_BYTE value, unsigned t) {
    z80WaitUntil(cpu, t);
    cpu->pwrite_cb(cpu, port, value, cpu->pwrite_cb_user_data);
}

Z80_ACCESS Z80EX_BYTE z80ReadOperand(Z80EX_CONTEXT* cpu) {
    return cpu->int_vector_req ? cpu->intread_cb(cpu, cpu->intread_cb_user_data)
                               : cpu->mread_cb(cpu, PC++, 0, cpu->mread_cb_user_data);
}

#undef T_WAIT_UNTIL
#define T_WAIT_UNTIL(t_state) z80WaitUntil(cpu, (t_state))
#undef TSTATES
#define TSTATES(amount) \
    { cpu->tstate += (amount); }
#undef READ_MEM
#define READ_MEM(result, addr, t_state) \
    { result = z80ReadMemory(cpu, (addr), (t_state)); }
#undef WRITE_MEM
#define WRITE_MEM(addr, vbyte, t_state) z80WriteMemory(cpu, (addr), (vbyte), (t_state))
#undef READ_PORT
#define READ_PORT(result, port, t_state) \
    { result = z80ReadPort(cpu, (port), (t_state)); }
#undef WRITE_PORT
#define WRITE_PORT(port, vbyte, t_state) z80WritePort(cpu, (port), (vbyte), (t_state))
#undef READ_OP
#define READ_OP() z80ReadOperand(cpu)

#include "z80ex.c"
