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
void _a00(const uint8_t*, Z80_pair*) { rlcs(_B); }
void _a01(const uint8_t*, Z80_pair*) { rlcs(_C); }
void _a02(const uint8_t*, Z80_pair*) { rlcs(_D); }
void _a03(const uint8_t*, Z80_pair*) { rlcs(_E); }
void _a04(const uint8_t*, Z80_pair* sel) { rlcs(sel->b.h); }
void _a05(const uint8_t*, Z80_pair* sel) { rlcs(sel->b.l); }
void _a06(const uint8_t*, Z80_pair*) { rlcs(*Z80_rmw(_HL)); }
void _a07(const uint8_t*, Z80_pair*) { rlcs(_A); }

// RRC
void _a08(const uint8_t*, Z80_pair*) { rrcs(_B); }
void _a09(const uint8_t*, Z80_pair*) { rrcs(_C); }
void _a0A(const uint8_t*, Z80_pair*) { rrcs(_D); }
void _a0B(const uint8_t*, Z80_pair*) { rrcs(_E); }
void _a0C(const uint8_t*, Z80_pair* sel) { rrcs(sel->b.h); }
void _a0D(const uint8_t*, Z80_pair* sel) { rrcs(sel->b.l); }
void _a0E(const uint8_t*, Z80_pair*) { rrcs(*Z80_rmw(_HL)); }
void _a0F(const uint8_t*, Z80_pair*) { rrcs(_A); }

// RL
void _a10(const uint8_t*, Z80_pair*) { rls(_B); }
void _a11(const uint8_t*, Z80_pair*) { rls(_C); }
void _a12(const uint8_t*, Z80_pair*) { rls(_D); }
void _a13(const uint8_t*, Z80_pair*) { rls(_E); }
void _a14(const uint8_t*, Z80_pair* sel) { rls(sel->b.h); }
void _a15(const uint8_t*, Z80_pair* sel) { rls(sel->b.l); }
void _a16(const uint8_t*, Z80_pair*) { rls(*Z80_rmw(_HL)); }
void _a17(const uint8_t*, Z80_pair*) { rls(_A); }

// RR
void _a18(const uint8_t*, Z80_pair*) { rrs(_B); }
void _a19(const uint8_t*, Z80_pair*) { rrs(_C); }
void _a1A(const uint8_t*, Z80_pair*) { rrs(_D); }
void _a1B(const uint8_t*, Z80_pair*) { rrs(_E); }
void _a1C(const uint8_t*, Z80_pair* sel) { rrs(sel->b.h); }
void _a1D(const uint8_t*, Z80_pair* sel) { rrs(sel->b.l); }
void _a1E(const uint8_t*, Z80_pair*) { rrs(*Z80_rmw(_HL)); }
void _a1F(const uint8_t*, Z80_pair*) { rrs(_A); }

// SLA
void _a20(const uint8_t*, Z80_pair*) { slas(_B); }
void _a21(const uint8_t*, Z80_pair*) { slas(_C); }
void _a22(const uint8_t*, Z80_pair*) { slas(_D); }
void _a23(const uint8_t*, Z80_pair*) { slas(_E); }
void _a24(const uint8_t*, Z80_pair* sel) { slas(sel->b.h); }
void _a25(const uint8_t*, Z80_pair* sel) { slas(sel->b.l); }
void _a26(const uint8_t*, Z80_pair*) { slas(*Z80_rmw(_HL)); }
void _a27(const uint8_t*, Z80_pair*) { slas(_A); }

// SRA
void _a28(const uint8_t*, Z80_pair*) { sras(_B); }
void _a29(const uint8_t*, Z80_pair*) { sras(_C); }
void _a2A(const uint8_t*, Z80_pair*) { sras(_D); }
void _a2B(const uint8_t*, Z80_pair*) { sras(_E); }
void _a2C(const uint8_t*, Z80_pair* sel) { sras(sel->b.h); }
void _a2D(const uint8_t*, Z80_pair* sel) { sras(sel->b.l); }
void _a2E(const uint8_t*, Z80_pair*) { sras(*Z80_rmw(_HL)); }
void _a2F(const uint8_t*, Z80_pair*) { sras(_A); }

