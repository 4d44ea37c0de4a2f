// The unprefixed page. H, L and HL are the index selector, so the same
// handlers serve IX and IY after DD or FD; (HL) is always HL itself.
#include "cpu/z80_internal.h"
#include "cpu/z80_loop.h"

namespace {

template <int d, int s>
inline void ld8(Z80_pair* sel, uint8_t& A) {
    if constexpr (d == rM) Z80_wr8(_HL, reg<s>(sel, A));
    else reg<d>(sel, A) = source<s>(sel, A);
}

template <void (&body)(uint8_t&, uint8_t&, uint8_t), int s>
inline void alu(Z80_pair* sel, uint8_t& A, uint8_t& F) {
    body(A, F, source<s>(sel, A));
}

inline void exchange(uint16_t& a, uint16_t& b) {
    uint16_t t = a;
    a = b;
    b = t;
}

inline uint8_t daa_correction(uint8_t F, uint8_t a, uint8_t low) {
    uint8_t corr = (F & Z80_FLAG_H) || low > 9 ? 0x06 : 0x00;
    if ((F & Z80_FLAG_C) || a > 0x99) corr |= 0x60;
    return corr;
}

template <bool X>
struct main_page {
    // The helpers that take PC by reference are inlined, so that no handler
    // needs a stack frame for it (see Z80_HANDLER_FULL).
    [[gnu::always_inline]] static void jr(Z80_operand op, uint16_t& PC, bool taken) {
        int8_t e = int8_t(Z80_imm8(op, PC));
        if (!taken) return;
        PC = uint16_t(op.pc + 1 + e);
        if constexpr (X) _WZ = PC;
    }

    // A real Z80 loads MEMPTR with nn whether or not the jump goes.
    [[gnu::always_inline]] static uint16_t target(Z80_operand op, uint16_t& PC) {
        const uint16_t nn = Z80_imm16(op, PC);
        if constexpr (X) _WZ = nn;
        return nn;
    }

    [[gnu::always_inline]] static void jp(Z80_operand op, uint16_t& PC, bool taken) {
        const uint16_t nn = target(op, PC);
        if (taken) PC = nn;
    }

    // Without -exact a return address that cannot be pushed cancels the jump.
    [[gnu::always_inline]] static void call(Z80_operand op, uint16_t& PC, bool taken) {
        const uint16_t nn = target(op, PC);
        if (taken && Z80_push<X>(uint16_t(op.pc + 2))) PC = nn;
    }

    [[gnu::always_inline]] static void rst(Z80_operand op, uint16_t& PC, uint16_t to) {
        if (!Z80_push<X>(op.pc)) return;
        PC = to;
        if constexpr (X) _WZ = to;
    }

    [[gnu::always_inline]] static void ret(uint16_t& PC) {
        PC = Z80_pop();
        if constexpr (X) _WZ = PC;
    }

    [[gnu::always_inline]] static void ret_if(uint16_t& PC, bool goes) {
        if (goes) ret(PC);
    }

    static void store_a(uint8_t A, uint16_t a) {
        Z80_wr8(a, A);
        if constexpr (X) _WZ = uint16_t(((a + 1) & 0xFF) | A << 8);
    }

    static void load_a(uint8_t& A, uint16_t a) {
        A = Z80_rd8(a);
        if constexpr (X) _WZ = uint16_t(a + 1);
    }

    static uint16_t address(Z80_operand op, uint16_t& PC) {
        const uint16_t nn = Z80_imm16(op, PC);
        if constexpr (X) _WZ = uint16_t(nn + 1);
        return nn;
    }

    // Without -exact H stays as it was.
    static void rotate_flags(uint8_t A, uint8_t& F, unsigned carry) {
        if constexpr (X)
            Z80_set_f<X>(F, uint8_t((F & (Z80_FLAG_S | Z80_FLAG_Z | Z80_FLAG_PV)) | carry | Z80_53(A)));
        else
            F = uint8_t((F & ~(Z80_FLAG_N | Z80_FLAG_C)) | carry);
    }

    static void daa_result(uint8_t& A, uint8_t& F, uint8_t r, uint8_t corr, bool h) {
        uint8_t f = uint8_t(F & (X ? Z80_FLAG_N : Z80_FLAG_5 | Z80_FLAG_3 | Z80_FLAG_N));
        if (h) f |= Z80_FLAG_H;
        if (corr & 0x60) f |= Z80_FLAG_C;
        A = r;
        Z80_set_f<X>(F, uint8_t(f | Z80_szp(r) | (X ? Z80_53(r) : 0)));
    }

