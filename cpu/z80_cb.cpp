// The CB page: rotates, shifts and bit operations on B, C, D, E, H, L,
// (HL) and A.
//
// Each handler is a one-line entry that names its operand (B, C, D, E, H,
// L, (HL), A by the low three bits) and goes on to the shared body in
// z80_cb.h. H and L come through the index selector, which is always HL
// on this page; (HL) is the byte at HL itself.
//
// Write protection: rotates and shifts of (HL) are read-modify-writes that
// fall back on tmpv, so a read-only byte still yields its flags; BIT only
// reads; RES and SET are plain guarded writes.
#include "z80_cb.h"

namespace {

// RES on (HL): a guarded write of the cleared byte.
inline void res_hl(uint8_t mask) {
    uint8_t v = Z80_rd8(_HL);
    ress(v, mask);
    Z80_wr8(_HL, v);
}

// SET on (HL): a guarded write of the byte with the bit set.
inline void set_hl(uint8_t mask) { Z80_wr8(_HL, uint8_t(Z80_rd8(_HL) | mask)); }

}  // namespace

// clang-format off
// RLC
Z80_HANDLER(_a00) { rlcs(_B); }
Z80_HANDLER(_a01) { rlcs(_C); }
Z80_HANDLER(_a02) { rlcs(_D); }
Z80_HANDLER(_a03) { rlcs(_E); }
Z80_HANDLER(_a04) { rlcs(sel->b.h); }
Z80_HANDLER(_a05) { rlcs(sel->b.l); }
Z80_HANDLER(_a06) { rlcs(*Z80_rmw(_HL)); }
Z80_HANDLER(_a07) { rlcs(_A); }

// RRC
Z80_HANDLER(_a08) { rrcs(_B); }
Z80_HANDLER(_a09) { rrcs(_C); }
Z80_HANDLER(_a0A) { rrcs(_D); }
Z80_HANDLER(_a0B) { rrcs(_E); }
Z80_HANDLER(_a0C) { rrcs(sel->b.h); }
Z80_HANDLER(_a0D) { rrcs(sel->b.l); }
Z80_HANDLER(_a0E) { rrcs(*Z80_rmw(_HL)); }
Z80_HANDLER(_a0F) { rrcs(_A); }

// RL
Z80_HANDLER(_a10) { rls(_B); }
Z80_HANDLER(_a11) { rls(_C); }
Z80_HANDLER(_a12) { rls(_D); }
Z80_HANDLER(_a13) { rls(_E); }
Z80_HANDLER(_a14) { rls(sel->b.h); }
Z80_HANDLER(_a15) { rls(sel->b.l); }
Z80_HANDLER(_a16) { rls(*Z80_rmw(_HL)); }
Z80_HANDLER(_a17) { rls(_A); }

// RR
Z80_HANDLER(_a18) { rrs(_B); }
Z80_HANDLER(_a19) { rrs(_C); }
Z80_HANDLER(_a1A) { rrs(_D); }
Z80_HANDLER(_a1B) { rrs(_E); }
Z80_HANDLER(_a1C) { rrs(sel->b.h); }
Z80_HANDLER(_a1D) { rrs(sel->b.l); }
Z80_HANDLER(_a1E) { rrs(*Z80_rmw(_HL)); }
Z80_HANDLER(_a1F) { rrs(_A); }

// SLA
Z80_HANDLER(_a20) { slas(_B); }
Z80_HANDLER(_a21) { slas(_C); }
Z80_HANDLER(_a22) { slas(_D); }
Z80_HANDLER(_a23) { slas(_E); }
Z80_HANDLER(_a24) { slas(sel->b.h); }
Z80_HANDLER(_a25) { slas(sel->b.l); }
Z80_HANDLER(_a26) { slas(*Z80_rmw(_HL)); }
Z80_HANDLER(_a27) { slas(_A); }

// SRA
Z80_HANDLER(_a28) { sras(_B); }
Z80_HANDLER(_a29) { sras(_C); }
Z80_HANDLER(_a2A) { sras(_D); }
Z80_HANDLER(_a2B) { sras(_E); }
Z80_HANDLER(_a2C) { sras(sel->b.h); }
Z80_HANDLER(_a2D) { sras(sel->b.l); }
Z80_HANDLER(_a2E) { sras(*Z80_rmw(_HL)); }
Z80_HANDLER(_a2F) { sras(_A); }

