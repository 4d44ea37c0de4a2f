// After DD or FD. Most bytes run the main page's handler with IX or IY as
// the selector; only the (HL) forms have handlers of their own, on (IX+d),
// where H and L stay the real H and L.
#include "z80_cb.h"

namespace {

inline uint16_t index_address(Z80_operand op, Z80_pair* sel) {
    return uint16_t(sel->w + int8_t(Z80_imm8(op)));
}

inline uint8_t index_byte(Z80_operand op, Z80_pair* sel) {
    return Z80_rd8(index_address(op, sel));
}

Z80_HANDLER(_i34) { incs(*Z80_rmw(index_address(op, sel))); }
Z80_HANDLER(_i35) { decs(*Z80_rmw(index_address(op, sel))); }

Z80_HANDLER(_i36) {
    uint16_t a = index_address(op, sel);
    uint8_t n = Z80_rd8(uint16_t(op.pc + 1));
    _PC = uint16_t(op.pc + 2);
    Z80_wr8(a, n);
}

Z80_HANDLER(_i46) { _B = index_byte(op, sel); }
Z80_HANDLER(_i4E) { _C = index_byte(op, sel); }
Z80_HANDLER(_i56) { _D = index_byte(op, sel); }
Z80_HANDLER(_i5E) { _E = index_byte(op, sel); }
Z80_HANDLER(_i66) { _H = index_byte(op, sel); }
Z80_HANDLER(_i6E) { _L = index_byte(op, sel); }
Z80_HANDLER(_i7E) { _A = index_byte(op, sel); }

Z80_HANDLER(_i70) { Z80_wr8(index_address(op, sel), _B); }
Z80_HANDLER(_i71) { Z80_wr8(index_address(op, sel), _C); }
Z80_HANDLER(_i72) { Z80_wr8(index_address(op, sel), _D); }
Z80_HANDLER(_i73) { Z80_wr8(index_address(op, sel), _E); }
Z80_HANDLER(_i74) { Z80_wr8(index_address(op, sel), _H); }
Z80_HANDLER(_i75) { Z80_wr8(index_address(op, sel), _L); }
Z80_HANDLER(_i77) { Z80_wr8(index_address(op, sel), _A); }

Z80_HANDLER(_i86) { adds(index_byte(op, sel)); }
Z80_HANDLER(_i8E) { adcs(index_byte(op, sel)); }
Z80_HANDLER(_i96) { subs(index_byte(op, sel)); }
Z80_HANDLER(_i9E) { sbcs(index_byte(op, sel)); }
Z80_HANDLER(_iA6) { ands(index_byte(op, sel)); }
Z80_HANDLER(_iAE) { xors(index_byte(op, sel)); }
Z80_HANDLER(_iB6) { ors(index_byte(op, sel)); }
Z80_HANDLER(_iBE) { cps(index_byte(op, sel)); }

// ---- DDCB page ---------------------------------------------------------------

void _ia00(uint8_t* t) { cb_operation<0x00>(*t); }
void _ia08(uint8_t* t) { cb_operation<0x08>(*t); }
void _ia10(uint8_t* t) { cb_operation<0x10>(*t); }
void _ia18(uint8_t* t) { cb_operation<0x18>(*t); }
void _ia20(uint8_t* t) { cb_operation<0x20>(*t); }
void _ia28(uint8_t* t) { cb_operation<0x28>(*t); }
void _ia30(uint8_t* t) { cb_operation<0x30>(*t); }
void _ia38(uint8_t* t) { cb_operation<0x38>(*t); }

void _ia40(uint8_t* t) { cb_operation<0x40>(*t); }
void _ia48(uint8_t* t) { cb_operation<0x48>(*t); }
void _ia50(uint8_t* t) { cb_operation<0x50>(*t); }
void _ia58(uint8_t* t) { cb_operation<0x58>(*t); }
void _ia60(uint8_t* t) { cb_operation<0x60>(*t); }
void _ia68(uint8_t* t) { cb_operation<0x68>(*t); }
void _ia70(uint8_t* t) { cb_operation<0x70>(*t); }
void _ia78(uint8_t* t) { cb_operation<0x78>(*t); }

void _ia80(uint8_t* t) { cb_operation<0x80>(*t); }
void _ia88(uint8_t* t) { cb_operation<0x88>(*t); }
void _ia90(uint8_t* t) { cb_operation<0x90>(*t); }
void _ia98(uint8_t* t) { cb_operation<0x98>(*t); }
void _iaA0(uint8_t* t) { cb_operation<0xA0>(*t); }
void _iaA8(uint8_t* t) { cb_operation<0xA8>(*t); }
void _iaB0(uint8_t* t) { cb_operation<0xB0>(*t); }
void _iaB8(uint8_t* t) { cb_operation<0xB8>(*t); }

void _iaC0(uint8_t* t) { cb_operation<0xC0>(*t); }
void _iaC8(uint8_t* t) { cb_operation<0xC8>(*t); }
void _iaD0(uint8_t* t) { cb_operation<0xD0>(*t); }
void _iaD8(uint8_t* t) { cb_operation<0xD8>(*t); }
void _iaE0(uint8_t* t) { cb_operation<0xE0>(*t); }
void _iaE8(uint8_t* t) { cb_operation<0xE8>(*t); }
void _iaF0(uint8_t* t) { cb_operation<0xF0>(*t); }
void _iaF8(uint8_t* t) { cb_operation<0xF8>(*t); }

uint8_t* const ddcb_registers[8] = {&_B, &_C, &_D, &_E, &_H, &_L, nullptr, &_A};

}  // namespace