    static void add_27(uint8_t& A, uint8_t& F) {
        uint8_t a = A, low = a & 0x0F, corr = daa_correction(F, a, low);
        daa_result(A, F, uint8_t(a + corr), corr, low > 9);
    }

    // SCF and CCF on a real Z80: bits 5 and 3 from A, or from A | F when the
    // instruction before left the flags alone.
    static uint8_t carry_flags_53(uint8_t A, uint8_t F) { return Z80_53(Z80_q_before ? A : A | F); }

    Z80_HANDLER(_00) {}
    Z80_HANDLER(_01) { _BC = Z80_imm16(op, PC); }
    Z80_HANDLER(_11) { _DE = Z80_imm16(op, PC); }
    Z80_HANDLER(_21) { sel->w = Z80_imm16(op, PC); }
    Z80_HANDLER(_31) { _SP = Z80_imm16(op, PC); }

    Z80_HANDLER(_02) { store_a(A, _BC); }
    Z80_HANDLER(_12) { store_a(A, _DE); }
    Z80_HANDLER(_0A) { load_a(A, _BC); }
    Z80_HANDLER(_1A) { load_a(A, _DE); }
    Z80_HANDLER(_22) { Z80_store16<X>(address(op, PC), sel->w); }
    Z80_HANDLER(_2A) { sel->w = Z80_rd16(address(op, PC)); }
    Z80_HANDLER(_32) { store_a(A, Z80_imm16(op, PC)); }
    Z80_HANDLER(_3A) { load_a(A, Z80_imm16(op, PC)); }

    Z80_HANDLER(_03) { _BC = uint16_t(_BC + 1); }
    Z80_HANDLER(_13) { _DE = uint16_t(_DE + 1); }
    Z80_HANDLER(_23) { sel->w = uint16_t(sel->w + 1); }
    Z80_HANDLER(_33) { _SP = uint16_t(_SP + 1); }
    Z80_HANDLER(_0B) { _BC = uint16_t(_BC - 1); }
    Z80_HANDLER(_1B) { _DE = uint16_t(_DE - 1); }
    Z80_HANDLER(_2B) { sel->w = uint16_t(sel->w - 1); }
    Z80_HANDLER(_3B) { _SP = uint16_t(_SP - 1); }

    Z80_HANDLER(_04) { incs<X>(F, _B); }
    Z80_HANDLER(_0C) { incs<X>(F, _C); }
    Z80_HANDLER(_14) { incs<X>(F, _D); }
    Z80_HANDLER(_1C) { incs<X>(F, _E); }
    Z80_HANDLER(_24) { incs<X>(F, sel->b.h); }
    Z80_HANDLER(_2C) { incs<X>(F, sel->b.l); }
    Z80_HANDLER(_34) { incs<X>(F, *Z80_rmw(_HL)); }
    Z80_HANDLER(_3C) { incs<X>(F, A); }
    Z80_HANDLER(_05) { decs<X>(F, _B); }
    Z80_HANDLER(_0D) { decs<X>(F, _C); }
    Z80_HANDLER(_15) { decs<X>(F, _D); }
    Z80_HANDLER(_1D) { decs<X>(F, _E); }
    Z80_HANDLER(_25) { decs<X>(F, sel->b.h); }
    Z80_HANDLER(_2D) { decs<X>(F, sel->b.l); }
    Z80_HANDLER(_35) { decs<X>(F, *Z80_rmw(_HL)); }
    Z80_HANDLER(_3D) { decs<X>(F, A); }

    Z80_HANDLER(_06) { _B = Z80_imm8(op, PC); }
    Z80_HANDLER(_0E) { _C = Z80_imm8(op, PC); }
    Z80_HANDLER(_16) { _D = Z80_imm8(op, PC); }
    Z80_HANDLER(_1E) { _E = Z80_imm8(op, PC); }
    Z80_HANDLER(_26) { sel->b.h = Z80_imm8(op, PC); }
    Z80_HANDLER(_2E) { sel->b.l = Z80_imm8(op, PC); }
    Z80_HANDLER(_36) { Z80_wr8(_HL, Z80_imm8(op, PC)); }
    Z80_HANDLER(_3E) { A = Z80_imm8(op, PC); }

    Z80_HANDLER(_07) {  // RLCA
        unsigned c = A >> 7;
        A = uint8_t(A << 1 | c);
        rotate_flags(A, F, c);
    }
    Z80_HANDLER(_0F) {  // RRCA
        unsigned c = A & 1;
        A = uint8_t(A >> 1 | c << 7);
        rotate_flags(A, F, c);
    }
    Z80_HANDLER(_17) {  // RLA
        unsigned c = A >> 7;
        A = uint8_t(A << 1 | (F & Z80_FLAG_C));
        rotate_flags(A, F, c);
    }
    Z80_HANDLER(_1F) {  // RRA
        unsigned c = A & 1;
        A = uint8_t(A >> 1 | (F & Z80_FLAG_C) << 7);
        rotate_flags(A, F, c);
    }

