// The CB page's instructions, and its rotate, shift and bit bodies, which
// DDCB shares.
#pragma once

#include <cstddef>
#include <utility>

#include "z80_internal.h"

// Without -exact H keeps its value, as in the accumulator rotates.
template <bool X>
inline void Z80_shiftflags(uint8_t& F, uint8_t r, uint8_t carry) {
    if constexpr (X)
        Z80_set_f<X>(F, uint8_t(Z80_szp(r) | carry | Z80_53(r)));
    else
        F = uint8_t((F & (Z80_FLAG_H | Z80_FLAGS_53)) | Z80_szp(r) | carry);
}

template <bool X, int code>
inline void cb_shift(uint8_t& F, uint8_t& v) {
    constexpr int y = (code >> 3) & 7;
    const uint8_t c = uint8_t(y & 1 ? v & 1 : v >> 7);
    const uint8_t carry_in = uint8_t(F & Z80_FLAG_C);
    if constexpr (y == 0) v = uint8_t(v << 1 | c);              // RLC
    if constexpr (y == 1) v = uint8_t(v >> 1 | c << 7);         // RRC
    if constexpr (y == 2) v = uint8_t(v << 1 | carry_in);       // RL
    if constexpr (y == 3) v = uint8_t(v >> 1 | carry_in << 7);  // RR
    if constexpr (y == 4) v = uint8_t(v << 1);                  // SLA
    if constexpr (y == 5) v = uint8_t(v >> 1 | (v & 0x80));     // SRA
    if constexpr (y == 6) v = uint8_t(v << 1 | 1);              // SLL, undocumented
    if constexpr (y == 7) v = uint8_t(v >> 1);                  // SRL
    Z80_shiftflags<X>(F, v, c);
}

// Without -exact S and P/V keep their values; a real Z80 takes bits 5 and 3
// from `from`: the register, or the high byte of the address it computed.
template <bool X>
inline void Z80_bit(uint8_t& F, uint8_t v, uint8_t mask, unsigned from) {
    const bool zero = !(v & mask);
    if constexpr (X) {
        const uint8_t f = zero ? uint8_t(Z80_FLAG_Z | Z80_FLAG_PV) : uint8_t(mask & v & Z80_FLAG_S);
        Z80_set_f<X>(F, uint8_t((F & Z80_FLAG_C) | Z80_FLAG_H | f | Z80_53(from)));
    } else {
        F = uint8_t((F & (Z80_FLAG_S | Z80_FLAG_PV | Z80_FLAGS_53)) | Z80_FLAG_H | (zero ? Z80_FLAG_Z : 0));
    }
}

template <bool X, int code>
inline void cb_operation(uint8_t& F, uint8_t& v, unsigned from53) {
    constexpr uint8_t mask = uint8_t(1 << ((code >> 3) & 7));
    if constexpr (code < 0x40)
        cb_shift<X, code>(F, v);
    else if constexpr (code < 0x80)
        Z80_bit<X>(F, v, mask, from53);
    else if constexpr (code < 0xC0)
        v = uint8_t(v & ~mask);
    else
        v = uint8_t(v | mask);
}

// One instruction of the CB page. Rotates and shifts of a read-only (HL)
// still set their flags (through tmpv); RES and SET are plain guarded writes.
template <bool X, int code>
struct cb_page {
    Z80_HANDLER(run) {
        constexpr int r = code & 7;
        if constexpr (r != rM) {
            cb_operation<X, code>(F, reg<r>(sel, A), reg<r>(sel, A));
        } else if constexpr (code < 0x40) {
            cb_operation<X, code>(F, *Z80_rmw(_HL), 0);
        } else {
            uint8_t v = Z80_rd8(_HL);
            cb_operation<X, code>(F, v, _WZ >> 8);
            if constexpr (code >= 0x80) Z80_wr8(_HL, v);
        }
    }
};

template <bool X, std::size_t... code>
constexpr Z80_step_page Z80_make_cb_steps(std::index_sequence<code...>) {
    return {cb_page<X, int(code)>::run...};
}
template <bool X>
inline constexpr Z80_step_page Z80_cb_steps = Z80_make_cb_steps<X>(std::make_index_sequence<256>());
