// The emulated Z80: one processor per program, kept in static data.
//
// The rest of the program reaches the processor through the register
// names below (`_PC`, `_A`, ...), the bank table through which every memory
// access goes, the two port hooks, and the calls `Z80_vProcessor` (one
// instruction), `Z80_interrupt` (one acceptance attempt) and `Z80_ret`.
#pragma once

#include <cstdint>

// A register pair and its two byte halves, little-endian as on the host.
union Z80_pair {
    uint16_t w;
    struct {
        uint8_t l, h;
    } b;
};

// The register file, in the order in which the debuggers list it.
struct Z80_regfile {
    Z80_pair BC, DE, HL, AF, SP, PC, IX, IY;
    Z80_pair BC_, DE_, HL_, AF_;
    uint8_t I, R;
    uint8_t IM, IFF1, IFF2;
    uint8_t tmpv;      // target of read-modify-writes refused by a read-only bank
    int32_t halted;    // set by HALT until an interrupt is accepted
    int32_t interrupts;  // lets the periodic timer interrupt reach the processor
};
extern Z80_regfile Z80_regs;

// Register names. Each is a fixed alias of its field, so the compiler
// addresses the register directly. A reference is not a const object, so
// without `inline` every file that includes this would define it anew.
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

// Flag bits of `_F`. Bits 5 and 3 are never computed: they keep what a
// whole-byte load of F put there.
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

// The bank table: bank = address >> Z80_bpblock, offset = address &
// Z80_dmask, host byte = Z80_mblocks[bank] + offset. A bank whose
// Z80_maccess entry is 0 refuses writes.
extern uint32_t Z80_bpblock;
extern uint32_t Z80_dmask;
extern uint8_t* Z80_mblocks[16];
extern uint32_t Z80_maccess[16];

// The byte at a Z80 address as the processor reads it, through the bank
// table; 0xFF where no memory is mapped. For the rest of the program (the
// LCD, the debuggers), never for the instructions themselves.
uint8_t Z80_peek(uint16_t address);
// Stores a byte at a Z80 address through the bank table, read-only banks
// included (the debuggers' memory alter); nothing where no memory is mapped.
void Z80_poke(uint16_t address, uint8_t value);

// Port hooks, called for every OUT and IN instruction.
extern void (*Z80_outp)(uint32_t port, uint32_t val);
extern uint32_t (*Z80_inp)(uint32_t port);

// A handler gets the operand position (host address of the byte after the
// opcode byte just fetched) together with the Z80 address it stands for,
// which the handler stores in `_PC` as it starts, and the index selector
// (HL, IX or IY). With PC handed over in a host register, neither the
// handler's operand reads nor the start of the next instruction need load
// `_PC` right after it was stored: such a load waits several cycles for the
// store to be forwarded. The last
// argument is the number of instructions a batch may still start after
// this one (0 in a single step); it stays in a host register from one
// handler to the next. The operand position and its address come as two
// arguments of their own, never as one structure: where the calling
// convention passes a structure through memory (WebAssembly), every
// instruction would store and load it, and a handler could not jump on to
// the next one as a tail call.
struct Z80_operand {
    const uint8_t* at;
    uint16_t pc;
};
using Z80_handler = void (*)(const uint8_t* at, uint16_t pc, Z80_pair* sel, uint32_t left);
// A handler of the DDCB page works on its chosen target byte.
using Z80_ia_handler = void (*)(uint8_t* target);

extern Z80_handler Z80_redirect[256];   // unprefixed page
extern Z80_handler Z80_iredirect[256];  // after DD or FD
extern Z80_handler Z80_aredirect[256];  // after CB
extern Z80_handler Z80_xredirect[256];  // after ED
extern Z80_ia_handler Z80_iaredirect[32];  // DD CB d op / FD CB d op, by op >> 3

// Executes one instruction (or only counts R while halted).
void Z80_vProcessor();
// Executes up to n instructions, as n calls of Z80_vProcessor would, and
// returns how many ran. Returns early, between two instructions, after a
// HALT, after an instruction at whose end pending host ticks were serviced
// (so the caller sees every new tick at once), and after an instruction
// during which a port hook called Z80_end_batch. For the plain run; the
// debuggers step.
uint32_t Z80_run(uint32_t n);
// Asks a running Z80_run to return after the current instruction, for a
// port hook whose effect its caller must see at once (a page switch). No
// effect on a single step.
void Z80_end_batch();
// One acceptance attempt of a maskable interrupt, from the main thread.
void Z80_interrupt();
// Interrupts accepted so far (it wraps): a change across a step tells that
// the step's safe point accepted one.
extern uint32_t Z80_accepted;
// The RET instruction: PC := pop. Also callable directly, without arguments.
void Z80_ret(Z80_operand op = {}, Z80_pair* sel = nullptr);

// Install and remove the processor's handler on the host's timer vector.
// The processor's behaviour: off (the default), the flag rules and
// interrupt model this emulator has always had; on ("-exact"), a real Z80's
// in everything a program can see. Chosen before a run.
void Z80_set_exact(int on);
bool Z80_is_exact();
// The maskable interrupt line as the calculator's interrupt controller
// drives it (used in the exact mode only): while it is asserted the
// processor accepts an interrupt at the first instruction boundary where
// it may.
void Z80_set_int_line(bool asserted);
bool Z80_int_line();

int initZ80();
void closeZ80();
// The handler that initZ80 puts on the timer vector.
void Z80_interrupthandler();