// SLL
void _a30(const uint8_t*, Z80_pair*) { slls(_B); }
void _a31(const uint8_t*, Z80_pair*) { slls(_C); }
void _a32(const uint8_t*, Z80_pair*) { slls(_D); }
void _a33(const uint8_t*, Z80_pair*) { slls(_E); }
void _a34(const uint8_t*, Z80_pair* sel) { slls(sel->b.h); }
void _a35(const uint8_t*, Z80_pair* sel) { slls(sel->b.l); }
void _a36(const uint8_t*, Z80_pair*) { slls(*Z80_rmw(_HL)); }
void _a37(const uint8_t*, Z80_pair*) { slls(_A); }

// SRL
void _a38(const uint8_t*, Z80_pair*) { srls(_B); }
void _a39(const uint8_t*, Z80_pair*) { srls(_C); }
void _a3A(const uint8_t*, Z80_pair*) { srls(_D); }
void _a3B(const uint8_t*, Z80_pair*) { srls(_E); }
void _a3C(const uint8_t*, Z80_pair* sel) { srls(sel->b.h); }
void _a3D(const uint8_t*, Z80_pair* sel) { srls(sel->b.l); }
void _a3E(const uint8_t*, Z80_pair*) { srls(*Z80_rmw(_HL)); }
void _a3F(const uint8_t*, Z80_pair*) { srls(_A); }

// BIT 0
void _a40(const uint8_t*, Z80_pair*) { bits(_B, 0x01); }
void _a41(const uint8_t*, Z80_pair*) { bits(_C, 0x01); }
void _a42(const uint8_t*, Z80_pair*) { bits(_D, 0x01); }
void _a43(const uint8_t*, Z80_pair*) { bits(_E, 0x01); }
void _a44(const uint8_t*, Z80_pair* sel) { bits(sel->b.h, 0x01); }
void _a45(const uint8_t*, Z80_pair* sel) { bits(sel->b.l, 0x01); }
void _a46(const uint8_t*, Z80_pair*) { bits(Z80_rd8(_HL), 0x01); }
void _a47(const uint8_t*, Z80_pair*) { bits(_A, 0x01); }

// BIT 1
void _a48(const uint8_t*, Z80_pair*) { bits(_B, 0x02); }
void _a49(const uint8_t*, Z80_pair*) { bits(_C, 0x02); }
void _a4A(const uint8_t*, Z80_pair*) { bits(_D, 0x02); }
void _a4B(const uint8_t*, Z80_pair*) { bits(_E, 0x02); }
void _a4C(const uint8_t*, Z80_pair* sel) { bits(sel->b.h, 0x02); }
void _a4D(const uint8_t*, Z80_pair* sel) { bits(sel->b.l, 0x02); }
void _a4E(const uint8_t*, Z80_pair*) { bits(Z80_rd8(_HL), 0x02); }
void _a4F(const uint8_t*, Z80_pair*) { bits(_A, 0x02); }

// BIT 2
void _a50(const uint8_t*, Z80_pair*) { bits(_B, 0x04); }
void _a51(const uint8_t*, Z80_pair*) { bits(_C, 0x04); }
void _a52(const uint8_t*, Z80_pair*) { bits(_D, 0x04); }
void _a53(const uint8_t*, Z80_pair*) { bits(_E, 0x04); }
void _a54(const uint8_t*, Z80_pair* sel) { bits(sel->b.h, 0x04); }
void _a55(const uint8_t*, Z80_pair* sel) { bits(sel->b.l, 0x04); }
void _a56(const uint8_t*, Z80_pair*) { bits(Z80_rd8(_HL), 0x04); }
void _a57(const uint8_t*, Z80_pair*) { bits(_A, 0x04); }

// BIT 3
void _a58(const uint8_t*, Z80_pair*) { bits(_B, 0x08); }
void _a59(const uint8_t*, Z80_pair*) { bits(_C, 0x08); }
void _a5A(const uint8_t*, Z80_pair*) { bits(_D, 0x08); }
void _a5B(const uint8_t*, Z80_pair*) { bits(_E, 0x08); }
void _a5C(const uint8_t*, Z80_pair* sel) { bits(sel->b.h, 0x08); }
void _a5D(const uint8_t*, Z80_pair* sel) { bits(sel->b.l, 0x08); }
void _a5E(const uint8_t*, Z80_pair*) { bits(Z80_rd8(_HL), 0x08); }
void _a5F(const uint8_t*, Z80_pair*) { bits(_A, 0x08); }

