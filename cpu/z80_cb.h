// The rotate, shift and bit bodies of the CB page, shared with DDCB.
#pragma once

#include "z80_internal.h"

// H keeps its value: N is cleared only, as in the accumulator rotates.

inline void Z80_shiftflags(uint8_t r, uint8_t carry) {
    _F = uint8_t((_F & (Z80_FLAG_H | Z80_FLAG_5 | Z80_FLAG_3)) | Z80_szp(r) | carry);
}

inline void rlcs(uint8_t& v) {
    uint8_t c = uint8_t(v >> 7);
    v = uint8_t(v << 1 | c);
    Z80_shiftflags(v, c);
}

inline void rrcs(uint8_t& v) {
    uint8_t c = uint8_t(v & 1);
    v = uint8_t(v >> 1 | c << 7);
    Z80_shiftflags(v, c);
}

inline void rls(uint8_t& v) {
    uint8_t c = uint8_t(v >> 7);
    v = uint8_t(v << 1 | (_F & Z80_FLAG_C));
    Z80_shiftflags(v, c);
}

inline void rrs(uint8_t& v) {
    uint8_t c = uint8_t(v & 1);
    v = uint8_t(v >> 1 | (_F & Z80_FLAG_C) << 7);
    Z80_shiftflags(v, c);
}

inline void slas(uint8_t& v) {
    uint8_t c = uint8_t(v >> 7);
    v = uint8_t(v << 1);
    Z80_shiftflags(v, c);
}

inline void sras(uint8_t& v) {
    uint8_t c = uint8_t(v & 1);
    v = uint8_t(v >> 1 | (v & 0x80));
    Z80_shiftflags(v, c);
}

// The undocumented shift in the gap: like SLA but feeding a 1 into bit 0.
inline void slls(uint8_t& v) {
    uint8_t c = uint8_t(v >> 7);
    v = uint8_t(v << 1 | 1);
    Z80_shiftflags(v, c);
}

inline void srls(uint8_t& v) {
    uint8_t c = uint8_t(v & 1);
    v = uint8_t(v >> 1);
    Z80_shiftflags(v, c);
}

// S and P/V keep their values.
inline void bits(uint8_t v, uint8_t mask) {
    _F = uint8_t((_F & (Z80_FLAG_S | Z80_FLAG_PV | Z80_FLAG_5 | Z80_FLAG_3)) | Z80_FLAG_H |
                 ((v & mask) ? 0 : Z80_FLAG_Z));
}

inline void ress(uint8_t& v, uint8_t mask) { v = uint8_t(v & ~mask); }
inline void sets(uint8_t& v, uint8_t mask) { v = uint8_t(v | mask); }

// Bits 7-6 of a code: shift, BIT, RES, SET; bits 5-3 which shift or bit.

inline constexpr void (*Z80_shifts[8])(uint8_t&) = {rlcs, rrcs, rls, rrs, slas, sras, slls, srls};

template <int code>
inline void cb_operation(uint8_t& v) {
    constexpr int y = (code >> 3) & 7;
    constexpr uint8_t mask = uint8_t(1 << y);
    if constexpr (code < 0x40) Z80_shifts[y](v);
    else if constexpr (code < 0x80) bits(v, mask);
    else if constexpr (code < 0xC0) ress(v, mask);
    else sets(v, mask);
}

Z80_handler_fn _iCB;
