// The ED page. Without -exact H, L and HL are the index selector (DD ED 42
// is SBC IX,BC) and a repeated block instruction runs to its end in one
// call; a real Z80 runs one pass at a time, PC back by 2, interruptible.
#include "z80_internal.h"

namespace {

inline uint8_t sz16(uint16_t r) {
    return uint8_t(((r >> 8) & Z80_FLAG_S) | (r ? 0 : Z80_FLAG_Z));
}

inline uint8_t odd(unsigned v) { return Z80_parity(uint8_t(v)) ? 0 : 1; }

template <bool X>
struct ed_page {
    // Without -exact the port is C with a zero high byte, and IN clears C.
    static uint16_t port_c() { return X ? _BC : _C; }

    static void in_c(uint8_t& r) {
        const uint8_t v = uint8_t(Z80_inp(port_c()));
        r = v;
        if constexpr (X) {
            _WZ = uint16_t(_BC + 1);
            Z80_set_f<X>(_F, uint8_t((_F & Z80_FLAG_C) | Z80_szp(v) | Z80_53(v)));
        } else {
            _F = uint8_t((_F & Z80_FLAGS_53) | Z80_szp(v));
        }
    }

    static void out_c(uint8_t v) {
        Z80_outp(port_c(), v);
        if constexpr (X) _WZ = uint16_t(_BC + 1);
    }

    static void sbch(Z80_pair* p, uint16_t rr) {
        unsigned a = p->w, c = _F & Z80_FLAG_C, r = (a - rr - c) & 0xFFFF;
        uint8_t f = uint8_t((X ? Z80_53(r >> 8) : _F & Z80_FLAGS_53) | sz16(uint16_t(r)) | Z80_FLAG_N);
        if ((rr & 0x0FFF) + c > (a & 0x0FFF)) f |= Z80_FLAG_H;
        if ((a ^ rr) & (a ^ r) & 0x8000) f |= Z80_FLAG_PV;
        if (rr + c > a) f |= Z80_FLAG_C;
        if constexpr (X) _WZ = uint16_t(a + 1);
        p->w = uint16_t(r);
        Z80_set_f<X>(_F, f);
    }

    static void adch(Z80_pair* p, uint16_t rr) {
        unsigned a = p->w, c = _F & Z80_FLAG_C, sum = a + rr + c, r = sum & 0xFFFF;
        uint8_t f = uint8_t((X ? Z80_53(r >> 8) : _F & Z80_FLAGS_53) | sz16(uint16_t(r)));
        if ((a & 0x0FFF) + (rr & 0x0FFF) + c > 0x0FFF) f |= Z80_FLAG_H;
        if (~(a ^ rr) & (a ^ r) & 0x8000) f |= Z80_FLAG_PV;
        if (sum > 0xFFFF) f |= Z80_FLAG_C;
        if constexpr (X) _WZ = uint16_t(a + 1);
        p->w = uint16_t(r);
        Z80_set_f<X>(_F, f);
    }

    // Without -exact RRD and RLD clear C.
    static void digitflags() {
        if constexpr (X) {
            _WZ = uint16_t(_HL + 1);
            Z80_set_f<X>(_F, uint8_t((_F & Z80_FLAG_C) | Z80_szp(_A) | Z80_53(_A)));
        } else {
            _F = uint8_t((_F & Z80_FLAGS_53) | Z80_szp(_A));
        }
    }

    // Without -exact only P/V changes.
    static void ld_a_with_iff2(uint8_t v) {
        _A = v;
        const uint8_t pv = __IFF2 ? Z80_FLAG_PV : 0;
        if constexpr (X)
            Z80_set_f<X>(_F, uint8_t((_F & Z80_FLAG_C) | Z80_sz(v) | Z80_53(v) | pv));
        else
            _F = uint8_t((_F & ~Z80_FLAG_PV) | pv);
    }