// BIT 4
void _a60(const uint8_t*, Z80_pair*) { bits(_B, 0x10); }
void _a61(const uint8_t*, Z80_pair*) { bits(_C, 0x10); }
void _a62(const uint8_t*, Z80_pair*) { bits(_D, 0x10); }
void _a63(const uint8_t*, Z80_pair*) { bits(_E, 0x10); }
void _a64(const uint8_t*, Z80_pair* sel) { bits(sel->b.h, 0x10); }
void _a65(const uint8_t*, Z80_pair* sel) { bits(sel->b.l, 0x10); }
void _a66(const uint8_t*, Z80_pair*) { bits(Z80_rd8(_HL), 0x10); }
void _a67(const uint8_t*, Z80_pair*) { bits(_A, 0x10); }

// BIT 5
void _a68(const uint8_t*, Z80_pair*) { bits(_B, 0x20); }
void _a69(const uint8_t*, Z80_pair*) { bits(_C, 0x20); }
void _a6A(const uint8_t*, Z80_pair*) { bits(_D, 0x20); }
void _a6B(const uint8_t*, Z80_pair*) { bits(_E, 0x20); }
void _a6C(const uint8_t*, Z80_pair* sel) { bits(sel->b.h, 0x20); }
void _a6D(const uint8_t*, Z80_pair* sel) { bits(sel->b.l, 0x20); }
void _a6E(const uint8_t*, Z80_pair*) { bits(Z80_rd8(_HL), 0x20); }
void _a6F(const uint8_t*, Z80_pair*) { bits(_A, 0x20); }

// BIT 6
void _a70(const uint8_t*, Z80_pair*) { bits(_B, 0x40); }
void _a71(const uint8_t*, Z80_pair*) { bits(_C, 0x40); }
void _a72(const uint8_t*, Z80_pair*) { bits(_D, 0x40); }
void _a73(const uint8_t*, Z80_pair*) { bits(_E, 0x40); }
void _a74(const uint8_t*, Z80_pair* sel) { bits(sel->b.h, 0x40); }
void _a75(const uint8_t*, Z80_pair* sel) { bits(sel->b.l, 0x40); }
void _a76(const uint8_t*, Z80_pair*) { bits(Z80_rd8(_HL), 0x40); }
void _a77(const uint8_t*, Z80_pair*) { bits(_A, 0x40); }

// BIT 7
void _a78(const uint8_t*, Z80_pair*) { bits(_B, 0x80); }
void _a79(const uint8_t*, Z80_pair*) { bits(_C, 0x80); }
void _a7A(const uint8_t*, Z80_pair*) { bits(_D, 0x80); }
void _a7B(const uint8_t*, Z80_pair*) { bits(_E, 0x80); }
void _a7C(const uint8_t*, Z80_pair* sel) { bits(sel->b.h, 0x80); }
void _a7D(const uint8_t*, Z80_pair* sel) { bits(sel->b.l, 0x80); }
void _a7E(const uint8_t*, Z80_pair*) { bits(Z80_rd8(_HL), 0x80); }
void _a7F(const uint8_t*, Z80_pair*) { bits(_A, 0x80); }

// RES 0
void _a80(const uint8_t*, Z80_pair*) { ress(_B, 0x01); }
void _a81(const uint8_t*, Z80_pair*) { ress(_C, 0x01); }
void _a82(const uint8_t*, Z80_pair*) { ress(_D, 0x01); }
void _a83(const uint8_t*, Z80_pair*) { ress(_E, 0x01); }
void _a84(const uint8_t*, Z80_pair* sel) { ress(sel->b.h, 0x01); }
void _a85(const uint8_t*, Z80_pair* sel) { ress(sel->b.l, 0x01); }
void _a86(const uint8_t*, Z80_pair*) { res_hl(0x01); }
void _a87(const uint8_t*, Z80_pair*) { ress(_A, 0x01); }

