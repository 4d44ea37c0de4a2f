// What the handlers share: memory access, dispatch, the end of an
// instruction and the flag rules. Only files of cpu/ include this.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "host/vectors.h"
#include "z80.h"
#include "z80_handlers.h"

// X, the mode of a handler: true for a real Z80 (-exact).
extern bool Z80_exact_on;
extern bool Z80_line;  // the interrupt line (Z80_set_int_line)

constexpr int Z80_MAX_PREFIXES = 256;

// A word is two byte accesses, as on the bus: nothing outside the mapped
// pages is touched. Unsigned, so the bank index needs no sign extension.

inline uint8_t* Z80_host(uint16_t a) {
    return Z80_mblocks[unsigned(a) >> Z80_bpblock] + (unsigned(a) & Z80_dmask);
}

inline uint8_t Z80_rd8(uint16_t a) { return *Z80_host(a); }

// Whether a word's second byte lies in the bank of its first.
inline bool Z80_in_one_bank(uint16_t a) { return (unsigned(a) & Z80_dmask) != Z80_dmask; }

inline uint16_t Z80_rd16(uint16_t a) {
    if (__builtin_expect(Z80_in_one_bank(a), 1)) {
        const uint8_t* p = Z80_host(a);
        return uint16_t(p[0] | p[1] << 8);
    }
    return uint16_t(Z80_rd8(a) | (Z80_rd8(uint16_t(a + 1)) << 8));
}

inline bool Z80_writable(uint16_t a) { return Z80_maccess[unsigned(a) >> Z80_bpblock] != 0; }

inline bool Z80_wr8(uint16_t a, uint8_t v) {
    if (!Z80_writable(a)) return false;
    *Z80_host(a) = v;
    return true;
}

// The first byte's bank decides whether the store happens at all.
inline bool Z80_wr16(uint16_t a, uint16_t v) {
    if (!Z80_writable(a)) return false;
    uint8_t* p = Z80_host(a);
    if (__builtin_expect(Z80_in_one_bank(a), 1)) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        return true;
    }
    p[0] = uint8_t(v);
    uint16_t a2 = uint16_t(a + 1);
    if (Z80_writable(a2)) *Z80_host(a2) = uint8_t(v >> 8);
    return true;
}

inline uint8_t* Z80_rmw(uint16_t a) {
    uint8_t* p = Z80_host(a);
    if (Z80_writable(a)) return p;
    tmpv = *p;
    return &tmpv;
}

// A real Z80's write to ROM is lost and the instruction goes on.
template <bool X>
inline void Z80_store16(uint16_t a, uint16_t v) {
    if constexpr (X) {
        if (Z80_in_one_bank(a)) {
            if (Z80_writable(a)) {
                uint8_t* p = Z80_host(a);
                p[0] = uint8_t(v);
                p[1] = uint8_t(v >> 8);
            }
            return;
        }
        Z80_wr8(a, uint8_t(v));
        Z80_wr8(uint16_t(a + 1), uint8_t(v >> 8));
    } else {
        Z80_wr16(a, v);
    }
}

template <bool X>
inline bool Z80_push(uint16_t v) {
    uint16_t sp = uint16_t(_SP - 2);
    if constexpr (X) {
        _SP = sp;
        Z80_store16<true>(sp, v);
        return true;
    }
    if (!Z80_wr16(sp, v)) return false;
    _SP = sp;
    return true;
}

inline uint16_t Z80_pop() {
    uint16_t v = Z80_rd16(_SP);
    _SP = uint16_t(_SP + 2);
    return v;
}

// A handler gets its opcode's host position and the address after it, and
// looks for operands only if it has them.
[[gnu::always_inline]] inline const uint8_t* Z80_byte_after(const uint8_t* at, uint16_t next) {
    if (__builtin_expect((unsigned(next) & Z80_dmask) != 0, 1)) return at + 1;
    return Z80_host(next);
}