    // Without -exact P/V = 1 once BC is 0: the reverse of the manual's sense.
    static uint8_t bc_flag() { return (_BC != 0) == X ? Z80_FLAG_PV : 0; }

    static void repeat(Z80_operand op) {
        _PC = uint16_t(op.pc - 2);
        _WZ = uint16_t(_PC + 1);
        _F = uint8_t((_F & ~Z80_FLAGS_53) | Z80_53(_PC >> 8));
        Z80_repeats = 1;
    }

    static void ld_byte(int dir) {
        const uint8_t v = Z80_rd8(_HL);
        Z80_wr8(_DE, v);
        _HL = uint16_t(_HL + dir);
        _DE = uint16_t(_DE + dir);
        if constexpr (X) {
            const unsigned n = v + _A;
            _BC = uint16_t(_BC - 1);
            Z80_set_f<X>(_F, uint8_t((_F & (Z80_FLAG_S | Z80_FLAG_Z | Z80_FLAG_C)) | bc_flag() | (n & Z80_FLAG_3) |
                                 ((n << 4) & Z80_FLAG_5)));
        }
    }

    static void ldx(int dir) {
        if constexpr (X) {
            ld_byte(dir);
        } else {
            if (!Z80_writable(_DE)) return;
            ld_byte(dir);
            _BC = uint16_t(_BC - 1);
            _F = uint8_t((_F & ~(Z80_FLAG_H | Z80_FLAG_PV | Z80_FLAG_N)) | bc_flag());
        }
    }

    // Without -exact DE = HL + 1 fills with the first byte; BC = 0 copies none.
    static void ldxr(Z80_operand op, int dir) {
        if constexpr (X) {
            ld_byte(dir);
            if (_BC) repeat(op);
        } else {
            if (!Z80_writable(_DE)) return;
            Z80_repeats = _BC ? _BC - 1u : 0;
            for (unsigned k = _BC; k; k--) ld_byte(dir);
            _BC = 0;
            _F = uint8_t(_F & ~(Z80_FLAG_H | Z80_FLAG_PV | Z80_FLAG_N));
        }
    }

    static void cpx(int dir) {
        const uint8_t carry = uint8_t(_F & Z80_FLAG_C), v = Z80_rd8(_HL);
        const uint8_t r = Z80_subflags<X>(_A, _F, v, 0);
        _HL = uint16_t(_HL + dir);
        _BC = uint16_t(_BC - 1);
        if constexpr (X) {
            _WZ = uint16_t(_WZ + dir);
            const unsigned n = r - ((_F & Z80_FLAG_H) ? 1 : 0);
            _F = uint8_t((_F & ~(Z80_FLAG_C | Z80_FLAG_PV | Z80_FLAGS_53)) | carry | bc_flag() | (n & Z80_FLAG_3) |
                         ((n << 4) & Z80_FLAG_5));
        } else {
            _F = uint8_t((_F & ~(Z80_FLAG_C | Z80_FLAG_PV)) | carry | bc_flag());
        }
    }

    static void cpxr(Z80_operand op, int dir) {
        if constexpr (X) {
            cpx(dir);
            if (_BC && !(_F & Z80_FLAG_Z)) repeat(op);
        } else {
            uint32_t passes = 0;
            do cpx(dir), passes++;
            while (!(_F & (Z80_FLAG_PV | Z80_FLAG_Z)));
            Z80_repeats = passes - 1;
        }
    }

    // Without -exact only B, N and Z, and OUTI's port has B before its
    // decrement; a real Z80 outputs after it, and k is the byte plus C or L.
    static void count_b(uint8_t v, unsigned k) {
        _B = uint8_t(_B - 1);
        if constexpr (X) {
            const uint8_t hc = k > 0xFF ? Z80_FLAG_H | Z80_FLAG_C : 0;
            Z80_set_f<X>(_F, uint8_t(Z80_sz(_B) | Z80_53(_B) | (v & 0x80 ? Z80_FLAG_N : 0) | hc |
                                 Z80_parity(uint8_t((k & 7) ^ _B))));
        } else {
            _F = uint8_t((_F & ~Z80_FLAG_Z) | Z80_FLAG_N | (_B ? 0 : Z80_FLAG_Z));
        }
    }