// RES 1
void _a88(const uint8_t*, Z80_pair*) { ress(_B, 0x02); }
void _a89(const uint8_t*, Z80_pair*) { ress(_C, 0x02); }
void _a8A(const uint8_t*, Z80_pair*) { ress(_D, 0x02); }
void _a8B(const uint8_t*, Z80_pair*) { ress(_E, 0x02); }
void _a8C(const uint8_t*, Z80_pair* sel) { ress(sel->b.h, 0x02); }
void _a8D(const uint8_t*, Z80_pair* sel) { ress(sel->b.l, 0x02); }
void _a8E(const uint8_t*, Z80_pair*) { res_hl(0x02); }
void _a8F(const uint8_t*, Z80_pair*) { ress(_A, 0x02); }

// RES 2
void _a90(const uint8_t*, Z80_pair*) { ress(_B, 0x04); }
void _a91(const uint8_t*, Z80_pair*) { ress(_C, 0x04); }
void _a92(const uint8_t*, Z80_pair*) { ress(_D, 0x04); }
void _a93(const uint8_t*, Z80_pair*) { ress(_E, 0x04); }
void _a94(const uint8_t*, Z80_pair* sel) { ress(sel->b.h, 0x04); }
void _a95(const uint8_t*, Z80_pair* sel) { ress(sel->b.l, 0x04); }
void _a96(const uint8_t*, Z80_pair*) { res_hl(0x04); }
void _a97(const uint8_t*, Z80_pair*) { ress(_A, 0x04); }

// RES 3
void _a98(const uint8_t*, Z80_pair*) { ress(_B, 0x08); }
void _a99(const uint8_t*, Z80_pair*) { ress(_C, 0x08); }
void _a9A(const uint8_t*, Z80_pair*) { ress(_D, 0x08); }
void _a9B(const uint8_t*, Z80_pair*) { ress(_E, 0x08); }
void _a9C(const uint8_t*, Z80_pair* sel) { ress(sel->b.h, 0x08); }
void _a9D(const uint8_t*, Z80_pair* sel) { ress(sel->b.l, 0x08); }
void _a9E(const uint8_t*, Z80_pair*) { res_hl(0x08); }
void _a9F(const uint8_t*, Z80_pair*) { ress(_A, 0x08); }

// RES 4
void _aA0(const uint8_t*, Z80_pair*) { ress(_B, 0x10); }
void _aA1(const uint8_t*, Z80_pair*) { ress(_C, 0x10); }
void _aA2(const uint8_t*, Z80_pair*) { ress(_D, 0x10); }
void _aA3(const uint8_t*, Z80_pair*) { ress(_E, 0x10); }
void _aA4(const uint8_t*, Z80_pair* sel) { ress(sel->b.h, 0x10); }
void _aA5(const uint8_t*, Z80_pair* sel) { ress(sel->b.l, 0x10); }
void _aA6(const uint8_t*, Z80_pair*) { res_hl(0x10); }
void _aA7(const uint8_t*, Z80_pair*) { ress(_A, 0x10); }

// RES 5
void _aA8(const uint8_t*, Z80_pair*) { ress(_B, 0x20); }
void _aA9(const uint8_t*, Z80_pair*) { ress(_C, 0x20); }
void _aAA(const uint8_t*, Z80_pair*) { ress(_D, 0x20); }
void _aAB(const uint8_t*, Z80_pair*) { ress(_E, 0x20); }
void _aAC(const uint8_t*, Z80_pair* sel) { ress(sel->b.h, 0x20); }
void _aAD(const uint8_t*, Z80_pair* sel) { ress(sel->b.l, 0x20); }
void _aAE(const uint8_t*, Z80_pair*) { res_hl(0x20); }
void _aAF(const uint8_t*, Z80_pair*) { ress(_A, 0x20); }