// SLL
Z80_HANDLER(_a30) { slls(_B); }
Z80_HANDLER(_a31) { slls(_C); }
Z80_HANDLER(_a32) { slls(_D); }
Z80_HANDLER(_a33) { slls(_E); }
Z80_HANDLER(_a34) { slls(sel->b.h); }
Z80_HANDLER(_a35) { slls(sel->b.l); }
Z80_HANDLER(_a36) { slls(*Z80_rmw(_HL)); }
Z80_HANDLER(_a37) { slls(_A); }

// SRL
Z80_HANDLER(_a38) { srls(_B); }
Z80_HANDLER(_a39) { srls(_C); }
Z80_HANDLER(_a3A) { srls(_D); }
Z80_HANDLER(_a3B) { srls(_E); }
Z80_HANDLER(_a3C) { srls(sel->b.h); }
Z80_HANDLER(_a3D) { srls(sel->b.l); }
Z80_HANDLER(_a3E) { srls(*Z80_rmw(_HL)); }
Z80_HANDLER(_a3F) { srls(_A); }

// BIT 0
Z80_HANDLER(_a40) { bits(_B, 0x01); }
Z80_HANDLER(_a41) { bits(_C, 0x01); }
Z80_HANDLER(_a42) { bits(_D, 0x01); }
Z80_HANDLER(_a43) { bits(_E, 0x01); }
Z80_HANDLER(_a44) { bits(sel->b.h, 0x01); }
Z80_HANDLER(_a45) { bits(sel->b.l, 0x01); }
Z80_HANDLER(_a46) { bits(Z80_rd8(_HL), 0x01); }
Z80_HANDLER(_a47) { bits(_A, 0x01); }

// BIT 1
Z80_HANDLER(_a48) { bits(_B, 0x02); }
Z80_HANDLER(_a49) { bits(_C, 0x02); }
Z80_HANDLER(_a4A) { bits(_D, 0x02); }
Z80_HANDLER(_a4B) { bits(_E, 0x02); }
Z80_HANDLER(_a4C) { bits(sel->b.h, 0x02); }
Z80_HANDLER(_a4D) { bits(sel->b.l, 0x02); }
Z80_HANDLER(_a4E) { bits(Z80_rd8(_HL), 0x02); }
Z80_HANDLER(_a4F) { bits(_A, 0x02); }

// BIT 2
Z80_HANDLER(_a50) { bits(_B, 0x04); }
Z80_HANDLER(_a51) { bits(_C, 0x04); }
Z80_HANDLER(_a52) { bits(_D, 0x04); }
Z80_HANDLER(_a53) { bits(_E, 0x04); }
Z80_HANDLER(_a54) { bits(sel->b.h, 0x04); }
Z80_HANDLER(_a55) { bits(sel->b.l, 0x04); }
Z80_HANDLER(_a56) { bits(Z80_rd8(_HL), 0x04); }
Z80_HANDLER(_a57) { bits(_A, 0x04); }

// BIT 3
Z80_HANDLER(_a58) { bits(_B, 0x08); }
Z80_HANDLER(_a59) { bits(_C, 0x08); }
Z80_HANDLER(_a5A) { bits(_D, 0x08); }
Z80_HANDLER(_a5B) { bits(_E, 0x08); }
Z80_HANDLER(_a5C) { bits(sel->b.h, 0x08); }
Z80_HANDLER(_a5D) { bits(sel->b.l, 0x08); }
Z80_HANDLER(_a5E) { bits(Z80_rd8(_HL), 0x08); }
Z80_HANDLER(_a5F) { bits(_A, 0x08); }

// BIT 4
Z80_HANDLER(_a60) { bits(_B, 0x10); }
Z80_HANDLER(_a61) { bits(_C, 0x10); }
Z80_HANDLER(_a62) { bits(_D, 0x10); }
Z80_HANDLER(_a63) { bits(_E, 0x10); }
Z80_HANDLER(_a64) { bits(sel->b.h, 0x10); }
Z80_HANDLER(_a65) { bits(sel->b.l, 0x10); }
Z80_HANDLER(_a66) { bits(Z80_rd8(_HL), 0x10); }
Z80_HANDLER(_a67) { bits(_A, 0x10); }