    static uint8_t in_byte(int dir) {
        const uint8_t v = uint8_t(Z80_inp(_BC));
        Z80_wr8(_HL, v);
        if constexpr (X) _WZ = uint16_t(_BC + dir);
        _HL = uint16_t(_HL + dir);
        count_b(v, v + ((_C + dir) & 0xFF));
        return v;
    }

    static uint8_t out_byte(int dir) {
        const uint8_t v = Z80_rd8(_HL);
        if constexpr (X) {
            _B = uint8_t(_B - 1);
            Z80_outp(_BC, v);
            _B = uint8_t(_B + 1);
        } else {
            Z80_outp(_BC, v);
        }
        _HL = uint16_t(_HL + dir);
        count_b(v, v + _L);
        if constexpr (X) _WZ = uint16_t(_BC + dir);
        return v;
    }

    // A repeating pass of INIR or OTIR also changes P/V and H (found on real
    // chips: the extra cycles run B through the ALU once more).
    static void repeat_io(Z80_operand op, uint8_t v) {
        repeat(op);
        uint8_t f = _F;
        if (f & Z80_FLAG_C) {
            const bool down = v & 0x80;
            f ^= odd(uint8_t(down ? _B - 1 : _B + 1) & 7) ? Z80_FLAG_PV : 0;
            f = uint8_t((f & ~Z80_FLAG_H) | ((_B & 0x0F) == (down ? 0x00 : 0x0F) ? Z80_FLAG_H : 0));
        } else {
            f ^= odd(_B & 7) ? Z80_FLAG_PV : 0;
        }
        _F = f;
    }

    // Without -exact a read-only destination means the port is not even read.
    static void inx(int dir) {
        if (!X && !Z80_writable(_HL)) return;
        in_byte(dir);
    }

    static void inxr(Z80_operand op, int dir) {
        if constexpr (X) {
            const uint8_t v = in_byte(dir);
            if (_B) repeat_io(op, v);
        } else {
            if (!Z80_writable(_HL)) return;
            Z80_repeats = (_B ? _B : 256u) - 1;
            do in_byte(dir);
            while (_B);
        }
    }

    static void outxr(Z80_operand op, int dir) {
        if constexpr (X) {
            const uint8_t v = out_byte(dir);
            if (_B) repeat_io(op, v);
        } else {
            Z80_repeats = (_B ? _B : 256u) - 1;
            do out_byte(dir);
            while (_B);
        }
    }

    Z80_SYNCED_HANDLER(nop) {}

    Z80_PORT_HANDLER(_x40) { in_c(_B); }
    Z80_PORT_HANDLER(_x48) { in_c(_C); }
    Z80_PORT_HANDLER(_x50) { in_c(_D); }
    Z80_PORT_HANDLER(_x58) { in_c(_E); }
    Z80_PORT_HANDLER(_x60) { in_c(sel->b.h); }
    Z80_PORT_HANDLER(_x68) { in_c(sel->b.l); }
    Z80_PORT_HANDLER(_x70) { in_c(tmpv); }
    Z80_PORT_HANDLER(_x78) { in_c(_A); }

    Z80_PORT_HANDLER(_x41) { out_c(_B); }
    Z80_PORT_HANDLER(_x49) { out_c(_C); }
    Z80_PORT_HANDLER(_x51) { out_c(_D); }
    Z80_PORT_HANDLER(_x59) { out_c(_E); }
    Z80_PORT_HANDLER(_x61) { out_c(sel->b.h); }
    Z80_PORT_HANDLER(_x69) { out_c(sel->b.l); }
    Z80_PORT_HANDLER(_x71) { out_c(0); }
    Z80_PORT_HANDLER(_x79) { out_c(_A); }

