// What the instruction handlers share: memory access through the bank
// table, and the arithmetic and logic bodies with their flag rules.
// Only files of cpu/ include this.
#pragma once

#include <array>

#include "host/vectors.h"
#include "z80.h"
#include "z80_handlers.h"

// The most DD and FD prefixes one step follows (z80_step.cpp).
constexpr int Z80_MAX_PREFIXES = 256;

// ---- Memory access -------------------------------------------------------
//
// Every access is a shift, a mask and a table load. Reads never look at
// Z80_maccess. A word is two byte accesses, the second one through the
// bank table at the next address (modulo 65536), as the Z80's bus does it:
// nothing is ever read or written outside the mapped pages.

// Unsigned arithmetic throughout, so the bank number indexes the table
// without a sign extension.
inline uint8_t* Z80_host(uint16_t a) {
    return Z80_mblocks[unsigned(a) >> Z80_bpblock] + (unsigned(a) & Z80_dmask);
}

inline uint8_t Z80_rd8(uint16_t a) { return *Z80_host(a); }

inline uint16_t Z80_rd16(uint16_t a) {
    return uint16_t(Z80_rd8(a) | (Z80_rd8(uint16_t(a + 1)) << 8));
}

inline bool Z80_writable(uint16_t a) { return Z80_maccess[unsigned(a) >> Z80_bpblock] != 0; }

// Guarded byte write: false when the bank refused it (the caller then ends
// the instruction).
inline bool Z80_wr8(uint16_t a, uint8_t v) {
    if (!Z80_writable(a)) return false;
    *Z80_host(a) = v;
    return true;
}

// Guarded word write. The first byte's bank decides whether the store
// happens at all; the second byte goes through the table at a + 1 and, like
// any byte on the real bus, is dropped if its own bank is read-only.
inline bool Z80_wr16(uint16_t a, uint16_t v) {
    if (!Z80_writable(a)) return false;
    *Z80_host(a) = uint8_t(v);
    uint16_t a2 = uint16_t(a + 1);
    if (Z80_writable(a2)) *Z80_host(a2) = uint8_t(v >> 8);
    return true;
}

// Guarded read-modify-write: the byte itself, or a copy in tmpv when the
// bank is read-only, so flags change as if memory had.
inline uint8_t* Z80_rmw(uint16_t a) {
    uint8_t* p = Z80_host(a);
    if (Z80_writable(a)) return p;
    tmpv = *p;
    return &tmpv;
}

// Push: refused, SP stays; false tells the caller to end the instruction.
inline bool Z80_push(uint16_t v) {
    uint16_t sp = uint16_t(_SP - 2);
    if (!Z80_wr16(sp, v)) return false;
    _SP = sp;
    return true;
}

inline uint16_t Z80_pop() {
    uint16_t v = Z80_rd16(_SP);
    _SP = uint16_t(_SP + 2);
    return v;
}

// Immediate operands. The first byte is at the operand position; a second
// byte is read through the bank table so an operand that straddles two
// banks comes from the page the next address shows.
inline uint8_t Z80_imm8(Z80_operand op) {
    _PC = uint16_t(op.pc + 1);
    return *op.at;
}

inline uint16_t Z80_imm16(Z80_operand op) {
    // Only an operand whose first byte ends its bank needs the table; the
    // test is a branch, so the common case waits for no lookup.
    uint8_t high = (unsigned(op.pc) & Z80_dmask) != Z80_dmask ? op.at[1] : Z80_rd8(uint16_t(op.pc + 1));
    _PC = uint16_t(op.pc + 2);
    return uint16_t(op.at[0] | high << 8);
}

// ---- Fetch and dispatch --------------------------------------------------

// The operand position of the byte at pc: the next host byte, unless pc is
// the last byte of its bank, where the bank table decides.
[[gnu::always_inline]] inline const uint8_t* Z80_operand_position(const uint8_t* at_pc, uint16_t pc) {
    if ((unsigned(pc) & Z80_dmask) != Z80_dmask) return at_pc + 1;
    return Z80_host(uint16_t(pc + 1));
}

// Runs the byte at pc, whose host address is at_pc, through table: the
// handler gets the operand position that follows and moves PC past the
// byte when it starts.
[[gnu::always_inline]] inline void Z80_run_byte(const uint8_t* at_pc, uint16_t pc, const Z80_handler* table,
                                                Z80_pair* sel, uint32_t left) {
    uint16_t next = uint16_t(pc + 1);
    table[*at_pc](Z80_operand_position(at_pc, pc), next, sel, left);
}