    Z80_HANDLER(_08) {
        const uint16_t other = _AF_;
        _AF_ = uint16_t(A << 8 | F);
        A = uint8_t(other >> 8);
        F = uint8_t(other);
    }

    Z80_HANDLER(_09) { addh<X>(F, sel, _BC); }
    Z80_HANDLER(_19) { addh<X>(F, sel, _DE); }
    Z80_HANDLER(_29) { addh<X>(F, sel, sel->w); }
    Z80_HANDLER(_39) { addh<X>(F, sel, _SP); }

    Z80_HANDLER(_10) {  // DJNZ: no flags
        const bool goes = Z80_goes(0x10, F);
        _B = uint8_t(_B - 1);
        jr(op, PC, goes);
    }
    Z80_HANDLER(_18) { jr(op, PC, true); }
    Z80_HANDLER(_20) { jr(op, PC, Z80_goes(0x20, F)); }
    Z80_HANDLER(_28) { jr(op, PC, Z80_goes(0x28, F)); }
    Z80_HANDLER(_30) { jr(op, PC, Z80_goes(0x30, F)); }
    Z80_HANDLER(_38) { jr(op, PC, Z80_goes(0x38, F)); }

    Z80_HANDLER(_27) {  // DAA
        if (!(F & Z80_FLAG_N)) {
            add_27(A, F);
            return;
        }
        uint8_t a = A, low = a & 0x0F, corr = daa_correction(F, a, low);
        daa_result(A, F, uint8_t(a - corr), corr, (F & Z80_FLAG_H) && low < 6);
    }
    Z80_HANDLER(_2F) {  // CPL
        A = uint8_t(~A);
        if constexpr (X)
            Z80_set_f<X>(F, uint8_t((F & ~Z80_FLAGS_53) | Z80_FLAG_H | Z80_FLAG_N | Z80_53(A)));
        else
            F |= Z80_FLAG_H | Z80_FLAG_N;
    }
    Z80_Q_HANDLER(_37) {  // SCF
        const uint8_t kept = uint8_t(F & ~(Z80_FLAG_H | Z80_FLAG_N | (X ? Z80_FLAGS_53 : 0)));
        Z80_set_f<X>(F, uint8_t(kept | Z80_FLAG_C | (X ? carry_flags_53(A, F) : 0)));
    }
    Z80_Q_HANDLER(_3F) {  // CCF: H takes the old carry
        const uint8_t c = F & Z80_FLAG_C;
        const uint8_t kept = uint8_t(F & ~(Z80_FLAG_H | Z80_FLAG_N | Z80_FLAG_C | (X ? Z80_FLAGS_53 : 0)));
        Z80_set_f<X>(F, uint8_t(kept | (c ? Z80_FLAG_H : Z80_FLAG_C) | (X ? carry_flags_53(A, F) : 0)));
    }

