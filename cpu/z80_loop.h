// The batch entry's loop dispatch, for WebAssembly, where a tail call to
// the next handler costs far more than a branch: one function per mode runs
// a chain's instructions in a loop, a switch over the opcode whose cases
// are the pages' own steps (main, CB and index), with PC, A, F, the
// opcode's host position and the count as its locals. The steps' endings
// end it exactly where they end the chain of handlers; only ED and runs of
// prefixes go through the handlers. Only the file of the main page
// includes this.
#pragma once

#include "z80_index.h"

#define Z80_CASES4(f, n) f(n) f(n + 1) f(n + 2) f(n + 3)
#define Z80_CASES16(f, n) Z80_CASES4(f, n) Z80_CASES4(f, n + 4) Z80_CASES4(f, n + 8) Z80_CASES4(f, n + 12)
#define Z80_CASES64(f, n) Z80_CASES16(f, n) Z80_CASES16(f, n + 16) Z80_CASES16(f, n + 32) Z80_CASES16(f, n + 48)
#define Z80_CASES256(f) Z80_CASES64(f, 0) Z80_CASES64(f, 64) Z80_CASES64(f, 128) Z80_CASES64(f, 192)

// A prefixed instruction runs as the chain of handlers runs it, a chain of
// one (its count 0), with R's base moved by the loop's count so that R and
// the count settle as if the loop had run it (a tick pending by then is
// serviced after it, as the step would). 0 when the chain ended there;
// otherwise PC, A and F with bit 32 set.
template <bool X, Z80_handler prefix>
[[gnu::noinline]] uint64_t Z80_loop_prefixed(const uint8_t* at, uint16_t pc, uint32_t left, uint8_t a, uint8_t f) {
    Z80_r_base -= left;
    prefix(at, uint16_t(pc + 1), &Z80_regs.HL, 0, a, f);
    Z80_r_base += left;
    // Only what ends a chain sets Z80_stop.
    if (Z80_stop) {
        Z80_end_chain(at, _PC, &Z80_regs.HL, left, _A, _F);
        return 0;
    }
    if (left == 0) return 0;
    return uint64_t(1) << 32 | uint32_t(_PC) | uint32_t(_A) << 16 | uint32_t(_F) << 24;
}

// One instruction of a page from its opcode at `at`, the address `pc`;
// both move on to the next instruction's.
template <Z80_step step>
[[gnu::always_inline]] inline bool Z80_loop_run(const uint8_t*& at, uint16_t& pc, Z80_pair* sel, uint32_t& left,
                                                uint8_t& a, uint8_t& f) {
    uint16_t next_pc;
    if (!step(at, uint16_t(pc + 1), sel, left, a, f, next_pc)) return false;
    at = Z80_next_instruction({at, uint16_t(pc + 1)}, next_pc, left).at;
    pc = next_pc;
    return true;
}

template <bool X, Z80_handler prefix>
[[gnu::always_inline]] inline bool Z80_loop_through(const uint8_t*& at, uint16_t& pc, uint32_t& left, uint8_t& a,
                                                    uint8_t& f) {
    const uint64_t state = Z80_loop_prefixed<X, prefix>(at, pc, left, a, f);
    if (!state) return false;
    left--;
    pc = uint16_t(state);
    a = uint8_t(state >> 16);
    f = uint8_t(state >> 24);
    at = Z80_fetch_host(pc);
    return true;
}

// From a prefix to the opcode after it.
[[gnu::always_inline]] inline void Z80_loop_past_prefix(const uint8_t*& at, uint16_t& pc) {
    at = Z80_byte_after(at, uint16_t(pc + 1));
    pc = uint16_t(pc + 1);
}

// After CB: a real Z80 refreshes once more for the second opcode byte.
template <bool X, Z80_step step>
[[gnu::always_inline]] inline bool Z80_loop_cb(const uint8_t*& at, uint16_t& pc, uint32_t& left, uint8_t& a,
                                               uint8_t& f) {
    if constexpr (X) _R = Z80_r_plus<X>(_R, 1);
    Z80_loop_past_prefix(at, pc);
    return Z80_loop_run<step>(at, pc, &Z80_regs.HL, left, a, f);
}