// A batch fetches through a table of its own, made from the bank table when
// the batch starts: for each 4 KB of addresses (the smallest bank size),
// the host address that address 0 would have if the bank of those 4 KB
// began at 0. The host byte of pc is then one shift by a constant, one
// load and one addition away. The bank table may change only inside an OUT,
// whose hook then ends the batch (Z80_end_batch), so the next batch starts
// on the new mapping.
extern uintptr_t Z80_fetch_base[16];
void Z80_make_fetch_table();

[[gnu::always_inline]] inline const uint8_t* Z80_fetch_host(unsigned pc) {
    return reinterpret_cast<const uint8_t*>(Z80_fetch_base[pc >> 12] + pc);
}

// R in a batch: the start of an instruction does not count R in memory,
// where each count would wait for the last one's store. How many of a
// chain's instructions have started follows from its `left` (the
// instructions it may still start), and R is brought up to date from that
// only where it is seen: when the chain ends, before pending ticks are
// serviced, and in the instructions that read or write R. Z80_r_base is the
// value of `left` at which R was last brought up to date (0 outside a
// batch, where a step counts R itself and `left` is 0).
extern uint32_t Z80_r_base;

[[gnu::always_inline]] inline void Z80_settle_r(uint32_t left) {
    _R = uint8_t(_R + (Z80_r_base - left));
    Z80_r_base = left;
}

// Where a chain goes on: the handler of its next instruction, with the
// operand position and PC that it gets and the instructions the chain may
// still start after it. The selector of a new instruction is HL.
struct Z80_next {
    Z80_handler handler;
    const uint8_t* at;
    uint16_t pc;
    uint32_t left;
};

// A handler hands over to the next one as its last act. Where the compiler
// can be told that this call must be a jump, it is told so: without that,
// a compiler that would make it a jump on its own on one host (as on
// x86-64) may keep it a call on another (WebAssembly), where every
// instruction of a chain would then keep a frame until the chain ends.
#if defined(__has_cpp_attribute) && __has_cpp_attribute(clang::musttail)
#define Z80_JUMP [[clang::musttail]] return
#else
#define Z80_JUMP return
#endif

#define Z80_JUMP_NEXT(next) Z80_JUMP(next).handler((next).at, (next).pc, &Z80_regs.HL, (next).left)

// The start of an instruction of a batch (the processor is not halted) at
// pc, whose host byte is at: the opcode goes through the main page.
[[gnu::always_inline]] inline Z80_next Z80_next_at(const uint8_t* at, unsigned pc, uint32_t left) {
    const uint16_t next = uint16_t(pc + 1);
    // Within 4 KB the next byte is the next host byte.
    const uint8_t* operand = (pc & 0xFFF) != 0xFFF ? at + 1 : Z80_fetch_host(next);
    return {Z80_redirect[*at], operand, next, left};
}

[[gnu::always_inline]] inline void Z80_start_instruction(unsigned pc, uint32_t left) {
    const Z80_next next = Z80_next_at(Z80_fetch_host(pc), pc, left);
    next.handler(next.at, next.pc, &Z80_regs.HL, next.left);
}

// The start of the instruction at pc after one whose operand position was
// `last`: while pc stays in the same 4 KB as last.pc, its host byte is as
// far from last.at as pc is from last.pc, with no look-up in the fetch
// table on the way from PC to the next opcode.
[[gnu::always_inline]] inline Z80_next Z80_next_instruction(Z80_operand last, unsigned pc, uint32_t left) {
    // The distance as a 16-bit difference, which the compiler folds into a
    // constant where the instruction moved PC by a fixed step.
    const int distance = int16_t(uint16_t(pc - last.pc));
    const uint8_t* at =
        __builtin_expect(((pc ^ last.pc) & 0xF000) == 0, 1) ? last.at + distance : Z80_fetch_host(pc);
    return Z80_next_at(at, pc, left);
}