    Z80_HANDLER(_40) { ld8<rB, rB>(sel, A); }
    Z80_HANDLER(_41) { ld8<rB, rC>(sel, A); }
    Z80_HANDLER(_42) { ld8<rB, rD>(sel, A); }
    Z80_HANDLER(_43) { ld8<rB, rE>(sel, A); }
    Z80_HANDLER(_44) { ld8<rB, rH>(sel, A); }
    Z80_HANDLER(_45) { ld8<rB, rL>(sel, A); }
    Z80_HANDLER(_46) { ld8<rB, rM>(sel, A); }
    Z80_HANDLER(_47) { ld8<rB, rA>(sel, A); }
    Z80_HANDLER(_48) { ld8<rC, rB>(sel, A); }
    Z80_HANDLER(_49) { ld8<rC, rC>(sel, A); }
    Z80_HANDLER(_4A) { ld8<rC, rD>(sel, A); }
    Z80_HANDLER(_4B) { ld8<rC, rE>(sel, A); }
    Z80_HANDLER(_4C) { ld8<rC, rH>(sel, A); }
    Z80_HANDLER(_4D) { ld8<rC, rL>(sel, A); }
    Z80_HANDLER(_4E) { ld8<rC, rM>(sel, A); }
    Z80_HANDLER(_4F) { ld8<rC, rA>(sel, A); }
    Z80_HANDLER(_50) { ld8<rD, rB>(sel, A); }
    Z80_HANDLER(_51) { ld8<rD, rC>(sel, A); }
    Z80_HANDLER(_52) { ld8<rD, rD>(sel, A); }
    Z80_HANDLER(_53) { ld8<rD, rE>(sel, A); }
    Z80_HANDLER(_54) { ld8<rD, rH>(sel, A); }
    Z80_HANDLER(_55) { ld8<rD, rL>(sel, A); }
    Z80_HANDLER(_56) { ld8<rD, rM>(sel, A); }
    Z80_HANDLER(_57) { ld8<rD, rA>(sel, A); }
    Z80_HANDLER(_58) { ld8<rE, rB>(sel, A); }
    Z80_HANDLER(_59) { ld8<rE, rC>(sel, A); }
    Z80_HANDLER(_5A) { ld8<rE, rD>(sel, A); }
    Z80_HANDLER(_5B) { ld8<rE, rE>(sel, A); }
    Z80_HANDLER(_5C) { ld8<rE, rH>(sel, A); }
    Z80_HANDLER(_5D) { ld8<rE, rL>(sel, A); }
    Z80_HANDLER(_5E) { ld8<rE, rM>(sel, A); }
    Z80_HANDLER(_5F) { ld8<rE, rA>(sel, A); }
    Z80_HANDLER(_60) { ld8<rH, rB>(sel, A); }
    Z80_HANDLER(_61) { ld8<rH, rC>(sel, A); }
    Z80_HANDLER(_62) { ld8<rH, rD>(sel, A); }
    Z80_HANDLER(_63) { ld8<rH, rE>(sel, A); }
    Z80_HANDLER(_64) { ld8<rH, rH>(sel, A); }
    Z80_HANDLER(_65) { ld8<rH, rL>(sel, A); }
    Z80_HANDLER(_66) { ld8<rH, rM>(sel, A); }
    Z80_HANDLER(_67) { ld8<rH, rA>(sel, A); }
    Z80_HANDLER(_68) { ld8<rL, rB>(sel, A); }
    Z80_HANDLER(_69) { ld8<rL, rC>(sel, A); }
    Z80_HANDLER(_6A) { ld8<rL, rD>(sel, A); }
    Z80_HANDLER(_6B) { ld8<rL, rE>(sel, A); }
    Z80_HANDLER(_6C) { ld8<rL, rH>(sel, A); }
    Z80_HANDLER(_6D) { ld8<rL, rL>(sel, A); }
    Z80_HANDLER(_6E) { ld8<rL, rM>(sel, A); }
    Z80_HANDLER(_6F) { ld8<rL, rA>(sel, A); }
    Z80_HANDLER(_70) { ld8<rM, rB>(sel, A); }
    Z80_HANDLER(_71) { ld8<rM, rC>(sel, A); }
    Z80_HANDLER(_72) { ld8<rM, rD>(sel, A); }
    Z80_HANDLER(_73) { ld8<rM, rE>(sel, A); }
    Z80_HANDLER(_74) { ld8<rM, rH>(sel, A); }
    Z80_HANDLER(_75) { ld8<rM, rL>(sel, A); }
    Z80_HANDLER(_77) { ld8<rM, rA>(sel, A); }
    Z80_HANDLER(_78) { ld8<rA, rB>(sel, A); }
    Z80_HANDLER(_79) { ld8<rA, rC>(sel, A); }
    Z80_HANDLER(_7A) { ld8<rA, rD>(sel, A); }
    Z80_HANDLER(_7B) { ld8<rA, rE>(sel, A); }
    Z80_HANDLER(_7C) { ld8<rA, rH>(sel, A); }
    Z80_HANDLER(_7D) { ld8<rA, rL>(sel, A); }
    Z80_HANDLER(_7E) { ld8<rA, rM>(sel, A); }
    Z80_HANDLER(_7F) { ld8<rA, rA>(sel, A); }