// BIT 5
Z80_HANDLER(_a68) { bits(_B, 0x20); }
Z80_HANDLER(_a69) { bits(_C, 0x20); }
Z80_HANDLER(_a6A) { bits(_D, 0x20); }
Z80_HANDLER(_a6B) { bits(_E, 0x20); }
Z80_HANDLER(_a6C) { bits(sel->b.h, 0x20); }
Z80_HANDLER(_a6D) { bits(sel->b.l, 0x20); }
Z80_HANDLER(_a6E) { bits(Z80_rd8(_HL), 0x20); }
Z80_HANDLER(_a6F) { bits(_A, 0x20); }

// BIT 6
Z80_HANDLER(_a70) { bits(_B, 0x40); }
Z80_HANDLER(_a71) { bits(_C, 0x40); }
Z80_HANDLER(_a72) { bits(_D, 0x40); }
Z80_HANDLER(_a73) { bits(_E, 0x40); }
Z80_HANDLER(_a74) { bits(sel->b.h, 0x40); }
Z80_HANDLER(_a75) { bits(sel->b.l, 0x40); }
Z80_HANDLER(_a76) { bits(Z80_rd8(_HL), 0x40); }
Z80_HANDLER(_a77) { bits(_A, 0x40); }

// BIT 7
Z80_HANDLER(_a78) { bits(_B, 0x80); }
Z80_HANDLER(_a79) { bits(_C, 0x80); }
Z80_HANDLER(_a7A) { bits(_D, 0x80); }
Z80_HANDLER(_a7B) { bits(_E, 0x80); }
Z80_HANDLER(_a7C) { bits(sel->b.h, 0x80); }
Z80_HANDLER(_a7D) { bits(sel->b.l, 0x80); }
Z80_HANDLER(_a7E) { bits(Z80_rd8(_HL), 0x80); }
Z80_HANDLER(_a7F) { bits(_A, 0x80); }

// RES 0
Z80_HANDLER(_a80) { ress(_B, 0x01); }
Z80_HANDLER(_a81) { ress(_C, 0x01); }
Z80_HANDLER(_a82) { ress(_D, 0x01); }
Z80_HANDLER(_a83) { ress(_E, 0x01); }
Z80_HANDLER(_a84) { ress(sel->b.h, 0x01); }
Z80_HANDLER(_a85) { ress(sel->b.l, 0x01); }
Z80_HANDLER(_a86) { res_hl(0x01); }
Z80_HANDLER(_a87) { ress(_A, 0x01); }

// RES 1
Z80_HANDLER(_a88) { ress(_B, 0x02); }
Z80_HANDLER(_a89) { ress(_C, 0x02); }
Z80_HANDLER(_a8A) { ress(_D, 0x02); }
Z80_HANDLER(_a8B) { ress(_E, 0x02); }
Z80_HANDLER(_a8C) { ress(sel->b.h, 0x02); }
Z80_HANDLER(_a8D) { ress(sel->b.l, 0x02); }
Z80_HANDLER(_a8E) { res_hl(0x02); }
Z80_HANDLER(_a8F) { ress(_A, 0x02); }

// RES 2
Z80_HANDLER(_a90) { ress(_B, 0x04); }
Z80_HANDLER(_a91) { ress(_C, 0x04); }
Z80_HANDLER(_a92) { ress(_D, 0x04); }
Z80_HANDLER(_a93) { ress(_E, 0x04); }
Z80_HANDLER(_a94) { ress(sel->b.h, 0x04); }
Z80_HANDLER(_a95) { ress(sel->b.l, 0x04); }
Z80_HANDLER(_a96) { res_hl(0x04); }
Z80_HANDLER(_a97) { ress(_A, 0x04); }

