// The CB page: rotates, shifts and bit operations on B, C, D, E, H, L,
// (HL) and A.
//
// Each handler is a one-line entry that names its operand and goes on to
// the shared body in z80_cb.h. H and L come through the index selector,
// which is always HL on this page; (HL) is the byte at HL itself.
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

}  // namespace

// The register form and the (HL) form of each kind of operation; arg is the
// body of a rotate or shift, or the bit mask of BIT, RES and SET.
#define SHIFT_R(r, body) body(r)
#define SHIFT_M(body) body(*Z80_rmw(_HL))
#define BIT_R(r, mask) bits(r, mask)
#define BIT_M(mask) bits(Z80_rd8(_HL), mask)
#define RES_R(r, mask) ress(r, mask)
#define RES_M(mask) res_hl(mask)
#define SET_R(r, mask) r = uint8_t(r | (mask))
#define SET_M(mask) Z80_wr8(_HL, uint8_t(Z80_rd8(_HL) | (mask)))

// Eight handlers, one per operand in the order of the opcode's low three
// bits: B, C, D, E, H, L, (HL), A.
#define CB_EIGHT(row, c0, c1, c2, c3, c4, c5, c6, c7, KIND, arg)                 \
    void _a##row##c0(const uint8_t*, Z80_pair*) { KIND##_R(_B, arg); }           \
    void _a##row##c1(const uint8_t*, Z80_pair*) { KIND##_R(_C, arg); }           \
    void _a##row##c2(const uint8_t*, Z80_pair*) { KIND##_R(_D, arg); }           \
    void _a##row##c3(const uint8_t*, Z80_pair*) { KIND##_R(_E, arg); }           \
    void _a##row##c4(const uint8_t*, Z80_pair* sel) { KIND##_R(sel->b.h, arg); } \
    void _a##row##c5(const uint8_t*, Z80_pair* sel) { KIND##_R(sel->b.l, arg); } \
    void _a##row##c6(const uint8_t*, Z80_pair*) { KIND##_M(arg); }               \
    void _a##row##c7(const uint8_t*, Z80_pair*) { KIND##_R(_A, arg); }

// The left half (x0 to x7) and the right half (x8 to xF) of a row.
#define CB_LEFT(row, KIND, arg) CB_EIGHT(row, 0, 1, 2, 3, 4, 5, 6, 7, KIND, arg)
#define CB_RIGHT(row, KIND, arg) CB_EIGHT(row, 8, 9, A, B, C, D, E, F, KIND, arg)

CB_LEFT(0, SHIFT, rlcs)  // RLC
CB_RIGHT(0, SHIFT, rrcs) // RRC
CB_LEFT(1, SHIFT, rls)   // RL
CB_RIGHT(1, SHIFT, rrs)  // RR
CB_LEFT(2, SHIFT, slas)  // SLA
CB_RIGHT(2, SHIFT, sras) // SRA
CB_LEFT(3, SHIFT, slls)  // SLL
CB_RIGHT(3, SHIFT, srls) // SRL

CB_LEFT(4, BIT, 0x01)
CB_RIGHT(4, BIT, 0x02)
CB_LEFT(5, BIT, 0x04)
CB_RIGHT(5, BIT, 0x08)
CB_LEFT(6, BIT, 0x10)
CB_RIGHT(6, BIT, 0x20)
CB_LEFT(7, BIT, 0x40)
CB_RIGHT(7, BIT, 0x80)

CB_LEFT(8, RES, 0x01)
CB_RIGHT(8, RES, 0x02)
CB_LEFT(9, RES, 0x04)
CB_RIGHT(9, RES, 0x08)
CB_LEFT(A, RES, 0x10)
CB_RIGHT(A, RES, 0x20)
CB_LEFT(B, RES, 0x40)
CB_RIGHT(B, RES, 0x80)

CB_LEFT(C, SET, 0x01)
CB_RIGHT(C, SET, 0x02)
CB_LEFT(D, SET, 0x04)
CB_RIGHT(D, SET, 0x08)
CB_LEFT(E, SET, 0x10)
CB_RIGHT(E, SET, 0x20)
CB_LEFT(F, SET, 0x40)
CB_RIGHT(F, SET, 0x80)

#undef CB_LEFT
#undef CB_RIGHT
#undef CB_EIGHT
#undef SHIFT_R
#undef SHIFT_M
#undef BIT_R
#undef BIT_M
#undef RES_R
#undef RES_M
#undef SET_R
#undef SET_M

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