    Z80_HANDLER(_80) { alu<adds<X>, rB>(sel, A, F); }
    Z80_HANDLER(_81) { alu<adds<X>, rC>(sel, A, F); }
    Z80_HANDLER(_82) { alu<adds<X>, rD>(sel, A, F); }
    Z80_HANDLER(_83) { alu<adds<X>, rE>(sel, A, F); }
    Z80_HANDLER(_84) { alu<adds<X>, rH>(sel, A, F); }
    Z80_HANDLER(_85) { alu<adds<X>, rL>(sel, A, F); }
    Z80_HANDLER(_86) { alu<adds<X>, rM>(sel, A, F); }
    Z80_HANDLER(_87) { alu<adds<X>, rA>(sel, A, F); }
    Z80_HANDLER(_88) { alu<adcs<X>, rB>(sel, A, F); }
    Z80_HANDLER(_89) { alu<adcs<X>, rC>(sel, A, F); }
    Z80_HANDLER(_8A) { alu<adcs<X>, rD>(sel, A, F); }
    Z80_HANDLER(_8B) { alu<adcs<X>, rE>(sel, A, F); }
    Z80_HANDLER(_8C) { alu<adcs<X>, rH>(sel, A, F); }
    Z80_HANDLER(_8D) { alu<adcs<X>, rL>(sel, A, F); }
    Z80_HANDLER(_8E) { alu<adcs<X>, rM>(sel, A, F); }
    Z80_HANDLER(_8F) { alu<adcs<X>, rA>(sel, A, F); }
    Z80_HANDLER(_90) { alu<subs<X>, rB>(sel, A, F); }
    Z80_HANDLER(_91) { alu<subs<X>, rC>(sel, A, F); }
    Z80_HANDLER(_92) { alu<subs<X>, rD>(sel, A, F); }
    Z80_HANDLER(_93) { alu<subs<X>, rE>(sel, A, F); }
    Z80_HANDLER(_94) { alu<subs<X>, rH>(sel, A, F); }
    Z80_HANDLER(_95) { alu<subs<X>, rL>(sel, A, F); }
    Z80_HANDLER(_96) { alu<subs<X>, rM>(sel, A, F); }
    Z80_HANDLER(_97) { alu<subs<X>, rA>(sel, A, F); }
    Z80_HANDLER(_98) { alu<sbcs<X>, rB>(sel, A, F); }
    Z80_HANDLER(_99) { alu<sbcs<X>, rC>(sel, A, F); }
    Z80_HANDLER(_9A) { alu<sbcs<X>, rD>(sel, A, F); }
    Z80_HANDLER(_9B) { alu<sbcs<X>, rE>(sel, A, F); }
    Z80_HANDLER(_9C) { alu<sbcs<X>, rH>(sel, A, F); }
    Z80_HANDLER(_9D) { alu<sbcs<X>, rL>(sel, A, F); }
    Z80_HANDLER(_9E) { alu<sbcs<X>, rM>(sel, A, F); }
    Z80_HANDLER(_9F) { alu<sbcs<X>, rA>(sel, A, F); }
    Z80_HANDLER(_A0) { alu<ands<X>, rB>(sel, A, F); }
    Z80_HANDLER(_A1) { alu<ands<X>, rC>(sel, A, F); }
    Z80_HANDLER(_A2) { alu<ands<X>, rD>(sel, A, F); }
    Z80_HANDLER(_A3) { alu<ands<X>, rE>(sel, A, F); }
    Z80_HANDLER(_A4) { alu<ands<X>, rH>(sel, A, F); }
    Z80_HANDLER(_A5) { alu<ands<X>, rL>(sel, A, F); }
    Z80_HANDLER(_A6) { alu<ands<X>, rM>(sel, A, F); }
    Z80_HANDLER(_A7) { alu<ands<X>, rA>(sel, A, F); }
    Z80_HANDLER(_A8) { alu<xors<X>, rB>(sel, A, F); }
    Z80_HANDLER(_A9) { alu<xors<X>, rC>(sel, A, F); }
    Z80_HANDLER(_AA) { alu<xors<X>, rD>(sel, A, F); }
    Z80_HANDLER(_AB) { alu<xors<X>, rE>(sel, A, F); }
    Z80_HANDLER(_AC) { alu<xors<X>, rH>(sel, A, F); }
    Z80_HANDLER(_AD) { alu<xors<X>, rL>(sel, A, F); }
    Z80_HANDLER(_AE) { alu<xors<X>, rM>(sel, A, F); }
    Z80_HANDLER(op_AF) { alu<xors<X>, rA>(sel, A, F); }
    Z80_HANDLER(_B0) { alu<ors<X>, rB>(sel, A, F); }
    Z80_HANDLER(_B1) { alu<ors<X>, rC>(sel, A, F); }
    Z80_HANDLER(_B2) { alu<ors<X>, rD>(sel, A, F); }
    Z80_HANDLER(_B3) { alu<ors<X>, rE>(sel, A, F); }
    Z80_HANDLER(_B4) { alu<ors<X>, rH>(sel, A, F); }
    Z80_HANDLER(_B5) { alu<ors<X>, rL>(sel, A, F); }
    Z80_HANDLER(_B6) { alu<ors<X>, rM>(sel, A, F); }
    Z80_HANDLER(_B7) { alu<ors<X>, rA>(sel, A, F); }
    Z80_HANDLER(_B8) { alu<cps<X>, rB>(sel, A, F); }
    Z80_HANDLER(_B9) { alu<cps<X>, rC>(sel, A, F); }
    Z80_HANDLER(_BA) { alu<cps<X>, rD>(sel, A, F); }
    Z80_HANDLER(_BB) { alu<cps<X>, rE>(sel, A, F); }
    Z80_HANDLER(op_BC) { alu<cps<X>, rH>(sel, A, F); }
    Z80_HANDLER(_BD) { alu<cps<X>, rL>(sel, A, F); }
    Z80_HANDLER(_BE) { alu<cps<X>, rM>(sel, A, F); }
    Z80_HANDLER(_BF) { alu<cps<X>, rA>(sel, A, F); }