// RES 3
Z80_HANDLER(_a98) { ress(_B, 0x08); }
Z80_HANDLER(_a99) { ress(_C, 0x08); }
Z80_HANDLER(_a9A) { ress(_D, 0x08); }
Z80_HANDLER(_a9B) { ress(_E, 0x08); }
Z80_HANDLER(_a9C) { ress(sel->b.h, 0x08); }
Z80_HANDLER(_a9D) { ress(sel->b.l, 0x08); }
Z80_HANDLER(_a9E) { res_hl(0x08); }
Z80_HANDLER(_a9F) { ress(_A, 0x08); }

// RES 4
Z80_HANDLER(_aA0) { ress(_B, 0x10); }
Z80_HANDLER(_aA1) { ress(_C, 0x10); }
Z80_HANDLER(_aA2) { ress(_D, 0x10); }
Z80_HANDLER(_aA3) { ress(_E, 0x10); }
Z80_HANDLER(_aA4) { ress(sel->b.h, 0x10); }
Z80_HANDLER(_aA5) { ress(sel->b.l, 0x10); }
Z80_HANDLER(_aA6) { res_hl(0x10); }
Z80_HANDLER(_aA7) { ress(_A, 0x10); }

// RES 5
Z80_HANDLER(_aA8) { ress(_B, 0x20); }
Z80_HANDLER(_aA9) { ress(_C, 0x20); }
Z80_HANDLER(_aAA) { ress(_D, 0x20); }
Z80_HANDLER(_aAB) { ress(_E, 0x20); }
Z80_HANDLER(_aAC) { ress(sel->b.h, 0x20); }
Z80_HANDLER(_aAD) { ress(sel->b.l, 0x20); }
Z80_HANDLER(_aAE) { res_hl(0x20); }
Z80_HANDLER(_aAF) { ress(_A, 0x20); }

// RES 6
Z80_HANDLER(_aB0) { ress(_B, 0x40); }
Z80_HANDLER(_aB1) { ress(_C, 0x40); }
Z80_HANDLER(_aB2) { ress(_D, 0x40); }
Z80_HANDLER(_aB3) { ress(_E, 0x40); }
Z80_HANDLER(_aB4) { ress(sel->b.h, 0x40); }
Z80_HANDLER(_aB5) { ress(sel->b.l, 0x40); }
Z80_HANDLER(_aB6) { res_hl(0x40); }
Z80_HANDLER(_aB7) { ress(_A, 0x40); }

// RES 7
Z80_HANDLER(_aB8) { ress(_B, 0x80); }
Z80_HANDLER(_aB9) { ress(_C, 0x80); }
Z80_HANDLER(_aBA) { ress(_D, 0x80); }
Z80_HANDLER(_aBB) { ress(_E, 0x80); }
Z80_HANDLER(_aBC) { ress(sel->b.h, 0x80); }
Z80_HANDLER(_aBD) { ress(sel->b.l, 0x80); }
Z80_HANDLER(_aBE) { res_hl(0x80); }
Z80_HANDLER(_aBF) { ress(_A, 0x80); }

// SET 0
Z80_HANDLER(_aC0) { _B = uint8_t(_B | 0x01); }
Z80_HANDLER(_aC1) { _C = uint8_t(_C | 0x01); }
Z80_HANDLER(_aC2) { _D = uint8_t(_D | 0x01); }
Z80_HANDLER(_aC3) { _E = uint8_t(_E | 0x01); }
Z80_HANDLER(_aC4) { sel->b.h = uint8_t(sel->b.h | 0x01); }
Z80_HANDLER(_aC5) { sel->b.l = uint8_t(sel->b.l | 0x01); }
Z80_HANDLER(_aC6) { set_hl(0x01); }
Z80_HANDLER(_aC7) { _A = uint8_t(_A | 0x01); }

// SET 1
Z80_HANDLER(_aC8) { _B = uint8_t(_B | 0x02); }
Z80_HANDLER(_aC9) { _C = uint8_t(_C | 0x02); }
Z80_HANDLER(_aCA) { _D = uint8_t(_D | 0x02); }
Z80_HANDLER(_aCB) { _E = uint8_t(_E | 0x02); }
Z80_HANDLER(_aCC) { sel->b.h = uint8_t(sel->b.h | 0x02); }
Z80_HANDLER(_aCD) { sel->b.l = uint8_t(sel->b.l | 0x02); }
Z80_HANDLER(_aCE) { set_hl(0x02); }
Z80_HANDLER(_aCF) { _A = uint8_t(_A | 0x02); }