inline uint8_t Z80_imm8(Z80_operand op, uint16_t& PC) {
    PC = uint16_t(op.pc + 1);
    return *Z80_byte_after(op.at, op.pc);
}

inline uint16_t Z80_imm16(Z80_operand op, uint16_t& PC) {
    PC = uint16_t(op.pc + 2);
    // One test for both bytes: neither starts a bank.
    if (__builtin_expect(((unsigned(op.pc) - 1) & Z80_dmask) < Z80_dmask - 1, 1))
        return uint16_t(op.at[1] | op.at[2] << 8);
    return Z80_rd16(op.pc);
}

[[gnu::always_inline]] inline void Z80_run_byte(const uint8_t* at_pc, uint16_t pc, const Z80_page& table, Z80_pair* sel,
                                                uint32_t left) {
    table[*at_pc](at_pc, uint16_t(pc + 1), sel, left, _A, _F);
}

inline constexpr uintptr_t (&Z80_fetch_base)[16] = Z80_hot.fetch_base;
void Z80_make_fetch_table();

[[gnu::always_inline]] inline const uint8_t* Z80_fetch_host(unsigned pc) {
    return reinterpret_cast<const uint8_t*>(Z80_fetch_base[pc >> 12] + pc);
}

// A batch settles R from `left` only where R is seen: a count in memory per
// instruction would wait on the last one's store.
extern uint32_t Z80_r_base;

template <bool X>
inline uint8_t Z80_r_plus(uint8_t r, unsigned n) {
    if constexpr (X)
        return uint8_t((r & 0x80) | ((r + n) & 0x7F));
    else
        return uint8_t(r + n);
}

template <bool X>
[[gnu::always_inline]] inline void Z80_settle_r(uint32_t left) {
    _R = Z80_r_plus<X>(_R, Z80_r_base - left);
    Z80_r_base = left;
}

struct Z80_next {
    Z80_handler handler;
    const uint8_t* at;
    uint16_t pc;
    uint32_t left;
};

// Without musttail, WebAssembly may keep the hand-over a call, and a chain
// a frame per instruction.
#if defined(__has_cpp_attribute) && __has_cpp_attribute(clang::musttail)
#define Z80_JUMP [[clang::musttail]] return
#else
#define Z80_JUMP return
#endif

#define Z80_JUMP_NEXT(next, a, f) Z80_JUMP(next).handler((next).at, (next).pc, &Z80_regs.HL, (next).left, a, f)

[[gnu::always_inline]] inline Z80_next Z80_next_at(const uint8_t* at, unsigned pc, uint32_t left) {
    return {Z80_redirect[*at], at, uint16_t(pc + 1), left};
}

[[gnu::always_inline]] inline void Z80_start_instruction(unsigned pc, uint32_t left) {
    const Z80_next next = Z80_next_at(Z80_fetch_host(pc), pc, left);
    next.handler(next.at, next.pc, &Z80_regs.HL, next.left, _A, _F);
}

[[gnu::always_inline]] inline Z80_next Z80_next_instruction(Z80_operand last, unsigned pc, uint32_t left) {
    const unsigned last_pc = uint16_t(last.pc - 1);
    const int distance = int16_t(uint16_t(pc - last_pc));
    // Straight on, the next opcode follows this one unless a 4 KB line ends
    // between them; after a jump the table is as quick as any test.
    if (!__builtin_constant_p(distance) || distance <= 0) return Z80_next_at(Z80_fetch_host(pc), pc, left);
    const uint8_t* at = __builtin_expect((pc & 0xFFF) >= unsigned(distance), 1) ? last.at + distance : Z80_fetch_host(pc);
    return Z80_next_at(at, pc, left);
}

// In a batch each handler jumps on to the next handler: no loop, no
// return. Only port hooks, HALT and (-exact) what may let an interrupt in
// end a chain, so only they look at Z80_stop.