    Z80_PORT_HANDLER(_76) {
        halted = 1;
        Z80_end_batch();
    }

    Z80_HANDLER(_C9) { ret(PC); }
    Z80_HANDLER(_C0) { ret_if(PC, Z80_goes(0xC0, F)); }
    Z80_HANDLER(_C8) { ret_if(PC, Z80_goes(0xC8, F)); }
    Z80_HANDLER(_D0) { ret_if(PC, Z80_goes(0xD0, F)); }
    Z80_HANDLER(_D8) { ret_if(PC, Z80_goes(0xD8, F)); }
    Z80_HANDLER(_E0) { ret_if(PC, Z80_goes(0xE0, F)); }
    Z80_HANDLER(_E8) { ret_if(PC, Z80_goes(0xE8, F)); }
    Z80_HANDLER(_F0) { ret_if(PC, Z80_goes(0xF0, F)); }
    Z80_HANDLER(_F8) { ret_if(PC, Z80_goes(0xF8, F)); }

    Z80_HANDLER(_C1) { _BC = Z80_pop(); }
    Z80_HANDLER(_D1) { _DE = Z80_pop(); }
    Z80_HANDLER(_E1) { sel->w = Z80_pop(); }
    Z80_HANDLER(_F1) {
        const uint16_t v = Z80_pop();
        A = uint8_t(v >> 8);
        F = uint8_t(v);
    }
    Z80_HANDLER(_C5) { Z80_push<X>(_BC); }
    Z80_HANDLER(_D5) { Z80_push<X>(_DE); }
    Z80_HANDLER(_E5) { Z80_push<X>(sel->w); }
    Z80_HANDLER(_F5) { Z80_push<X>(uint16_t(A << 8 | F)); }

    Z80_HANDLER(_C3) { jp(op, PC, true); }
    Z80_HANDLER(_C2) { jp(op, PC, Z80_goes(0xC2, F)); }
    Z80_HANDLER(_CA) { jp(op, PC, Z80_goes(0xCA, F)); }
    Z80_HANDLER(_D2) { jp(op, PC, Z80_goes(0xD2, F)); }
    Z80_HANDLER(_DA) { jp(op, PC, Z80_goes(0xDA, F)); }
    Z80_HANDLER(_E2) { jp(op, PC, Z80_goes(0xE2, F)); }
    Z80_HANDLER(_EA) { jp(op, PC, Z80_goes(0xEA, F)); }
    Z80_HANDLER(_F2) { jp(op, PC, Z80_goes(0xF2, F)); }
    Z80_HANDLER(_FA) { jp(op, PC, Z80_goes(0xFA, F)); }

    Z80_HANDLER(_CD) { call(op, PC, true); }
    Z80_HANDLER(_C4) { call(op, PC, Z80_goes(0xC4, F)); }
    Z80_HANDLER(_CC) { call(op, PC, Z80_goes(0xCC, F)); }
    Z80_HANDLER(_D4) { call(op, PC, Z80_goes(0xD4, F)); }
    Z80_HANDLER(_DC) { call(op, PC, Z80_goes(0xDC, F)); }
    Z80_HANDLER(_E4) { call(op, PC, Z80_goes(0xE4, F)); }
    Z80_HANDLER(_EC) { call(op, PC, Z80_goes(0xEC, F)); }
    Z80_HANDLER(_F4) { call(op, PC, Z80_goes(0xF4, F)); }
    Z80_HANDLER(_FC) { call(op, PC, Z80_goes(0xFC, F)); }

    Z80_HANDLER(_C7) { rst(op, PC, 0x00); }
    Z80_HANDLER(_CF) { rst(op, PC, 0x08); }
    Z80_HANDLER(_D7) { rst(op, PC, 0x10); }
    Z80_HANDLER(_DF) { rst(op, PC, 0x18); }
    Z80_HANDLER(_E7) { rst(op, PC, 0x20); }
    Z80_HANDLER(_EF) { rst(op, PC, 0x28); }
    Z80_HANDLER(_F7) { rst(op, PC, 0x30); }
    Z80_HANDLER(_FF) { rst(op, PC, 0x38); }