// RES 6
void _aB0(const uint8_t*, Z80_pair*) { ress(_B, 0x40); }
void _aB1(const uint8_t*, Z80_pair*) { ress(_C, 0x40); }
void _aB2(const uint8_t*, Z80_pair*) { ress(_D, 0x40); }
void _aB3(const uint8_t*, Z80_pair*) { ress(_E, 0x40); }
void _aB4(const uint8_t*, Z80_pair* sel) { ress(sel->b.h, 0x40); }
void _aB5(const uint8_t*, Z80_pair* sel) { ress(sel->b.l, 0x40); }
void _aB6(const uint8_t*, Z80_pair*) { res_hl(0x40); }
void _aB7(const uint8_t*, Z80_pair*) { ress(_A, 0x40); }

// RES 7
void _aB8(const uint8_t*, Z80_pair*) { ress(_B, 0x80); }
void _aB9(const uint8_t*, Z80_pair*) { ress(_C, 0x80); }
void _aBA(const uint8_t*, Z80_pair*) { ress(_D, 0x80); }
void _aBB(const uint8_t*, Z80_pair*) { ress(_E, 0x80); }
void _aBC(const uint8_t*, Z80_pair* sel) { ress(sel->b.h, 0x80); }
void _aBD(const uint8_t*, Z80_pair* sel) { ress(sel->b.l, 0x80); }
void _aBE(const uint8_t*, Z80_pair*) { res_hl(0x80); }
void _aBF(const uint8_t*, Z80_pair*) { ress(_A, 0x80); }

// SET 0
void _aC0(const uint8_t*, Z80_pair*) { _B = uint8_t(_B | 0x01); }
void _aC1(const uint8_t*, Z80_pair*) { _C = uint8_t(_C | 0x01); }
void _aC2(const uint8_t*, Z80_pair*) { _D = uint8_t(_D | 0x01); }
void _aC3(const uint8_t*, Z80_pair*) { _E = uint8_t(_E | 0x01); }
void _aC4(const uint8_t*, Z80_pair* sel) { sel->b.h = uint8_t(sel->b.h | 0x01); }
void _aC5(const uint8_t*, Z80_pair* sel) { sel->b.l = uint8_t(sel->b.l | 0x01); }
void _aC6(const uint8_t*, Z80_pair*) { set_hl(0x01); }
void _aC7(const uint8_t*, Z80_pair*) { _A = uint8_t(_A | 0x01); }

// SET 1
void _aC8(const uint8_t*, Z80_pair*) { _B = uint8_t(_B | 0x02); }
void _aC9(const uint8_t*, Z80_pair*) { _C = uint8_t(_C | 0x02); }
void _aCA(const uint8_t*, Z80_pair*) { _D = uint8_t(_D | 0x02); }
void _aCB(const uint8_t*, Z80_pair*) { _E = uint8_t(_E | 0x02); }
void _aCC(const uint8_t*, Z80_pair* sel) { sel->b.h = uint8_t(sel->b.h | 0x02); }
void _aCD(const uint8_t*, Z80_pair* sel) { sel->b.l = uint8_t(sel->b.l | 0x02); }
void _aCE(const uint8_t*, Z80_pair*) { set_hl(0x02); }
void _aCF(const uint8_t*, Z80_pair*) { _A = uint8_t(_A | 0x02); }

// SET 2
void _aD0(const uint8_t*, Z80_pair*) { _B = uint8_t(_B | 0x04); }
void _aD1(const uint8_t*, Z80_pair*) { _C = uint8_t(_C | 0x04); }
void _aD2(const uint8_t*, Z80_pair*) { _D = uint8_t(_D | 0x04); }
void _aD3(const uint8_t*, Z80_pair*) { _E = uint8_t(_E | 0x04); }
void _aD4(const uint8_t*, Z80_pair* sel) { sel->b.h = uint8_t(sel->b.h | 0x04); }
void _aD5(const uint8_t*, Z80_pair* sel) { sel->b.l = uint8_t(sel->b.l | 0x04); }
void _aD6(const uint8_t*, Z80_pair*) { set_hl(0x04); }
void _aD7(const uint8_t*, Z80_pair*) { _A = uint8_t(_A | 0x04); }