enum : uint8_t { Z80_STOP_BATCH = 1, Z80_STOP_CHAIN = 2 };
extern uint8_t Z80_stop;
// Out of line, where a chain ends: PC, A and F written back, PC the next
// one. Callers pass no operand position or selector (nothing reads them),
// so a handler keeps no register for them.
void Z80_service_and_end_batch(Z80_HANDLER_ARGS);
void Z80_end_chain(Z80_HANDLER_ARGS);
// Pending ticks at the count's end (a step's at once): serviced, which
// ends the batch. PC, A and F are in Z80_regs.
void Z80_service_at_count_end();
// The loop dispatch's chain from pc, as Z80_start_instruction's (z80_loop.h),
// by mode. Called through the table, so that neither joins its caller: one
// function each, as small as it can be for the browser's compiler.
extern void (*const Z80_loop_chains[2])(unsigned pc, uint32_t left);
inline void Z80_cut_chain() { Z80_stop |= Z80_STOP_CHAIN; }
// True when it let EI's delay pass: one instruction must run first.
bool Z80_exact_boundary();

// A chain that ends leaves PC, A and F in Z80_regs before anything looks.
#define Z80_ENDING_ARGS                                                                                          \
    [[maybe_unused]] const uint8_t *at, uint16_t pc, [[maybe_unused]] Z80_pair *sel, uint32_t &left, unsigned a, \
        unsigned f

// Pending ticks end the batch where the step would service them. Inside a
// chain only a port hook raises one at a known instruction, so only port
// handlers look; the tick thread's wait for the chain's end, a few hundred
// instructions at most.
[[gnu::always_inline]] inline bool Z80_end_instruction(Z80_ENDING_ARGS) {
    if (__builtin_sub_overflow(left, 1u, &left)) {
        // Written back in line: the step ends here every time.
        _PC = pc;
        _A = uint8_t(a);
        _F = uint8_t(f);
        if (host_ticks_pending.load(std::memory_order_relaxed)) Z80_service_at_count_end();
        return false;
    }
    return true;
}

[[gnu::always_inline]] inline bool Z80_end_port_instruction(Z80_ENDING_ARGS) {
    if (host_ticks_pending.load(std::memory_order_relaxed)) {
        Z80_service_and_end_batch(nullptr, pc, nullptr, left, a, f);
        return false;
    }
    if (Z80_stop) {
        Z80_end_chain(nullptr, pc, nullptr, left, a, f);
        return false;
    }
    return Z80_end_instruction(at, pc, sel, left, a, f);
}

template <bool X>
[[gnu::always_inline]] inline bool Z80_end_exact_port_instruction(Z80_ENDING_ARGS) {
    if constexpr (X)
        return Z80_end_port_instruction(at, pc, sel, left, a, f);
    else
        return Z80_end_instruction(at, pc, sel, left, a, f);
}

// A and F pass as whole host registers that hold a byte: the promise
// spares each hand-over a zero extension.
[[gnu::always_inline]] inline void Z80_byte_only(unsigned v) {
    if (v > 0xFF) __builtin_unreachable();
}

// A page lists its instructions as steps: one instruction each, from the
// prologue through its body to the chain's ending, true when the chain
// goes on. The tail-called handlers are made from them (Z80_chain), and so
// are the loop dispatch's cases (z80_loop.h): one set of bodies for both.
#define Z80_STEP_ARGS \
    const uint8_t *at, uint16_t pc, Z80_pair *sel, uint32_t &left, uint8_t &a, uint8_t &f, uint16_t &next_pc
using Z80_step = bool (*)(Z80_STEP_ARGS);
using Z80_step_page = std::array<Z80_step, 256>;

// A step's body is inlined: a handler that jumps on must not need a
// stack frame for its locals, or WebAssembly's tail call (as this compiler
// makes it) leaves the frame behind and the stack runs out.
// Under -exact every step clears Q; a flag write sets it again. A body
// works on PC, A and F as host registers; a synced one (`synced` true) on
// Z80_regs itself, for what calls out (ports) or takes their address.
#define Z80_HANDLER_ENDING(name, ending, synced) Z80_HANDLER_FULL(name, (void), ending, synced)