    Z80_HANDLER(_C6) { adds<X>(A, F, Z80_imm8(op, PC)); }
    Z80_HANDLER(_CE) { adcs<X>(A, F, Z80_imm8(op, PC)); }
    Z80_HANDLER(_D6) { subs<X>(A, F, Z80_imm8(op, PC)); }
    Z80_HANDLER(op_DE) { sbcs<X>(A, F, Z80_imm8(op, PC)); }
    Z80_HANDLER(_E6) { ands<X>(A, F, Z80_imm8(op, PC)); }
    Z80_HANDLER(_EE) { xors<X>(A, F, Z80_imm8(op, PC)); }
    Z80_HANDLER(_F6) { ors<X>(A, F, Z80_imm8(op, PC)); }
    Z80_HANDLER(_FE) { cps<X>(A, F, Z80_imm8(op, PC)); }

    Z80_PORT_HANDLER(_D3) {  // OUT (n),A
        uint8_t n = Z80_imm8(op, PC);
        if constexpr (X) _WZ = uint16_t(((n + 1) & 0xFF) | A << 8);
        Z80_outp(uint32_t(A) << 8 | n, A);
    }
    Z80_PORT_HANDLER(_DB) {  // IN A,(n): no flags
        uint8_t n = Z80_imm8(op, PC);
        const uint16_t port = uint16_t(A << 8 | n);
        if constexpr (X) _WZ = uint16_t(port + 1);
        A = uint8_t(Z80_inp(port));
    }

    Z80_HANDLER(_D9) {  // EXX: HL itself, never the selector
        exchange(_BC, _BC_);
        exchange(_DE, _DE_);
        exchange(_HL, _HL_);
    }
    // Without -exact a refused stack word leaves both as they were.
    Z80_HANDLER(_E3) {
        uint16_t v = Z80_rd16(_SP);
        if constexpr (X) {
            Z80_store16<X>(_SP, sel->w);
            sel->w = v;
            _WZ = v;
        } else if (Z80_wr16(_SP, sel->w)) {
            sel->w = v;
        }
    }
    Z80_HANDLER(_E9) { PC = sel->w; }
    // A real Z80 ignores DD and FD before EX DE,HL.
    Z80_HANDLER(_EB) { exchange(_DE, X ? _HL : sel->w); }
    Z80_HANDLER(_F9) { _SP = sel->w; }

    // Without -exact DI and EI touch only IFF1 and EI has no delay.
    Z80_HANDLER(_F3) {
        __IFF1 = 0;
        if constexpr (X) __IFF2 = 0;
    }
    Z80_HANDLER_ENDING(_FB, Z80_end_exact_port_instruction<X>, false) {
        __IFF1 = 1;
        if constexpr (X) {
            __IFF2 = 1;
            Z80_regs.ei_delay = 1;
            Z80_cut_chain();
        }
    }

    // clang-format off
    static constexpr Z80_step_page steps = {
    /*        x0   x1   x2   x3   x4   x5   x6   x7   x8   x9   xA   xB   xC   xD   xE   xF */
    /* 0x */ _00, _01, _02, _03, _04, _05, _06, _07, _08, _09, _0A, _0B, _0C, _0D, _0E, _0F,
    /* 1x */ _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _1A, _1B, _1C, _1D, _1E, _1F,
    /* 2x */ _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _2A, _2B, _2C, _2D, _2E, _2F,
    /* 3x */ _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _3A, _3B, _3C, _3D, _3E, _3F,
    /* 4x */ _40, _41, _42, _43, _44, _45, _46, _47, _48, _49, _4A, _4B, _4C, _4D, _4E, _4F,
    /* 5x */ _50, _51, _52, _53, _54, _55, _56, _57, _58, _59, _5A, _5B, _5C, _5D, _5E, _5F,
    /* 6x */ _60, _61, _62, _63, _64, _65, _66, _67, _68, _69, _6A, _6B, _6C, _6D, _6E, _6F,
    /* 7x */ _70, _71, _72, _73, _74, _75, _76, _77, _78, _79, _7A, _7B, _7C, _7D, _7E, _7F,
    /* 8x */ _80, _81, _82, _83, _84, _85, _86, _87, _88, _89, _8A, _8B, _8C, _8D, _8E, _8F,
    /* 9x */ _90, _91, _92, _93, _94, _95, _96, _97, _98, _99, _9A, _9B, _9C, _9D, _9E, _9F,
    /* Ax */ _A0, _A1, _A2, _A3, _A4, _A5, _A6, _A7, _A8, _A9, _AA, _AB, _AC, _AD, _AE, op_AF,
    /* Bx */ _B0, _B1, _B2, _B3, _B4, _B5, _B6, _B7, _B8, _B9, _BA, _BB, op_BC, _BD, _BE, _BF,
    /* Cx */ _C0, _C1, _C2, _C3, _C4, _C5, _C6, _C7, _C8, _C9, _CA, Z80_prefix<0xCB>, _CC, _CD, _CE, _CF,
    /* Dx */ _D0, _D1, _D2, _D3, _D4, _D5, _D6, _D7, _D8, _D9, _DA, _DB, _DC, Z80_prefix<0xDD>, op_DE, _DF,
    /* Ex */ _E0, _E1, _E2, _E3, _E4, _E5, _E6, _E7, _E8, _E9, _EA, _EB, _EC, Z80_prefix<0xED>, _EE, _EF,
    /* Fx */ _F0, _F1, _F2, _F3, _F4, _F5, _F6, _F7, _F8, _F9, _FA, _FB, _FC, Z80_prefix<0xFD>, _FE, _FF,
    };
    // clang-format on
};

}  // namespace

