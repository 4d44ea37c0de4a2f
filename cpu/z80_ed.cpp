// The ED page. H, L and HL are the index selector (DD ED 42 is SBC IX,BC);
// RRD, RLD and the block instructions use HL itself.
//
// A repeated block instruction runs to its end in one call. The first
// destination byte's guard decides whether it runs at all; later bytes in a
// read-only bank are dropped, as the bus drops them, and counting goes on.
#include "z80_internal.h"

namespace {

// The port is C with a zero high byte.
inline void inCs(uint8_t& r) {
    uint8_t v = uint8_t(Z80_inp(_C));
    r = v;
    _F = uint8_t((_F & (Z80_FLAG_5 | Z80_FLAG_3)) | Z80_szp(v));
}

inline void outCs(uint8_t v) { Z80_outp(_C, v); }

inline uint8_t sz16(uint16_t r) {
    return uint8_t(((r >> 8) & Z80_FLAG_S) | (r ? 0 : Z80_FLAG_Z));
}

inline void sbch(Z80_pair* p, uint16_t rr) {
    unsigned a = p->w, c = _F & Z80_FLAG_C, r = (a - rr - c) & 0xFFFF;
    uint8_t f = uint8_t((_F & (Z80_FLAG_5 | Z80_FLAG_3)) | sz16(uint16_t(r)) | Z80_FLAG_N);
    if ((rr & 0x0FFF) + c > (a & 0x0FFF)) f |= Z80_FLAG_H;
    if ((a ^ rr) & (a ^ r) & 0x8000) f |= Z80_FLAG_PV;
    if (rr + c > a) f |= Z80_FLAG_C;
    p->w = uint16_t(r);
    _F = f;
}

inline void adch(Z80_pair* p, uint16_t rr) {
    unsigned a = p->w, c = _F & Z80_FLAG_C, sum = a + rr + c, r = sum & 0xFFFF;
    uint8_t f = uint8_t((_F & (Z80_FLAG_5 | Z80_FLAG_3)) | sz16(uint16_t(r)));
    if ((a & 0x0FFF) + (rr & 0x0FFF) + c > 0x0FFF) f |= Z80_FLAG_H;
    if (~(a ^ rr) & (a ^ r) & 0x8000) f |= Z80_FLAG_PV;
    if (sum > 0xFFFF) f |= Z80_FLAG_C;
    p->w = uint16_t(r);
    _F = f;
}

inline void digitflags() {
    _F = uint8_t((_F & (Z80_FLAG_5 | Z80_FLAG_3)) | Z80_szp(_A));
}

inline void ld_a_with_iff2(uint8_t v) {
    _A = v;
    _F = uint8_t((_F & ~Z80_FLAG_PV) | (__IFF2 ? Z80_FLAG_PV : 0));
}

// P/V = 1 once BC has reached 0: the reverse of the manual's sense.
inline uint8_t bc_done() { return _BC ? 0 : Z80_FLAG_PV; }

inline void ld_byte(int dir) {
    Z80_wr8(_DE, Z80_rd8(_HL));
    _HL = uint16_t(_HL + dir);
    _DE = uint16_t(_DE + dir);
}

inline void ldx(int dir) {
    if (!Z80_writable(_DE)) return;
    ld_byte(dir);
    _BC = uint16_t(_BC - 1);
    _F = uint8_t((_F & ~(Z80_FLAG_H | Z80_FLAG_PV | Z80_FLAG_N)) | bc_done());
}

// Byte after byte, so DE = HL + 1 fills with the first; BC = 0 copies nothing.
inline void ldxr(int dir) {
    if (!Z80_writable(_DE)) return;
    Z80_repeats = _BC ? _BC - 1u : 0;
    for (unsigned k = _BC; k; k--) ld_byte(dir);
    _BC = 0;
    _F = uint8_t(_F & ~(Z80_FLAG_H | Z80_FLAG_PV | Z80_FLAG_N));
}

inline void cpx(int dir) {
    uint8_t carry = uint8_t(_F & Z80_FLAG_C);
    Z80_subflags(Z80_rd8(_HL), 0);
    _HL = uint16_t(_HL + dir);
    _BC = uint16_t(_BC - 1);
    _F = uint8_t((_F & ~(Z80_FLAG_C | Z80_FLAG_PV)) | carry | bc_done());
}

inline void cpxr(int dir) {
    uint32_t passes = 0;
    do cpx(dir), passes++;
    while (!(_F & (Z80_FLAG_PV | Z80_FLAG_Z)));
    Z80_repeats = passes - 1;
}

// B before its decrement.
inline uint32_t block_port() { return _BC; }

inline void count_b() {
    _B = uint8_t(_B - 1);
    _F = uint8_t((_F & ~Z80_FLAG_Z) | Z80_FLAG_N | (_B ? 0 : Z80_FLAG_Z));
}

inline void in_byte(int dir) {
    Z80_wr8(_HL, uint8_t(Z80_inp(block_port())));
    _HL = uint16_t(_HL + dir);
    count_b();
}

// A read-only destination means the port is not even read.
inline void inx(int dir) {
    if (!Z80_writable(_HL)) return;
    in_byte(dir);
}

// Guarded at the first byte only.
inline void inxr(int dir) {
    if (!Z80_writable(_HL)) return;
    Z80_repeats = (_B ? _B : 256u) - 1;
    do in_byte(dir);
    while (_B);
}

inline void outx(int dir) {
    Z80_outp(block_port(), Z80_rd8(_HL));
    _HL = uint16_t(_HL + dir);
    count_b();
}

inline void outxr(int dir) {
    Z80_repeats = (_B ? _B : 256u) - 1;
    do outx(dir);
    while (_B);
}

Z80_PORT_HANDLER(_x40) { inCs(_B); }
Z80_PORT_HANDLER(_x48) { inCs(_C); }
Z80_PORT_HANDLER(_x50) { inCs(_D); }
Z80_PORT_HANDLER(_x58) { inCs(_E); }
Z80_PORT_HANDLER(_x60) { inCs(sel->b.h); }
Z80_PORT_HANDLER(_x68) { inCs(sel->b.l); }
Z80_PORT_HANDLER(_x70) { inCs(tmpv); }
Z80_PORT_HANDLER(_x78) { inCs(_A); }

Z80_PORT_HANDLER(_x41) { outCs(_B); }
Z80_PORT_HANDLER(_x49) { outCs(_C); }
Z80_PORT_HANDLER(_x51) { outCs(_D); }
Z80_PORT_HANDLER(_x59) { outCs(_E); }
Z80_PORT_HANDLER(_x61) { outCs(sel->b.h); }
Z80_PORT_HANDLER(_x69) { outCs(sel->b.l); }
Z80_PORT_HANDLER(_x71) { outCs(0); }
Z80_PORT_HANDLER(_x79) { outCs(_A); }

Z80_HANDLER(_x42) { sbch(sel, _BC); }
Z80_HANDLER(_x52) { sbch(sel, _DE); }
Z80_HANDLER(_x62) { sbch(sel, sel->w); }
Z80_HANDLER(_x72) { sbch(sel, _SP); }
Z80_HANDLER(_x4A) { adch(sel, _BC); }
Z80_HANDLER(_x5A) { adch(sel, _DE); }
Z80_HANDLER(_x6A) { adch(sel, sel->w); }
Z80_HANDLER(_x7A) { adch(sel, _SP); }

Z80_HANDLER(_x43) { Z80_wr16(Z80_imm16(op), _BC); }
Z80_HANDLER(_x53) { Z80_wr16(Z80_imm16(op), _DE); }
Z80_HANDLER(_x63) { Z80_wr16(Z80_imm16(op), sel->w); }
Z80_HANDLER(_x73) { Z80_wr16(Z80_imm16(op), _SP); }

Z80_HANDLER(_x4B) { _BC = Z80_rd16(Z80_imm16(op)); }
Z80_HANDLER(_x5B) { _DE = Z80_rd16(Z80_imm16(op)); }
Z80_HANDLER(_x6B) { sel->w = Z80_rd16(Z80_imm16(op)); }
Z80_HANDLER(_x7B) { _SP = Z80_rd16(Z80_imm16(op)); }

Z80_HANDLER(_x44) {
    uint8_t old = _A, r = uint8_t(-old);
    uint8_t f = uint8_t((_F & (Z80_FLAG_5 | Z80_FLAG_3)) | Z80_sz(r) | Z80_FLAG_N);
    if (old & 0x0F) f |= Z80_FLAG_H;
    if (r == 0x80) f |= Z80_FLAG_PV;
    if (old) f |= Z80_FLAG_C;
    _A = r;
    _F = f;
}

// RETI is a plain return.
Z80_HANDLER(_x45) {
    _PC = Z80_pop();
    __IFF1 = __IFF2;
}
Z80_HANDLER(_x4D) { Z80_ret(); }

Z80_HANDLER(_x46) { __IM = 0; }
Z80_HANDLER(_x56) { __IM = 1; }
Z80_HANDLER(_x5E) { __IM = 2; }

// I and R; LD R,A sets all eight bits.
Z80_HANDLER(_x47) { _I = _A; }
Z80_R_HANDLER(_x4F) { _R = _A; }
Z80_HANDLER(_x57) { ld_a_with_iff2(_I); }
Z80_R_HANDLER(_x5F) { ld_a_with_iff2(_R); }

// RRD is a guarded write: a read-only byte leaves A and F as well.
Z80_HANDLER(_x67) {
    if (!Z80_writable(_HL)) return;
    uint8_t* m = Z80_host(_HL);
    uint8_t old = *m;
    *m = uint8_t(_A << 4 | old >> 4);
    _A = uint8_t((_A & 0xF0) | (old & 0x0F));
    digitflags();
}

// RLD is a read-modify-write: a read-only byte still changes A and F.
Z80_HANDLER(_x6F) {
    uint8_t* m = Z80_rmw(_HL);
    uint8_t old = *m;
    *m = uint8_t(old << 4 | (_A & 0x0F));
    _A = uint8_t((_A & 0xF0) | old >> 4);
    digitflags();
}

Z80_HANDLER(_xA0) { ldx(+1); }
Z80_HANDLER(_xA8) { ldx(-1); }
Z80_HANDLER(_xB0) { ldxr(+1); }
Z80_HANDLER(_xB8) { ldxr(-1); }
Z80_HANDLER(_xA1) { cpx(+1); }
Z80_HANDLER(_xA9) { cpx(-1); }
Z80_HANDLER(_xB1) { cpxr(+1); }
Z80_HANDLER(_xB9) { cpxr(-1); }
Z80_PORT_HANDLER(_xA2) { inx(+1); }
Z80_PORT_HANDLER(_xAA) { inx(-1); }
Z80_PORT_HANDLER(_xB2) { inxr(+1); }
Z80_PORT_HANDLER(_xBA) { inxr(-1); }
Z80_PORT_HANDLER(_xA3) { outx(+1); }
Z80_PORT_HANDLER(_xAB) { outx(-1); }
Z80_PORT_HANDLER(_xB3) { outxr(+1); }
Z80_PORT_HANDLER(_xBB) { outxr(-1); }

}  // namespace