// After DD or FD (`sel`) the index page's step, unless another prefix
// follows: those go through the handlers, which cut long runs of them.
template <bool X, Z80_step step>
[[gnu::always_inline]] inline bool Z80_loop_indexed(const uint8_t*& at, uint16_t& pc, Z80_pair* sel, uint32_t& left,
                                                    uint8_t& a, uint8_t& f) {
    if constexpr (Z80_handler_of<X, step>() != Z80_chain<step>) {
        if (sel == &Z80_regs.IX) return Z80_loop_through<X, Z80_prefix_dd<X>>(at, pc, left, a, f);
        return Z80_loop_through<X, Z80_prefix_fd<X>>(at, pc, left, a, f);
    } else {
        _R = Z80_r_plus<X>(_R, 1);
        Z80_loop_past_prefix(at, pc);
        return Z80_loop_run<step>(at, pc, sel, left, a, f);
    }
}

// After DD or FD most instructions are the main page's with IX or IY as
// the selector: they run as the main switch's own cases, so that each body
// is in the loop once.
template <bool X, const Z80_step_page& steps>
void Z80_loop_over(unsigned start, uint32_t left) {
    constexpr const Z80_step_page& cb = Z80_cb_steps<X>;
    constexpr const Z80_step_page& index = Z80_index_steps<X, steps>;
    uint16_t pc = uint16_t(start);
    const uint8_t* at = Z80_fetch_host(pc);
    uint8_t a = _A, f = _F;
    Z80_pair* sel = &Z80_regs.HL;
    for (;;) {
        switch (*at) {
#define Z80_LOOP_CASE(n)                                                                 \
    case n:                                                                              \
        if constexpr (steps[n] == Z80_prefix<0xCB>) {                                    \
            goto cb;                                                                     \
        } else if constexpr (steps[n] == Z80_prefix<0xDD>) {                             \
            sel = &Z80_regs.IX;                                                          \
            goto indexed;                                                                \
        } else if constexpr (steps[n] == Z80_prefix<0xFD>) {                             \
            sel = &Z80_regs.IY;                                                          \
            goto indexed;                                                                \
        } else if constexpr (steps[n] == Z80_prefix<0xED>) {                             \
            if (!Z80_loop_through<X, Z80_prefix_ed<X>>(at, pc, left, a, f)) return;      \
        } else {                                                                         \
            if (!Z80_loop_run<steps[n]>(at, pc, sel, left, a, f)) return;                \
            sel = &Z80_regs.HL;                                                          \
        }                                                                                \
        continue;
            Z80_CASES256(Z80_LOOP_CASE)
#undef Z80_LOOP_CASE
        }
    cb:
        switch (*Z80_byte_after(at, uint16_t(pc + 1))) {
#define Z80_LOOP_CASE(n)                                                \
    case n:                                                             \
        if (!Z80_loop_cb<X, cb[n]>(at, pc, left, a, f)) return;         \
        continue;
            Z80_CASES256(Z80_LOOP_CASE)
#undef Z80_LOOP_CASE
        }
    indexed:
        switch (*Z80_byte_after(at, uint16_t(pc + 1))) {
#define Z80_LOOP_CASE(n)                                                                 \
    case n:                                                                              \
        if constexpr (index[n] == steps[n] && Z80_handler_of<X, steps[n]>() == Z80_chain<steps[n]>) { \
            _R = Z80_r_plus<X>(_R, 1);                                                   \
            Z80_loop_past_prefix(at, pc);                                                \
        } else {                                                                         \
            if (!Z80_loop_indexed<X, index[n]>(at, pc, sel, left, a, f)) return;         \
            sel = &Z80_regs.HL;                                                          \
        }                                                                                \
        continue;
            Z80_CASES256(Z80_LOOP_CASE)
#undef Z80_LOOP_CASE
        }
    }
}