    Z80_SYNCED_HANDLER(_x42) { sbch(sel, _BC); }
    Z80_SYNCED_HANDLER(_x52) { sbch(sel, _DE); }
    Z80_SYNCED_HANDLER(_x62) { sbch(sel, sel->w); }
    Z80_SYNCED_HANDLER(_x72) { sbch(sel, _SP); }
    Z80_SYNCED_HANDLER(_x4A) { adch(sel, _BC); }
    Z80_SYNCED_HANDLER(_x5A) { adch(sel, _DE); }
    Z80_SYNCED_HANDLER(_x6A) { adch(sel, sel->w); }
    Z80_SYNCED_HANDLER(_x7A) { adch(sel, _SP); }

    static uint16_t address(Z80_operand op) {
        const uint16_t nn = Z80_imm16(op, _PC);
        if constexpr (X) _WZ = uint16_t(nn + 1);
        return nn;
    }

    Z80_SYNCED_HANDLER(_x43) { Z80_store16<X>(address(op), _BC); }
    Z80_SYNCED_HANDLER(_x53) { Z80_store16<X>(address(op), _DE); }
    Z80_SYNCED_HANDLER(_x63) { Z80_store16<X>(address(op), sel->w); }
    Z80_SYNCED_HANDLER(_x73) { Z80_store16<X>(address(op), _SP); }

    Z80_SYNCED_HANDLER(_x4B) { _BC = Z80_rd16(address(op)); }
    Z80_SYNCED_HANDLER(_x5B) { _DE = Z80_rd16(address(op)); }
    Z80_SYNCED_HANDLER(_x6B) { sel->w = Z80_rd16(address(op)); }
    Z80_SYNCED_HANDLER(_x7B) { _SP = Z80_rd16(address(op)); }

    Z80_SYNCED_HANDLER(_x44) {  // NEG
        uint8_t old = _A, r = uint8_t(-old);
        uint8_t f = uint8_t((X ? Z80_53(r) : _F & Z80_FLAGS_53) | Z80_sz(r) | Z80_FLAG_N);
        if (old & 0x0F) f |= Z80_FLAG_H;
        if (r == 0x80) f |= Z80_FLAG_PV;
        if (old) f |= Z80_FLAG_C;
        _A = r;
        Z80_set_f<X>(_F, f);
    }

    // RETN; a real Z80's RETI and the undocumented copies do the same.
    Z80_HANDLER_ENDING(_x45, Z80_end_exact_port_instruction<X>, true) {
        _PC = Z80_pop();
        __IFF1 = __IFF2;
        if constexpr (X) {
            _WZ = _PC;
            Z80_cut_chain();
        }
    }
    Z80_SYNCED_HANDLER(_x4D) { _PC = Z80_pop(); }
    static constexpr Z80_step retn = X ? _x45 : _x4D;

    Z80_SYNCED_HANDLER(_x46) { __IM = 0; }
    Z80_SYNCED_HANDLER(_x56) { __IM = 1; }
    Z80_SYNCED_HANDLER(_x5E) { __IM = 2; }

    Z80_SYNCED_HANDLER(_x47) { _I = _A; }
    Z80_R_HANDLER(_x4F) { _R = _A; }
    Z80_SYNCED_HANDLER(_x57) { ld_a_with_iff2(_I); }
    Z80_R_HANDLER(_x5F) { ld_a_with_iff2(_R); }

    // Without -exact a read-only byte leaves A and F as well.
    Z80_SYNCED_HANDLER(_x67) {
        if (!X && !Z80_writable(_HL)) return;
        uint8_t* m = Z80_rmw(_HL);
        uint8_t old = *m;
        *m = uint8_t(_A << 4 | old >> 4);
        _A = uint8_t((_A & 0xF0) | (old & 0x0F));
        digitflags();
    }