// SET 2
Z80_HANDLER(_aD0) { _B = uint8_t(_B | 0x04); }
Z80_HANDLER(_aD1) { _C = uint8_t(_C | 0x04); }
Z80_HANDLER(_aD2) { _D = uint8_t(_D | 0x04); }
Z80_HANDLER(_aD3) { _E = uint8_t(_E | 0x04); }
Z80_HANDLER(_aD4) { sel->b.h = uint8_t(sel->b.h | 0x04); }
Z80_HANDLER(_aD5) { sel->b.l = uint8_t(sel->b.l | 0x04); }
Z80_HANDLER(_aD6) { set_hl(0x04); }
Z80_HANDLER(_aD7) { _A = uint8_t(_A | 0x04); }

// SET 3
Z80_HANDLER(_aD8) { _B = uint8_t(_B | 0x08); }
Z80_HANDLER(_aD9) { _C = uint8_t(_C | 0x08); }
Z80_HANDLER(_aDA) { _D = uint8_t(_D | 0x08); }
Z80_HANDLER(_aDB) { _E = uint8_t(_E | 0x08); }
Z80_HANDLER(_aDC) { sel->b.h = uint8_t(sel->b.h | 0x08); }
Z80_HANDLER(_aDD) { sel->b.l = uint8_t(sel->b.l | 0x08); }
Z80_HANDLER(_aDE) { set_hl(0x08); }
Z80_HANDLER(_aDF) { _A = uint8_t(_A | 0x08); }

// SET 4
Z80_HANDLER(_aE0) { _B = uint8_t(_B | 0x10); }
Z80_HANDLER(_aE1) { _C = uint8_t(_C | 0x10); }
Z80_HANDLER(_aE2) { _D = uint8_t(_D | 0x10); }
Z80_HANDLER(_aE3) { _E = uint8_t(_E | 0x10); }
Z80_HANDLER(_aE4) { sel->b.h = uint8_t(sel->b.h | 0x10); }
Z80_HANDLER(_aE5) { sel->b.l = uint8_t(sel->b.l | 0x10); }
Z80_HANDLER(_aE6) { set_hl(0x10); }
Z80_HANDLER(_aE7) { _A = uint8_t(_A | 0x10); }

// SET 5
Z80_HANDLER(_aE8) { _B = uint8_t(_B | 0x20); }
Z80_HANDLER(_aE9) { _C = uint8_t(_C | 0x20); }
Z80_HANDLER(_aEA) { _D = uint8_t(_D | 0x20); }
Z80_HANDLER(_aEB) { _E = uint8_t(_E | 0x20); }
Z80_HANDLER(_aEC) { sel->b.h = uint8_t(sel->b.h | 0x20); }
Z80_HANDLER(_aED) { sel->b.l = uint8_t(sel->b.l | 0x20); }
Z80_HANDLER(_aEE) { set_hl(0x20); }
Z80_HANDLER(_aEF) { _A = uint8_t(_A | 0x20); }

// SET 6
Z80_HANDLER(_aF0) { _B = uint8_t(_B | 0x40); }
Z80_HANDLER(_aF1) { _C = uint8_t(_C | 0x40); }
Z80_HANDLER(_aF2) { _D = uint8_t(_D | 0x40); }
Z80_HANDLER(_aF3) { _E = uint8_t(_E | 0x40); }
Z80_HANDLER(_aF4) { sel->b.h = uint8_t(sel->b.h | 0x40); }
Z80_HANDLER(_aF5) { sel->b.l = uint8_t(sel->b.l | 0x40); }
Z80_HANDLER(_aF6) { set_hl(0x40); }
Z80_HANDLER(_aF7) { _A = uint8_t(_A | 0x40); }