#define Z80_HANDLER_FULL(name, prologue, ending, synced)                                                            \
    [[gnu::always_inline]] static bool name(Z80_STEP_ARGS) {                                                        \
        const Z80_operand op{at, pc};                                                                               \
        prologue(left);                                                                                             \
        if constexpr (X) Z80_regs.Q = 0;                                                                            \
        next_pc = pc;                                                                                               \
        if constexpr (synced) {                                                                                     \
            _PC = pc;                                                                                               \
            _A = a;                                                                                                 \
            _F = f;                                                                                                 \
            name##_body(op, sel, _A, _F, _PC);                                                                      \
            next_pc = _PC;                                                                                          \
            a = _A;                                                                                                 \
            f = _F;                                                                                                 \
        } else {                                                                                                    \
            name##_body(op, sel, a, f, next_pc);                                                                    \
        }                                                                                                           \
        return ending(at, next_pc, sel, left, a, f);                                                                \
    }                                                                                                               \
    [[gnu::always_inline]] static void name##_body([[maybe_unused]] Z80_operand op, [[maybe_unused]] Z80_pair* sel, \
                                                   [[maybe_unused]] uint8_t& A, [[maybe_unused]] uint8_t& F,        \
                                                   [[maybe_unused]] uint16_t& PC)

// The handler of a step: it runs the step and jumps on to the next one.
template <Z80_step step>
void Z80_chain(Z80_HANDLER_ARGS) {
    Z80_byte_only(a);
    Z80_byte_only(f);
    uint8_t hot_a = uint8_t(a), hot_f = uint8_t(f);
    uint16_t next_pc;
    if (!step(at, pc, sel, left, hot_a, hot_f, next_pc)) return;
    const Z80_next next = Z80_next_instruction({at, pc}, next_pc, left);
    Z80_JUMP_NEXT(next, hot_a, hot_f);
}

// The main page's four prefixes as steps, never run: the chain jumps to
// their handlers, the loop dispatch reads the next byte itself.
template <uint8_t code>
bool Z80_prefix(const uint8_t*, uint16_t, Z80_pair*, uint32_t&, uint8_t&, uint8_t&, uint16_t&) {
    __builtin_trap();
}

template <bool X, Z80_step step>
constexpr Z80_handler Z80_handler_of() {
    if constexpr (step == Z80_prefix<0xCB>)
        return Z80_prefix_cb<X>;
    else if constexpr (step == Z80_prefix<0xED>)
        return Z80_prefix_ed<X>;
    else if constexpr (step == Z80_prefix<0xDD>)
        return Z80_prefix_dd<X>;
    else if constexpr (step == Z80_prefix<0xFD>)
        return Z80_prefix_fd<X>;
    else
        return Z80_chain<step>;
}

template <bool X, const Z80_step_page& steps, std::size_t... code>
constexpr Z80_page Z80_chain_page(std::index_sequence<code...>) {
    return {Z80_handler_of<X, steps[code]>()...};
}

// The table of handlers of a page of steps.
template <bool X, const Z80_step_page& steps>
constexpr Z80_page Z80_chain_page() {
    return Z80_chain_page<X, steps>(std::make_index_sequence<256>());
}

#define Z80_HANDLER(name) Z80_HANDLER_ENDING(name, Z80_end_instruction, false)
#define Z80_SYNCED_HANDLER(name) Z80_HANDLER_ENDING(name, Z80_end_instruction, true)
#define Z80_PORT_HANDLER(name) Z80_HANDLER_ENDING(name, Z80_end_port_instruction, true)
#define Z80_R_HANDLER(name) Z80_HANDLER_FULL(name, Z80_settle_r<X>, Z80_end_instruction, true)
extern uint8_t Z80_q_before;
inline void Z80_keep_q(uint32_t) { Z80_q_before = Z80_regs.Q; }
#define Z80_Q_HANDLER(name) Z80_HANDLER_FULL(name, Z80_keep_q, Z80_end_instruction, false)