    Z80_SYNCED_HANDLER(_x6F) {
        uint8_t* m = Z80_rmw(_HL);
        uint8_t old = *m;
        *m = uint8_t(old << 4 | (_A & 0x0F));
        _A = uint8_t((_A & 0xF0) | old >> 4);
        digitflags();
    }

    Z80_SYNCED_HANDLER(_xA0) { ldx(+1); }
    Z80_SYNCED_HANDLER(_xA8) { ldx(-1); }
    Z80_SYNCED_HANDLER(_xB0) { ldxr(op, +1); }
    Z80_SYNCED_HANDLER(_xB8) { ldxr(op, -1); }
    Z80_SYNCED_HANDLER(_xA1) { cpx(+1); }
    Z80_SYNCED_HANDLER(_xA9) { cpx(-1); }
    Z80_SYNCED_HANDLER(_xB1) { cpxr(op, +1); }
    Z80_SYNCED_HANDLER(_xB9) { cpxr(op, -1); }
    Z80_PORT_HANDLER(_xA2) { inx(+1); }
    Z80_PORT_HANDLER(_xAA) { inx(-1); }
    Z80_PORT_HANDLER(_xB2) { inxr(op, +1); }
    Z80_PORT_HANDLER(_xBA) { inxr(op, -1); }
    Z80_PORT_HANDLER(_xA3) { out_byte(+1); }
    Z80_PORT_HANDLER(_xAB) { out_byte(-1); }
    Z80_PORT_HANDLER(_xB3) { outxr(op, +1); }
    Z80_PORT_HANDLER(_xBB) { outxr(op, -1); }

    // clang-format off
    static constexpr Z80_step_page steps = {
        //       x0       x1       x2       x3       x4       x5       x6       x7       x8       x9       xA       xB       xC       xD       xE       xF
        /* 0x */ nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,
        /* 1x */ nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,
        /* 2x */ nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,
        /* 3x */ nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,
        /* 4x */ _x40,    _x41,    _x42,    _x43,    _x44,    _x45,    _x46,    _x47,    _x48,    _x49,    _x4A,    _x4B,    _x44, retn,    _x46,    _x4F,
        /* 5x */ _x50,    _x51,    _x52,    _x53,    _x44,    retn,     _x56,    _x57,    _x58,    _x59,    _x5A,    _x5B,    _x44,    retn,     _x5E,    _x5F,
        /* 6x */ _x60,    _x61,    _x62,    _x63,    _x44,    retn, X ? _x46 : _x56,    _x67,    _x68,    _x69,    _x6A,    _x6B,    _x44,    retn,     _x46,    _x6F,
        /* 7x */ _x70,    _x71,    _x72,    _x73,    _x44,    retn,     _x56,    nop,     _x78,    _x79,    _x7A,    _x7B,    _x44,    retn,     _x5E,    nop,
        /* 8x */ nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,
        /* 9x */ nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,
        /* Ax */ _xA0,    _xA1,    _xA2,    _xA3,    nop,     nop,     nop,     nop,     _xA8,    _xA9,    _xAA,    _xAB,    nop,     nop,     nop,     nop,
        /* Bx */ _xB0,    _xB1,    _xB2,    _xB3,    nop,     nop,     nop,     nop,     _xB8,    _xB9,    _xBA,    _xBB,    nop,     nop,     nop,     nop,
        /* Cx */ nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,
        /* Dx */ nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,
        /* Ex */ nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,
        /* Fx */ nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,     nop,
    };
    // clang-format on
};

}  // namespace

const Z80_page Z80_ed_pages[2] = {Z80_chain_page<false, ed_page<false>::steps>(),
                                  Z80_chain_page<true, ed_page<true>::steps>()};
Z80_page Z80_xredirect = Z80_ed_pages[0];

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