// ---- The end of every instruction ------------------------------------------
//
// Every handler that a table holds ends its instruction itself, so the
// caller that started it has nothing left to do: the step jumps to the
// handler instead of calling it, and the handler returns straight to the
// step's caller. The step's own call, the return into it and its epilogue
// cost about a fifth of the time of an average instruction.
//
// The end of an instruction is the safe point where pending host ticks are
// serviced. Inside a batch (Z80_run) it is also where the next instruction
// starts: while the chain has instructions left, the handler jumps on to
// the next handler itself, so a batch runs from handler to handler with no
// loop and no return in between. A serviced tick ends the batch, so that
// the caller sees the new tick count, redraws and reads keys at once.
//
// The prefix handlers (CB, ED, DD, FD) are plain functions: they go on to a
// handler of their page, which ends the instruction. Z80_HANDLER(name)
// { body } defines the handler `name` around the body; the body sees the
// operand position as `op` and the selector as `sel`. The handler stores
// PC (op.pc) before its body, so a body that leaves PC alone lets the end
// of the instruction go on from op.pc in a host register, with no load of
// `_PC` waiting for that store.
//
// Only a port hook can ask for a batch to end (Z80_end_batch), and HALT
// ends it, so only the handlers that call a hook, and HALT, look at that
// request: they are defined with Z80_PORT_HANDLER instead.

// Set by Z80_end_batch: the running batch ends with this instruction.
extern bool Z80_batch_ended;

// Services the pending ticks and ends the batch, with `left` instructions
// of the chain not run.
void Z80_service_and_end_batch(uint32_t left);
// Ends the chain with `left` of its instructions not run.
void Z80_end_chain(uint32_t left);

// The end of an instruction, with `left` instructions the chain may still
// start after it: whether the chain goes on, and if so, `left` counted
// down for the next instruction.
[[gnu::always_inline]] inline bool Z80_end_instruction(uint32_t& left) {
    if (host_ticks_pending.load(std::memory_order_relaxed)) {
        Z80_service_and_end_batch(left);
        return false;
    }
    // One subtraction counts the chain down and tells whether it has run out.
    return !__builtin_sub_overflow(left, 1u, &left);
}

[[gnu::always_inline]] inline bool Z80_end_port_instruction(uint32_t& left) {
    if (Z80_batch_ended && !host_ticks_pending.load(std::memory_order_relaxed)) {
        Z80_end_chain(left);
        return false;
    }
    return Z80_end_instruction(left);
}

#define Z80_HANDLER_ENDING(name, ending) Z80_HANDLER_FULL(name, (void), ending)

#define Z80_HANDLER_FULL(name, prologue, ending)                                           \
    static void name##_body(Z80_operand op, Z80_pair* sel);                                 \
    void name(const uint8_t* at, uint16_t pc, Z80_pair* sel, uint32_t left) {               \
        const Z80_operand op{at, pc};                                                       \
        _PC = pc;                                                                           \
        prologue(left);                                                                     \
        name##_body(op, sel);                                                               \
        const uint16_t next_pc = _PC;                                                       \
        if (!ending(left)) return;                                                          \
        const Z80_next next = Z80_next_instruction(op, next_pc, left);                      \
        Z80_JUMP_NEXT(next);                                                                \
    }                                                                                       \
    static void name##_body([[maybe_unused]] Z80_operand op, [[maybe_unused]] Z80_pair* sel)

#define Z80_HANDLER(name) Z80_HANDLER_ENDING(name, Z80_end_instruction)
#define Z80_PORT_HANDLER(name) Z80_HANDLER_ENDING(name, Z80_end_port_instruction)
// An instruction that reads or writes R brings it up to date first.
#define Z80_R_HANDLER(name) Z80_HANDLER_FULL(name, Z80_settle_r, Z80_end_instruction)

// ---- Operand fields -------------------------------------------------------

// Register codes of the three-bit operand fields: B C D E H L (HL) A.
enum { rB, rC, rD, rE, rH, rL, rM, rA };

// The register a field names; H and L are the selector's bytes.
template <int r>
inline uint8_t& reg(Z80_pair* sel) {
    static_assert(r != rM, "(HL) is memory");
    if constexpr (r == rB) return _B;
    if constexpr (r == rC) return _C;
    if constexpr (r == rD) return _D;
    if constexpr (r == rE) return _E;
    if constexpr (r == rH) return sel->b.h;
    if constexpr (r == rL) return sel->b.l;
    if constexpr (r == rA) return _A;
}

// An 8-bit source: a register, or the byte at HL itself.
template <int r>
inline uint8_t source(Z80_pair* sel) {
    if constexpr (r == rM) return Z80_rd8(_HL);
    else return reg<r>(sel);
}

// Whether the conditional jump, call or return `code` of the main page goes,
// from F (and B for DJNZ) before it: the handlers and the counted step share
// this one rule.
inline constexpr uint8_t Z80_condition_flags[4] = {Z80_FLAG_Z, Z80_FLAG_C, Z80_FLAG_PV, Z80_FLAG_S};