// clang-format off
Z80_handler Z80_xredirect[256] = {
    //       x0       x1       x2       x3       x4       x5       x6       x7       x8       x9       xA       xB       xC       xD       xE       xF
    /* 0x */ _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,
    /* 1x */ _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,
    /* 2x */ _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,
    /* 3x */ _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,
    /* 4x */ _x40,    _x41,    _x42,    _x43,    _x44,    _x45,    _x46,    _x47,    _x48,    _x49,    _x4A,    _x4B,    _x44,    _x4D,    _x46,    _x4F,
    /* 5x */ _x50,    _x51,    _x52,    _x53,    _x44,    _C9,     _x56,    _x57,    _x58,    _x59,    _x5A,    _x5B,    _x44,    _C9,     _x5E,    _x5F,
    /* 6x */ _x60,    _x61,    _x62,    _x63,    _x44,    _C9,     _x56,    _x67,    _x68,    _x69,    _x6A,    _x6B,    _x44,    _C9,     _x46,    _x6F,
    /* 7x */ _x70,    _x71,    _x72,    _x73,    _x44,    _C9,     _x56,    _00,     _x78,    _x79,    _x7A,    _x7B,    _x44,    _C9,     _x5E,    _00,
    /* 8x */ _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,
    /* 9x */ _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,
    /* Ax */ _xA0,    _xA1,    _xA2,    _xA3,    _00,     _00,     _00,     _00,     _xA8,    _xA9,    _xAA,    _xAB,    _00,     _00,     _00,     _00,
    /* Bx */ _xB0,    _xB1,    _xB2,    _xB3,    _00,     _00,     _00,     _00,     _xB8,    _xB9,    _xBA,    _xBB,    _00,     _00,     _00,     _00,
    /* Cx */ _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,
    /* Dx */ _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,
    /* Ex */ _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,
    /* Fx */ _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,     _00,};
