// The emulated Z80: one processor per program, kept in static data.
#pragma once

#include <array>
#include <cstdint>

union Z80_pair {
    uint16_t w;
    struct {
        uint8_t l, h;
    } b;
};

struct Z80_regfile {
    Z80_pair BC, DE, HL, AF, SP, PC, IX, IY;
    Z80_pair BC_, DE_, HL_, AF_;
    uint8_t I, R;
    uint8_t IM, IFF1, IFF2;
    uint8_t tmpv;  // target of read-modify-writes refused by a read-only bank
    int32_t halted;
    int32_t interrupts;  // lets the periodic timer interrupt reach the processor
    // -exact only: MEMPTR, whether the last instruction set F, EI's delay.
    uint16_t WZ;
    uint8_t Q, ei_delay;
};
extern Z80_regfile Z80_regs;

// Without `inline` every file that includes this would define them anew.
inline constexpr uint16_t& _BC = Z80_regs.BC.w;
inline constexpr uint16_t& _DE = Z80_regs.DE.w;
inline constexpr uint16_t& _HL = Z80_regs.HL.w;
inline constexpr uint16_t& _AF = Z80_regs.AF.w;
inline constexpr uint16_t& _SP = Z80_regs.SP.w;
inline constexpr uint16_t& _PC = Z80_regs.PC.w;
inline constexpr uint16_t& _IX = Z80_regs.IX.w;
inline constexpr uint16_t& _IY = Z80_regs.IY.w;
inline constexpr uint16_t& _BC_ = Z80_regs.BC_.w;
inline constexpr uint16_t& _DE_ = Z80_regs.DE_.w;
inline constexpr uint16_t& _HL_ = Z80_regs.HL_.w;
inline constexpr uint16_t& _AF_ = Z80_regs.AF_.w;
inline constexpr uint8_t& _B = Z80_regs.BC.b.h;
inline constexpr uint8_t& _C = Z80_regs.BC.b.l;
inline constexpr uint8_t& _D = Z80_regs.DE.b.h;
inline constexpr uint8_t& _E = Z80_regs.DE.b.l;
inline constexpr uint8_t& _H = Z80_regs.HL.b.h;
inline constexpr uint8_t& _L = Z80_regs.HL.b.l;
inline constexpr uint8_t& _A = Z80_regs.AF.b.h;
inline constexpr uint8_t& _F = Z80_regs.AF.b.l;
inline constexpr uint8_t& __XH = Z80_regs.IX.b.h;
inline constexpr uint8_t& __XL = Z80_regs.IX.b.l;
inline constexpr uint8_t& __YH = Z80_regs.IY.b.h;
inline constexpr uint8_t& __YL = Z80_regs.IY.b.l;
inline constexpr uint8_t& _I = Z80_regs.I;
inline constexpr uint8_t& _R = Z80_regs.R;
inline constexpr uint8_t& __IM = Z80_regs.IM;
inline constexpr uint8_t& __IFF1 = Z80_regs.IFF1;
inline constexpr uint8_t& __IFF2 = Z80_regs.IFF2;
inline constexpr uint8_t& tmpv = Z80_regs.tmpv;
inline constexpr int32_t& halted = Z80_regs.halted;
inline constexpr int32_t& interrupts = Z80_regs.interrupts;
inline constexpr uint16_t& _WZ = Z80_regs.WZ;

// Outside -exact, bits 5 and 3 keep what a whole-byte load of F put there.
enum : uint8_t {
    Z80_FLAG_S = 0x80,
    Z80_FLAG_Z = 0x40,
    Z80_FLAG_5 = 0x20,
    Z80_FLAG_H = 0x10,
    Z80_FLAG_3 = 0x08,
    Z80_FLAG_PV = 0x04,
    Z80_FLAG_N = 0x02,
    Z80_FLAG_C = 0x01,
};

// 16 KB banks, fixed: a constant spares each access two loads and a shift
// by a variable.
inline constexpr uint32_t Z80_bpblock = 14;
inline constexpr uint32_t Z80_dmask = 0x3FFF;
// Maps 64 KB of flat, writable memory into banks 0 to 3 (the tests'
// and benchmarks' machine); the other banks map nothing.
void Z80_map_flat(uint8_t* memory);

// Z80_poke writes read-only banks too (the debuggers' alter).
uint8_t Z80_peek(uint16_t address);
void Z80_poke(uint16_t address, uint8_t value);

extern void (*Z80_outp)(uint32_t port, uint32_t val);
extern uint32_t (*Z80_inp)(uint32_t port);

// The opcode's host position, PC, A and F travel in host registers from
// handler to handler: a load right after its store waits for it. PC, A and
// F reach Z80_regs where anything else may read them (a port, the end of a
// chain). Never one structure: WebAssembly passes those in memory.
struct Z80_operand {
    const uint8_t* at;
    uint16_t pc;
};
using Z80_handler = void (*)(const uint8_t* at, uint16_t pc, Z80_pair* sel, uint32_t left, unsigned a, unsigned f);

using Z80_page = std::array<Z80_handler, 256>;

// What the handlers index at nearly every instruction, in one object: a
// position-independent program reaches all of it from one address in one
// host register, instead of one address computation per table.
struct Z80_hot_tables {
    Z80_page redirect;
    // Per 4 KB, made when a batch starts: only an OUT's hook remaps, and it
    // ends the batch.
    uintptr_t fetch_base[16];
    uint8_t* mblocks[16];
    uint32_t maccess[16];
};
extern Z80_hot_tables Z80_hot;
inline constexpr uint8_t* (&Z80_mblocks)[16] = Z80_hot.mblocks;
inline constexpr uint32_t (&Z80_maccess)[16] = Z80_hot.maccess;
inline constexpr Z80_page& Z80_redirect = Z80_hot.redirect;  // unprefixed page
extern Z80_page Z80_iredirect;  // after DD or FD
extern Z80_page Z80_aredirect;  // after CB
extern Z80_page Z80_xredirect;  // after ED

extern void (*Z80_vProcessor)();
// As n steps would run them; returns early after a HALT, serviced ticks and
// Z80_end_batch, so that the caller sees those at once.
uint32_t Z80_run(uint32_t n);
// The same through the loop dispatch instead of the chain of tail calls:
// Z80_run itself where that pays (the page, LORVANE_LOOP_DISPATCH).
uint32_t Z80_run_loop(uint32_t n);
void Z80_end_batch();
void Z80_interrupt();
// Wraps; a change across a step tells that it accepted an interrupt.
extern uint32_t Z80_accepted;
void Z80_ret(Z80_operand op = {}, Z80_pair* sel = nullptr);

// On: a real Z80 ("-exact"); off: this emulator's own rules. Between runs.
void Z80_set_exact(int on);
bool Z80_is_exact();
// /INT, level-triggered, for the interrupt controller under -exact: while
// it is asserted the processor accepts at each boundary where IFF1 is set
// and EI's delay has passed (a HALT wakes), clearing IFF1 and IFF2, so the
// program's acknowledgement must release it. Call it from a port hook or
// between runs. Under -exact the timer no longer accepts by itself; without
// it the line is ignored.
void Z80_set_int_line(bool asserted);
bool Z80_int_line();

int initZ80();
void closeZ80();
void Z80_interrupthandler();