enum { rB, rC, rD, rE, rH, rL, rM, rA };

template <int r>
inline uint8_t& reg(Z80_pair* sel, uint8_t& A) {
    static_assert(r != rM, "(HL) is memory");
    if constexpr (r == rB) return _B;
    if constexpr (r == rC) return _C;
    if constexpr (r == rD) return _D;
    if constexpr (r == rE) return _E;
    if constexpr (r == rH) return sel->b.h;
    if constexpr (r == rL) return sel->b.l;
    if constexpr (r == rA) return A;
}

template <int r>
inline uint8_t source(Z80_pair* sel, uint8_t& A) {
    if constexpr (r == rM) return Z80_rd8(_HL);
    else return reg<r>(sel, A);
}

// The one rule of the handlers and the counted step.
inline constexpr uint8_t Z80_condition_flags[4] = {Z80_FLAG_Z, Z80_FLAG_C, Z80_FLAG_PV, Z80_FLAG_S};

inline bool Z80_goes(uint8_t code, uint8_t F) {
    if (code == 0x10) return _B != 1;  // DJNZ, before its decrement
    const unsigned cc = code < 0x40 ? (code >> 3) & 3 : (code >> 3) & 7;
    return ((F & Z80_condition_flags[cc >> 1]) != 0) == ((cc & 1) != 0);
}

// A block instruction stores its repeated passes in Z80_repeats: one store
// per instruction, so an unthrottled run pays nothing that shows.

using Z80_cost_page = std::array<uint8_t, 256>;
extern const Z80_cost_page Z80_main_costs, Z80_main_taken, Z80_ed_costs, Z80_ed_repeat, Z80_cb_costs, Z80_index_costs;
uint32_t Z80_ddcb_cost(uint8_t code);
extern uint32_t Z80_repeats;

extern const Z80_page Z80_main_pages[2], Z80_index_pages[2], Z80_cb_pages[2], Z80_ed_pages[2];
extern void (*const Z80_steps[2])();

constexpr uint8_t Z80_parity(uint8_t v) {
    unsigned ones = 0;
    for (unsigned b = v; b; b >>= 1) ones += b & 1;
    return ones & 1 ? 0 : Z80_FLAG_PV;
}