// clang-format on

// A block instruction's entry is its last pass; each pass before costs 21.
// clang-format off
constexpr Z80_cost_page Z80_ed_costs = {
    //       x0  x1  x2  x3  x4  x5  x6  x7  x8  x9  xA  xB  xC  xD  xE  xF
    /* 0x */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* 1x */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* 2x */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* 3x */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* 4x */ 12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  8, 14,  8,  9,
    /* 5x */ 12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  8, 14,  8,  9,
    /* 6x */ 12, 12, 15, 20,  8, 14,  8, 18, 12, 12, 15, 20,  8, 14,  8, 18,
    /* 7x */ 12, 12, 15, 20,  8, 14,  8,  8, 12, 12, 15, 20,  8, 14,  8,  8,
    /* 8x */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* 9x */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* Ax */ 16, 16, 16, 16,  8,  8,  8,  8, 16, 16, 16, 16,  8,  8,  8,  8,
    /* Bx */ 16, 16, 16, 16,  8,  8,  8,  8, 16, 16, 16, 16,  8,  8,  8,  8,
    /* Cx */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* Dx */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* Ex */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* Fx */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
};
// clang-format on

constexpr Z80_cost_page make_ed_repeat() {
    Z80_cost_page p{};
    for (unsigned code : {0xB0, 0xB1, 0xB2, 0xB3, 0xB8, 0xB9, 0xBA, 0xBB}) p[code] = 21;
    return p;
}
constexpr Z80_cost_page Z80_ed_repeat = make_ed_repeat();