// SET 7
Z80_HANDLER(_aF8) { _B = uint8_t(_B | 0x80); }
Z80_HANDLER(_aF9) { _C = uint8_t(_C | 0x80); }
Z80_HANDLER(_aFA) { _D = uint8_t(_D | 0x80); }
Z80_HANDLER(_aFB) { _E = uint8_t(_E | 0x80); }
Z80_HANDLER(_aFC) { sel->b.h = uint8_t(sel->b.h | 0x80); }
Z80_HANDLER(_aFD) { sel->b.l = uint8_t(sel->b.l | 0x80); }
Z80_HANDLER(_aFE) { set_hl(0x80); }
Z80_HANDLER(_aFF) { _A = uint8_t(_A | 0x80); }
// clang-format on

// Row: the byte after CB divided by 16; column: its low hex digit.
// clang-format off
Z80_handler Z80_aredirect[256] = {
    //       x0    x1    x2    x3    x4    x5    x6    x7    x8    x9    xA    xB    xC    xD    xE    xF
    /* 0x */ _a00, _a01, _a02, _a03, _a04, _a05, _a06, _a07, _a08, _a09, _a0A, _a0B, _a0C, _a0D, _a0E, _a0F,
    /* 1x */ _a10, _a11, _a12, _a13, _a14, _a15, _a16, _a17, _a18, _a19, _a1A, _a1B, _a1C, _a1D, _a1E, _a1F,
    /* 2x */ _a20, _a21, _a22, _a23, _a24, _a25, _a26, _a27, _a28, _a29, _a2A, _a2B, _a2C, _a2D, _a2E, _a2F,
    /* 3x */ _a30, _a31, _a32, _a33, _a34, _a35, _a36, _a37, _a38, _a39, _a3A, _a3B, _a3C, _a3D, _a3E, _a3F,
    /* 4x */ _a40, _a41, _a42, _a43, _a44, _a45, _a46, _a47, _a48, _a49, _a4A, _a4B, _a4C, _a4D, _a4E, _a4F,
    /* 5x */ _a50, _a51, _a52, _a53, _a54, _a55, _a56, _a57, _a58, _a59, _a5A, _a5B, _a5C, _a5D, _a5E, _a5F,
    /* 6x */ _a60, _a61, _a62, _a63, _a64, _a65, _a66, _a67, _a68, _a69, _a6A, _a6B, _a6C, _a6D, _a6E, _a6F,
    /* 7x */ _a70, _a71, _a72, _a73, _a74, _a75, _a76, _a77, _a78, _a79, _a7A, _a7B, _a7C, _a7D, _a7E, _a7F,
    /* 8x */ _a80, _a81, _a82, _a83, _a84, _a85, _a86, _a87, _a88, _a89, _a8A, _a8B, _a8C, _a8D, _a8E, _a8F,
    /* 9x */ _a90, _a91, _a92, _a93, _a94, _a95, _a96, _a97, _a98, _a99, _a9A, _a9B, _a9C, _a9D, _a9E, _a9F,
    /* Ax */ _aA0, _aA1, _aA2, _aA3, _aA4, _aA5, _aA6, _aA7, _aA8, _aA9, _aAA, _aAB, _aAC, _aAD, _aAE, _aAF,
    /* Bx */ _aB0, _aB1, _aB2, _aB3, _aB4, _aB5, _aB6, _aB7, _aB8, _aB9, _aBA, _aBB, _aBC, _aBD, _aBE, _aBF,
    /* Cx */ _aC0, _aC1, _aC2, _aC3, _aC4, _aC5, _aC6, _aC7, _aC8, _aC9, _aCA, _aCB, _aCC, _aCD, _aCE, _aCF,
    /* Dx */ _aD0, _aD1, _aD2, _aD3, _aD4, _aD5, _aD6, _aD7, _aD8, _aD9, _aDA, _aDB, _aDC, _aDD, _aDE, _aDF,
    /* Ex */ _aE0, _aE1, _aE2, _aE3, _aE4, _aE5, _aE6, _aE7, _aE8, _aE9, _aEA, _aEB, _aEC, _aED, _aEE, _aEF,
    /* Fx */ _aF0, _aF1, _aF2, _aF3, _aF4, _aF5, _aF6, _aF7, _aF8, _aF9, _aFA, _aFB, _aFC, _aFD, _aFE, _aFF,
};
// clang-format on