// A register target gets a copy, and memory is never written.
Z80_HANDLER(_iCB) {
    uint16_t a = index_address(op, sel);
    uint8_t code = Z80_rd8(uint16_t(op.pc + 1));
    _PC = uint16_t(op.pc + 2);
    uint8_t* target = ddcb_registers[code & 7];
    if (target) {
        *target = Z80_rd8(a);
    } else if (Z80_writable(a) || (code & 0xC0) == 0x40) {
        target = Z80_host(a);
    } else {
        tmpv = Z80_rd8(a);
        target = &tmpv;
    }
    Z80_iaredirect[code >> 3](target);
}

// clang-format off
Z80_handler Z80_iredirect[256] = {
    //       x0     x1     x2     x3     x4     x5     x6     x7     x8     x9     xA     xB     xC     xD     xE     xF
    /* 0x */ _00,   _01,   _02,   _03,   _04,   _05,   _06,   _07,   _08,   _09,   _0A,   _0B,   _0C,   _0D,   _0E,   _0F,
    /* 1x */ _10,   _11,   _12,   _13,   _14,   _15,   _16,   _17,   _18,   _19,   _1A,   _1B,   _1C,   _1D,   _1E,   _1F,
    /* 2x */ _20,   _21,   _22,   _23,   _24,   _25,   _26,   _27,   _28,   _29,   _2A,   _2B,   _2C,   _2D,   _2E,   _2F,
    /* 3x */ _30,   _31,   _32,   _33,   _i34,  _i35,  _i36,  _37,   _38,   _39,   _3A,   _3B,   _3C,   _3D,   _3E,   _3F,
    /* 4x */ _40,   _41,   _42,   _43,   _44,   _45,   _i46,  _47,   _48,   _49,   _4A,   _4B,   _4C,   _4D,   _i4E,  _4F,
    /* 5x */ _50,   _51,   _52,   _53,   _54,   _55,   _i56,  _57,   _58,   _59,   _5A,   _5B,   _5C,   _5D,   _i5E,  _5F,
    /* 6x */ _60,   _61,   _62,   _63,   _64,   _65,   _i66,  _67,   _68,   _69,   _6A,   _6B,   _6C,   _6D,   _i6E,  _6F,
    /* 7x */ _i70,  _i71,  _i72,  _i73,  _i74,  _i75,  _76,   _i77,  _78,   _79,   _7A,   _7B,   _7C,   _7D,   _i7E,  _7F,
    /* 8x */ _80,   _81,   _82,   _83,   _84,   _85,   _i86,  _87,   _88,   _89,   _8A,   _8B,   _8C,   _8D,   _i8E,  _8F,
    /* 9x */ _90,   _91,   _92,   _93,   _94,   _95,   _i96,  _97,   _98,   _99,   _9A,   _9B,   _9C,   _9D,   _i9E,  _9F,
    /* Ax */ _A0,   _A1,   _A2,   _A3,   _A4,   _A5,   _iA6,  _A7,   _A8,   _A9,   _AA,   _AB,   _AC,   _AD,   _iAE,  op_AF,
    /* Bx */ _B0,   _B1,   _B2,   _B3,   _B4,   _B5,   _iB6,  _B7,   _B8,   _B9,   _BA,   _BB,   op_BC, _BD,   _iBE,  _BF,
    /* Cx */ _C0,   _C1,   _C2,   _C3,   _C4,   _C5,   _C6,   _C7,   _C8,   _C9,   _CA,   _iCB,  _CC,   _CD,   _CE,   _CF,
    /* Dx */ _D0,   _D1,   _D2,   _D3,   _D4,   _D5,   _D6,   _D7,   _D8,   _D9,   _DA,   _DB,   _DC,   _DD,   op_DE, _DF,
    /* Ex */ _E0,   _E1,   _E2,   _E3,   _E4,   _E5,   _E6,   _E7,   _E8,   _E9,   _EA,   _EB,   _EC,   _ED,   _EE,   _EF,
    /* Fx */ _F0,   _F1,   _F2,   _F3,   _F4,   _F5,   _F6,   _F7,   _F8,   _F9,   _FA,   _FB,   _FC,   _FD,   _FE,   _FF,};

Z80_ia_handler Z80_iaredirect[32] = {
    //       x0     x8
    /* 0x */ _ia00, _ia08,
    /* 1x */ _ia10, _ia18,
    /* 2x */ _ia20, _ia28,
    /* 3x */ _ia30, _ia38,
    /* 4x */ _ia40, _ia48,
    /* 5x */ _ia50, _ia58,
    /* 6x */ _ia60, _ia68,
    /* 7x */ _ia70, _ia78,
    /* 8x */ _ia80, _ia88,
    /* 9x */ _ia90, _ia98,
    /* Ax */ _iaA0, _iaA8,
    /* Bx */ _iaB0, _iaB8,
    /* Cx */ _iaC0, _iaC8,
    /* Dx */ _iaD0, _iaD8,
    /* Ex */ _iaE0, _iaE8,
    /* Fx */ _iaF0, _iaF8,
};
// clang-format on

// 0: the main page's cost and the prefix's 4.
constexpr Z80_cost_page make_index_costs() {
    Z80_cost_page p{};
    for (unsigned code = 0x40; code < 0xC0; code++) {
        const bool memory = (code & 7) == 6 || (code >= 0x70 && code < 0x78);
        if (memory && code != 0x76) p[code] = 19;
    }
    p[0x34] = p[0x35] = 23;
    p[0x36] = 19;
    return p;
}
constexpr Z80_cost_page Z80_index_costs = make_index_costs();

uint32_t Z80_ddcb_cost(uint8_t code) { return (code & 0xC0) == 0x40 ? 20 : 23; }