// SET 3
void _aD8(const uint8_t*, Z80_pair*) { _B = uint8_t(_B | 0x08); }
void _aD9(const uint8_t*, Z80_pair*) { _C = uint8_t(_C | 0x08); }
void _aDA(const uint8_t*, Z80_pair*) { _D = uint8_t(_D | 0x08); }
void _aDB(const uint8_t*, Z80_pair*) { _E = uint8_t(_E | 0x08); }
void _aDC(const uint8_t*, Z80_pair* sel) { sel->b.h = uint8_t(sel->b.h | 0x08); }
void _aDD(const uint8_t*, Z80_pair* sel) { sel->b.l = uint8_t(sel->b.l | 0x08); }
void _aDE(const uint8_t*, Z80_pair*) { set_hl(0x08); }
void _aDF(const uint8_t*, Z80_pair*) { _A = uint8_t(_A | 0x08); }

// SET 4
void _aE0(const uint8_t*, Z80_pair*) { _B = uint8_t(_B | 0x10); }
void _aE1(const uint8_t*, Z80_pair*) { _C = uint8_t(_C | 0x10); }
void _aE2(const uint8_t*, Z80_pair*) { _D = uint8_t(_D | 0x10); }
void _aE3(const uint8_t*, Z80_pair*) { _E = uint8_t(_E | 0x10); }
void _aE4(const uint8_t*, Z80_pair* sel) { sel->b.h = uint8_t(sel->b.h | 0x10); }
void _aE5(const uint8_t*, Z80_pair* sel) { sel->b.l = uint8_t(sel->b.l | 0x10); }
void _aE6(const uint8_t*, Z80_pair*) { set_hl(0x10); }
void _aE7(const uint8_t*, Z80_pair*) { _A = uint8_t(_A | 0x10); }

// SET 5
void _aE8(const uint8_t*, Z80_pair*) { _B = uint8_t(_B | 0x20); }
void _aE9(const uint8_t*, Z80_pair*) { _C = uint8_t(_C | 0x20); }
void _aEA(const uint8_t*, Z80_pair*) { _D = uint8_t(_D | 0x20); }
void _aEB(const uint8_t*, Z80_pair*) { _E = uint8_t(_E | 0x20); }
void _aEC(const uint8_t*, Z80_pair* sel) { sel->b.h = uint8_t(sel->b.h | 0x20); }
void _aED(const uint8_t*, Z80_pair* sel) { sel->b.l = uint8_t(sel->b.l | 0x20); }
void _aEE(const uint8_t*, Z80_pair*) { set_hl(0x20); }
void _aEF(const uint8_t*, Z80_pair*) { _A = uint8_t(_A | 0x20); }

// SET 6
void _aF0(const uint8_t*, Z80_pair*) { _B = uint8_t(_B | 0x40); }
void _aF1(const uint8_t*, Z80_pair*) { _C = uint8_t(_C | 0x40); }
void _aF2(const uint8_t*, Z80_pair*) { _D = uint8_t(_D | 0x40); }
void _aF3(const uint8_t*, Z80_pair*) { _E = uint8_t(_E | 0x40); }
void _aF4(const uint8_t*, Z80_pair* sel) { sel->b.h = uint8_t(sel->b.h | 0x40); }
void _aF5(const uint8_t*, Z80_pair* sel) { sel->b.l = uint8_t(sel->b.l | 0x40); }
void _aF6(const uint8_t*, Z80_pair*) { set_hl(0x40); }
void _aF7(const uint8_t*, Z80_pair*) { _A = uint8_t(_A | 0x40); }

// SET 7
void _aF8(const uint8_t*, Z80_pair*) { _B = uint8_t(_B | 0x80); }
void _aF9(const uint8_t*, Z80_pair*) { _C = uint8_t(_C | 0x80); }
void _aFA(const uint8_t*, Z80_pair*) { _D = uint8_t(_D | 0x80); }
void _aFB(const uint8_t*, Z80_pair*) { _E = uint8_t(_E | 0x80); }
void _aFC(const uint8_t*, Z80_pair* sel) { sel->b.h = uint8_t(sel->b.h | 0x80); }
void _aFD(const uint8_t*, Z80_pair* sel) { sel->b.l = uint8_t(sel->b.l | 0x80); }
void _aFE(const uint8_t*, Z80_pair*) { set_hl(0x80); }
void _aFF(const uint8_t*, Z80_pair*) { _A = uint8_t(_A | 0x80); }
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