struct Z80_flag_tables {
    uint8_t sz[256], szp[256], inc[256], dec[256];
    // H, V and C by bits 4 to 8 of a ^ s ^ r: the carries into bits 4 and 7
    // and out of bit 7.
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

inline uint8_t Z80_sz(uint8_t r) { return Z80_flags.sz[r]; }
inline uint8_t Z80_szp(uint8_t r) { return Z80_flags.szp[r]; }

constexpr uint8_t Z80_FLAGS_53 = Z80_FLAG_5 | Z80_FLAG_3;
inline uint8_t Z80_53(unsigned v) { return uint8_t(v & Z80_FLAGS_53); }

template <bool X>
inline void Z80_set_f(uint8_t& F, uint8_t f) {
    F = f;
    if constexpr (X) Z80_regs.Q = 1;
}

inline uint8_t Z80_hvc(unsigned a, unsigned s, unsigned r) { return Z80_flags.hvc[((a ^ s ^ r) >> 4) & 0x1F]; }

// Without -exact bits 5 and 3 change only when F is written whole.
template <bool X>
inline uint8_t Z80_with53(uint8_t F, uint8_t flags, unsigned from) {
    if constexpr (X)
        return uint8_t(flags | Z80_53(from));
    else
        return uint8_t(flags | (F & Z80_FLAGS_53));
}

// The 8-bit arithmetic works on A and F as the handler holds them.
template <bool X>
inline void adds(uint8_t& A, uint8_t& F, uint8_t s) {
    unsigned a = A, r = a + s;
    Z80_set_f<X>(F, Z80_with53<X>(F, uint8_t(Z80_sz(uint8_t(r)) | Z80_hvc(a, s, r)), r));
    A = uint8_t(r);
}

template <bool X>
inline void adcs(uint8_t& A, uint8_t& F, uint8_t s) {
    unsigned a = A, r = a + s + (F & Z80_FLAG_C);
    Z80_set_f<X>(F, Z80_with53<X>(F, uint8_t(Z80_sz(uint8_t(r)) | Z80_hvc(a, s, r)), r));
    A = uint8_t(r);
}

// CP takes bits 5 and 3 from its operand, the others from the difference.
template <bool X>
inline uint8_t Z80_subflags(uint8_t A, uint8_t& F, uint8_t s, unsigned c, bool compare = false) {
    unsigned a = A, r = a - s - c;
    Z80_set_f<X>(F, Z80_with53<X>(F, uint8_t(Z80_sz(uint8_t(r)) | Z80_FLAG_N | Z80_hvc(a, s, r)), compare ? s : r));
    return uint8_t(r);
}

template <bool X>
inline void subs(uint8_t& A, uint8_t& F, uint8_t s) {
    A = Z80_subflags<X>(A, F, s, 0);
}
template <bool X>
inline void sbcs(uint8_t& A, uint8_t& F, uint8_t s) {
    A = Z80_subflags<X>(A, F, s, F & Z80_FLAG_C);
}
template <bool X>
inline void cps(uint8_t& A, uint8_t& F, uint8_t s) {
    Z80_subflags<X>(A, F, s, 0, true);
}

template <bool X>
inline void Z80_logicflags(uint8_t& A, uint8_t& F, uint8_t r, uint8_t h) {
    A = r;
    Z80_set_f<X>(F, Z80_with53<X>(F, uint8_t(Z80_szp(r) | h), r));
}

template <bool X>
inline void ands(uint8_t& A, uint8_t& F, uint8_t s) {
    Z80_logicflags<X>(A, F, uint8_t(A & s), Z80_FLAG_H);
}
template <bool X>
inline void xors(uint8_t& A, uint8_t& F, uint8_t s) {
    Z80_logicflags<X>(A, F, uint8_t(A ^ s), 0);
}
template <bool X>
inline void ors(uint8_t& A, uint8_t& F, uint8_t s) {
    Z80_logicflags<X>(A, F, uint8_t(A | s), 0);
}

template <bool X>
inline void incs(uint8_t& F, uint8_t& v) {
    const uint8_t r = uint8_t(v + 1);
    if constexpr (X)
        Z80_set_f<X>(F, uint8_t((F & Z80_FLAG_C) | Z80_53(r) | Z80_flags.inc[r]));
    else
        F = uint8_t((F & (Z80_FLAGS_53 | Z80_FLAG_C)) | Z80_flags.inc[r]);
    v = r;
}

template <bool X>
inline void decs(uint8_t& F, uint8_t& v) {
    const uint8_t r = uint8_t(v - 1);
    if constexpr (X)
        Z80_set_f<X>(F, uint8_t((F & Z80_FLAG_C) | Z80_53(r) | Z80_flags.dec[r]));
    else
        F = uint8_t((F & (Z80_FLAGS_53 | Z80_FLAG_C)) | Z80_flags.dec[r]);
    v = r;
}

template <bool X>
inline void addh(uint8_t& F, Z80_pair* p, uint16_t rr) {
    unsigned a = p->w, r = a + rr;
    uint8_t f = uint8_t(F & ~(Z80_FLAG_H | Z80_FLAG_N | Z80_FLAG_C | (X ? Z80_FLAGS_53 : 0)));
    if ((a & 0x0FFF) + (rr & 0x0FFF) > 0x0FFF) f |= Z80_FLAG_H;
    if (r > 0xFFFF) f |= Z80_FLAG_C;
    if constexpr (X) {
        f |= Z80_53(r >> 8);
        _WZ = uint16_t(a + 1);
    }
    p->w = uint16_t(r);
    Z80_set_f<X>(F, f);
}