inline bool Z80_goes(uint8_t code) {
    if (code == 0x10) return _B != 1;  // DJNZ, before its decrement
    const unsigned cc = code < 0x40 ? (code >> 3) & 3 : (code >> 3) & 7;
    return ((_F & Z80_condition_flags[cc >> 1]) != 0) == ((cc & 1) != 0);
}

// ---- T-states --------------------------------------------------------------
//
// Each page's costs stand beside its handler table; z80_tstates.cpp reads
// them. A repeating block instruction stores in Z80_repeats the passes that
// went on after the first, the only count the counted step cannot read
// from the state: one store for a whole block instruction.

using Z80_cost_page = std::array<uint8_t, 256>;
extern const Z80_cost_page Z80_main_costs;   // not taken, for a conditional one
extern const Z80_cost_page Z80_main_taken;   // added when it goes
extern const Z80_cost_page Z80_ed_costs;     // counting ED; a block instruction's last pass
extern const Z80_cost_page Z80_ed_repeat;    // each pass that goes on
extern const Z80_cost_page Z80_cb_costs;     // counting CB
extern const Z80_cost_page Z80_index_costs;  // counting DD or FD; 0: the main page's plus 4
uint32_t Z80_ddcb_cost(uint8_t code);        // DD CB d op, counting DD
extern uint32_t Z80_repeats;

// ---- Flags ---------------------------------------------------------------

// P/V as parity: set when the byte has an even number of one bits.
constexpr uint8_t Z80_parity(uint8_t v) {
    unsigned ones = 0;
    for (unsigned b = v; b; b >>= 1) ones += b & 1;
    return ones & 1 ? 0 : Z80_FLAG_PV;
}

// The flags that depend on a byte result alone, looked up: one load in
// place of a few tests in the hottest handlers.
struct Z80_flag_tables {
    uint8_t sz[256];   // S and Z
    uint8_t szp[256];  // S, Z and parity
    uint8_t inc[256];  // INC to r: S, Z, H (low nibble 0) and P/V (r = 0x80)
    uint8_t dec[256];  // DEC to r: S, Z, H (low nibble 0x0F), P/V (r = 0x7F) and N
    // H, P/V as overflow and C of an 8-bit addition or subtraction, by bits
    // 4 to 8 of a ^ s ^ r: bit 4 is the carry (or borrow) into bit 4, bit 8
    // the carry out of bit 7, and overflow is the carry into bit 7 (bit 7)
    // differing from the carry out of it.
    uint8_t hvc[32];
};

constexpr Z80_flag_tables Z80_make_flag_tables() {
    Z80_flag_tables t{};
    for (unsigned r = 0; r < 256; r++) {
        const uint8_t sz = uint8_t((r & Z80_FLAG_S) | (r ? 0 : Z80_FLAG_Z));
        t.sz[r] = sz;
        t.szp[r] = uint8_t(sz | Z80_parity(uint8_t(r)));
        t.inc[r] = uint8_t(sz | ((r & 0x0F) == 0 ? Z80_FLAG_H : 0) | (r == 0x80 ? Z80_FLAG_PV : 0));
        t.dec[r] = uint8_t(sz | Z80_FLAG_N | ((r & 0x0F) == 0x0F ? Z80_FLAG_H : 0) | (r == 0x7F ? Z80_FLAG_PV : 0));
    }
    for (unsigned i = 0; i < 32; i++) {
        const unsigned into7 = (i >> 3) & 1, out7 = (i >> 4) & 1;
        t.hvc[i] = uint8_t((i & 1 ? Z80_FLAG_H : 0) | (into7 != out7 ? Z80_FLAG_PV : 0) | (out7 ? Z80_FLAG_C : 0));
    }
    return t;
}
inline constexpr Z80_flag_tables Z80_flags = Z80_make_flag_tables();

// S and Z of a byte result.
inline uint8_t Z80_sz(uint8_t r) { return Z80_flags.sz[r]; }
// S, Z and parity of a byte result.
inline uint8_t Z80_szp(uint8_t r) { return Z80_flags.szp[r]; }

// ---- 8-bit accumulator operations ------------------------------------------
//
// The flags of an addition or subtraction come from the operands and the
// unmasked result r with no branch: bit 4 of a ^ s ^ r is the carry (or
// borrow) across the nibbles, which is exactly the H rule (low nibbles plus
// carry above 0x0F, or subtrahend's nibble plus carry above A's), and bit 8
// is the carry (or borrow) out of the byte; Z80_flags.hvc turns those bits
// into H, P/V and C.
inline uint8_t Z80_hvc(unsigned a, unsigned s, unsigned r) { return Z80_flags.hvc[((a ^ s ^ r) >> 4) & 0x1F]; }