void Z80_ret(Z80_operand, Z80_pair*) { _PC = Z80_pop(); }

const Z80_page Z80_main_pages[2] = {Z80_chain_page<false, main_page<false>::steps>(),
                                    Z80_chain_page<true, main_page<true>::steps>()};
Z80_hot_tables Z80_hot = {Z80_main_pages[0], {}, {}, {}};

void (*const Z80_loop_chains[2])(unsigned pc, uint32_t left) = {Z80_loop_over<false, main_page<false>::steps>,
                                                                 Z80_loop_over<true, main_page<true>::steps>};

// T-states, and what a branch that goes costs more; prefixes are 0.
// clang-format off
constexpr Z80_cost_page Z80_main_costs = {
    //       x0  x1  x2  x3  x4  x5  x6  x7  x8  x9  xA  xB  xC  xD  xE  xF
    /* 0x */  4, 10,  7,  6,  4,  4,  7,  4,  4, 11,  7,  6,  4,  4,  7,  4,
    /* 1x */  8, 10,  7,  6,  4,  4,  7,  4, 12, 11,  7,  6,  4,  4,  7,  4,
    /* 2x */  7, 10, 16,  6,  4,  4,  7,  4,  7, 11, 16,  6,  4,  4,  7,  4,
    /* 3x */  7, 10, 13,  6, 11, 11, 10,  4,  7, 11, 13,  6,  4,  4,  7,  4,
    /* 4x */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* 5x */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* 6x */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* 7x */  7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,
    /* 8x */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* 9x */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* Ax */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* Bx */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* Cx */  5, 10, 10, 10, 10, 11,  7, 11,  5, 10, 10,  0, 10, 17,  7, 11,
    /* Dx */  5, 10, 10, 11, 10, 11,  7, 11,  5,  4, 10, 11, 10,  0,  7, 11,
    /* Ex */  5, 10, 10, 19, 10, 11,  7, 11,  5,  4, 10,  4, 10,  0,  7, 11,
    /* Fx */  5, 10, 10,  4, 10, 11,  7, 11,  5,  6, 10,  4, 10,  0,  7, 11,
};
constexpr Z80_cost_page Z80_main_taken = {
    //       x0  x1  x2  x3  x4  x5  x6  x7  x8  x9  xA  xB  xC  xD  xE  xF
    /* 0x */  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* 1x */  5,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* 2x */  5,  0,  0,  0,  0,  0,  0,  0,  5,  0,  0,  0,  0,  0,  0,  0,
    /* 3x */  5,  0,  0,  0,  0,  0,  0,  0,  5,  0,  0,  0,  0,  0,  0,  0,
    /* 4x */  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* 5x */  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* 6x */  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* 7x */  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* 8x */  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* 9x */  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* Ax */  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* Bx */  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* Cx */  6,  0,  0,  0,  7,  0,  0,  0,  6,  0,  0,  0,  7,  0,  0,  0,
    /* Dx */  6,  0,  0,  0,  7,  0,  0,  0,  6,  0,  0,  0,  7,  0,  0,  0,
    /* Ex */  6,  0,  0,  0,  7,  0,  0,  0,  6,  0,  0,  0,  7,  0,  0,  0,
    /* Fx */  6,  0,  0,  0,  7,  0,  0,  0,  6,  0,  0,  0,  7,  0,  0,  0,
};
// clang-format on