// New flags with bits 5 and 3 of F kept. Those two bits change only when F
// is written whole (POP AF, EX AF,AF', the debuggers), so Z80_kept53 holds
// them as the last flag-setting instruction found them. F is still read
// and compared with it, but only a branch waits for that read: the new F
// is made from Z80_kept53, which is rarely written, so F does not pass
// from one instruction to the next through a store and a load of F.
extern uint8_t Z80_kept53;

inline uint8_t Z80_keep53(uint8_t flags) {
    uint8_t kept = Z80_kept53;
    uint8_t check = kept;
    // The compiler must not learn from the comparison that kept equals F's
    // bits and then take them from F after all.
    asm("" : "+r"(check));
    const uint8_t now = uint8_t(_F & (Z80_FLAG_5 | Z80_FLAG_3));
    if (__builtin_expect(now != check, 0)) {
        kept = now;
        Z80_kept53 = now;
    }
    return uint8_t(kept | flags);
}

// S, Z, H, P/V as overflow and C of r = a + s + c; bits 5 and 3 kept.
inline uint8_t Z80_addflags(unsigned a, unsigned s, unsigned r) {
    return Z80_keep53(uint8_t(Z80_sz(uint8_t(r)) | Z80_hvc(a, s, r)));
}

inline void adds(uint8_t s) {
    unsigned a = _A, r = a + s;
    _F = Z80_addflags(a, s, r);
    _A = uint8_t(r);
}

inline void adcs(uint8_t s) {
    unsigned a = _A, r = a + s + (_F & Z80_FLAG_C);
    _F = Z80_addflags(a, s, r);
    _A = uint8_t(r);
}

// The flags of A - s - c; returns the 8-bit difference.
inline uint8_t Z80_subflags(uint8_t s, unsigned c) {
    unsigned a = _A, r = a - s - c;
    _F = Z80_keep53(uint8_t(Z80_sz(uint8_t(r)) | Z80_FLAG_N | Z80_hvc(a, s, r)));
    return uint8_t(r);
}

inline void subs(uint8_t s) { _A = Z80_subflags(s, 0); }
inline void sbcs(uint8_t s) { _A = Z80_subflags(s, _F & Z80_FLAG_C); }
inline void cps(uint8_t s) { Z80_subflags(s, 0); }

// AND, XOR and OR share one ending: S, Z, parity, N and C cleared, H given.
inline void Z80_logicflags(uint8_t r, uint8_t h) {
    _A = r;
    _F = Z80_keep53(uint8_t(Z80_szp(r) | h));
}

inline void ands(uint8_t s) { Z80_logicflags(uint8_t(_A & s), Z80_FLAG_H); }
inline void xors(uint8_t s) { Z80_logicflags(uint8_t(_A ^ s), 0); }
inline void ors(uint8_t s) { Z80_logicflags(uint8_t(_A | s), 0); }

// ---- 8-bit increment and decrement (C unchanged) ---------------------------

// H: the carry into (or borrow from) bit 4, which happens exactly when the
// low nibble was 0x0F (or 0), so when the result's is 0 (or 0x0F).
inline void incs(uint8_t& v) {
    const uint8_t r = uint8_t(v + 1);
    _F = uint8_t((_F & (Z80_FLAG_5 | Z80_FLAG_3 | Z80_FLAG_C)) | Z80_flags.inc[r]);
    v = r;
}

inline void decs(uint8_t& v) {
    const uint8_t r = uint8_t(v - 1);
    _F = uint8_t((_F & (Z80_FLAG_5 | Z80_FLAG_3 | Z80_FLAG_C)) | Z80_flags.dec[r]);
    v = r;
}

// ---- 16-bit addition to HL, IX or IY (S, Z, P/V unchanged) -----------------

inline void addh(Z80_pair* p, uint16_t rr) {
    unsigned a = p->w, r = a + rr;
    uint8_t f = uint8_t(_F & ~(Z80_FLAG_H | Z80_FLAG_N | Z80_FLAG_C));
    if ((a & 0x0FFF) + (rr & 0x0FFF) > 0x0FFF) f |= Z80_FLAG_H;
    if (r > 0xFFFF) f |= Z80_FLAG_C;
    p->w = uint16_t(r);
    _F = f;
}
