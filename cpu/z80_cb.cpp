// The CB page. Rotates and shifts of a read-only (HL) still set their flags
// (through tmpv); RES and SET are plain guarded writes.
#include "z80_cb.h"

namespace {

template <int code>
inline void cb(Z80_pair* sel) {
    constexpr int r = code & 7;
    if constexpr (r != rM) {
        cb_operation<code>(reg<r>(sel));
    } else if constexpr (code < 0x40) {
        cb_operation<code>(*Z80_rmw(_HL));
    } else {
        uint8_t v = Z80_rd8(_HL);
        cb_operation<code>(v);
        if constexpr (code >= 0x80) Z80_wr8(_HL, v);
    }
}

}  // namespace

// clang-format off
// RLC
Z80_HANDLER(_a00) { cb<0x00>(sel); }
Z80_HANDLER(_a01) { cb<0x01>(sel); }
Z80_HANDLER(_a02) { cb<0x02>(sel); }
Z80_HANDLER(_a03) { cb<0x03>(sel); }
Z80_HANDLER(_a04) { cb<0x04>(sel); }
Z80_HANDLER(_a05) { cb<0x05>(sel); }
Z80_HANDLER(_a06) { cb<0x06>(sel); }
Z80_HANDLER(_a07) { cb<0x07>(sel); }

// RRC
Z80_HANDLER(_a08) { cb<0x08>(sel); }
Z80_HANDLER(_a09) { cb<0x09>(sel); }
Z80_HANDLER(_a0A) { cb<0x0A>(sel); }
Z80_HANDLER(_a0B) { cb<0x0B>(sel); }
Z80_HANDLER(_a0C) { cb<0x0C>(sel); }
Z80_HANDLER(_a0D) { cb<0x0D>(sel); }
Z80_HANDLER(_a0E) { cb<0x0E>(sel); }
Z80_HANDLER(_a0F) { cb<0x0F>(sel); }

// RL
Z80_HANDLER(_a10) { cb<0x10>(sel); }
Z80_HANDLER(_a11) { cb<0x11>(sel); }
Z80_HANDLER(_a12) { cb<0x12>(sel); }
Z80_HANDLER(_a13) { cb<0x13>(sel); }
Z80_HANDLER(_a14) { cb<0x14>(sel); }
Z80_HANDLER(_a15) { cb<0x15>(sel); }
Z80_HANDLER(_a16) { cb<0x16>(sel); }
Z80_HANDLER(_a17) { cb<0x17>(sel); }

// RR
Z80_HANDLER(_a18) { cb<0x18>(sel); }
Z80_HANDLER(_a19) { cb<0x19>(sel); }
Z80_HANDLER(_a1A) { cb<0x1A>(sel); }
Z80_HANDLER(_a1B) { cb<0x1B>(sel); }
Z80_HANDLER(_a1C) { cb<0x1C>(sel); }
Z80_HANDLER(_a1D) { cb<0x1D>(sel); }
Z80_HANDLER(_a1E) { cb<0x1E>(sel); }
Z80_HANDLER(_a1F) { cb<0x1F>(sel); }

// SLA
Z80_HANDLER(_a20) { cb<0x20>(sel); }
Z80_HANDLER(_a21) { cb<0x21>(sel); }
Z80_HANDLER(_a22) { cb<0x22>(sel); }
Z80_HANDLER(_a23) { cb<0x23>(sel); }
Z80_HANDLER(_a24) { cb<0x24>(sel); }
Z80_HANDLER(_a25) { cb<0x25>(sel); }
Z80_HANDLER(_a26) { cb<0x26>(sel); }
Z80_HANDLER(_a27) { cb<0x27>(sel); }

// SRA
Z80_HANDLER(_a28) { cb<0x28>(sel); }
Z80_HANDLER(_a29) { cb<0x29>(sel); }
Z80_HANDLER(_a2A) { cb<0x2A>(sel); }
Z80_HANDLER(_a2B) { cb<0x2B>(sel); }
Z80_HANDLER(_a2C) { cb<0x2C>(sel); }
Z80_HANDLER(_a2D) { cb<0x2D>(sel); }
Z80_HANDLER(_a2E) { cb<0x2E>(sel); }
Z80_HANDLER(_a2F) { cb<0x2F>(sel); }

// SLL
Z80_HANDLER(_a30) { cb<0x30>(sel); }
Z80_HANDLER(_a31) { cb<0x31>(sel); }
Z80_HANDLER(_a32) { cb<0x32>(sel); }
Z80_HANDLER(_a33) { cb<0x33>(sel); }
Z80_HANDLER(_a34) { cb<0x34>(sel); }
Z80_HANDLER(_a35) { cb<0x35>(sel); }
Z80_HANDLER(_a36) { cb<0x36>(sel); }
Z80_HANDLER(_a37) { cb<0x37>(sel); }

// SRL
Z80_HANDLER(_a38) { cb<0x38>(sel); }
Z80_HANDLER(_a39) { cb<0x39>(sel); }
Z80_HANDLER(_a3A) { cb<0x3A>(sel); }
Z80_HANDLER(_a3B) { cb<0x3B>(sel); }
Z80_HANDLER(_a3C) { cb<0x3C>(sel); }
Z80_HANDLER(_a3D) { cb<0x3D>(sel); }
Z80_HANDLER(_a3E) { cb<0x3E>(sel); }
Z80_HANDLER(_a3F) { cb<0x3F>(sel); }

// BIT 0
Z80_HANDLER(_a40) { cb<0x40>(sel); }
Z80_HANDLER(_a41) { cb<0x41>(sel); }
Z80_HANDLER(_a42) { cb<0x42>(sel); }
Z80_HANDLER(_a43) { cb<0x43>(sel); }
Z80_HANDLER(_a44) { cb<0x44>(sel); }
Z80_HANDLER(_a45) { cb<0x45>(sel); }
Z80_HANDLER(_a46) { cb<0x46>(sel); }
Z80_HANDLER(_a47) { cb<0x47>(sel); }

// BIT 1
Z80_HANDLER(_a48) { cb<0x48>(sel); }
Z80_HANDLER(_a49) { cb<0x49>(sel); }
Z80_HANDLER(_a4A) { cb<0x4A>(sel); }
Z80_HANDLER(_a4B) { cb<0x4B>(sel); }
Z80_HANDLER(_a4C) { cb<0x4C>(sel); }
Z80_HANDLER(_a4D) { cb<0x4D>(sel); }
Z80_HANDLER(_a4E) { cb<0x4E>(sel); }
Z80_HANDLER(_a4F) { cb<0x4F>(sel); }

// BIT 2
Z80_HANDLER(_a50) { cb<0x50>(sel); }
Z80_HANDLER(_a51) { cb<0x51>(sel); }
Z80_HANDLER(_a52) { cb<0x52>(sel); }
Z80_HANDLER(_a53) { cb<0x53>(sel); }
Z80_HANDLER(_a54) { cb<0x54>(sel); }
Z80_HANDLER(_a55) { cb<0x55>(sel); }
Z80_HANDLER(_a56) { cb<0x56>(sel); }
Z80_HANDLER(_a57) { cb<0x57>(sel); }

// BIT 3
Z80_HANDLER(_a58) { cb<0x58>(sel); }
Z80_HANDLER(_a59) { cb<0x59>(sel); }
Z80_HANDLER(_a5A) { cb<0x5A>(sel); }
Z80_HANDLER(_a5B) { cb<0x5B>(sel); }
Z80_HANDLER(_a5C) { cb<0x5C>(sel); }
Z80_HANDLER(_a5D) { cb<0x5D>(sel); }
Z80_HANDLER(_a5E) { cb<0x5E>(sel); }
Z80_HANDLER(_a5F) { cb<0x5F>(sel); }

// BIT 4
Z80_HANDLER(_a60) { cb<0x60>(sel); }
Z80_HANDLER(_a61) { cb<0x61>(sel); }
Z80_HANDLER(_a62) { cb<0x62>(sel); }
Z80_HANDLER(_a63) { cb<0x63>(sel); }
Z80_HANDLER(_a64) { cb<0x64>(sel); }
Z80_HANDLER(_a65) { cb<0x65>(sel); }
Z80_HANDLER(_a66) { cb<0x66>(sel); }
Z80_HANDLER(_a67) { cb<0x67>(sel); }

// BIT 5
Z80_HANDLER(_a68) { cb<0x68>(sel); }
Z80_HANDLER(_a69) { cb<0x69>(sel); }
Z80_HANDLER(_a6A) { cb<0x6A>(sel); }
Z80_HANDLER(_a6B) { cb<0x6B>(sel); }
Z80_HANDLER(_a6C) { cb<0x6C>(sel); }
Z80_HANDLER(_a6D) { cb<0x6D>(sel); }
Z80_HANDLER(_a6E) { cb<0x6E>(sel); }
Z80_HANDLER(_a6F) { cb<0x6F>(sel); }

// BIT 6
Z80_HANDLER(_a70) { cb<0x70>(sel); }
Z80_HANDLER(_a71) { cb<0x71>(sel); }
Z80_HANDLER(_a72) { cb<0x72>(sel); }
Z80_HANDLER(_a73) { cb<0x73>(sel); }
Z80_HANDLER(_a74) { cb<0x74>(sel); }
Z80_HANDLER(_a75) { cb<0x75>(sel); }
Z80_HANDLER(_a76) { cb<0x76>(sel); }
Z80_HANDLER(_a77) { cb<0x77>(sel); }

// BIT 7
Z80_HANDLER(_a78) { cb<0x78>(sel); }
Z80_HANDLER(_a79) { cb<0x79>(sel); }
Z80_HANDLER(_a7A) { cb<0x7A>(sel); }
Z80_HANDLER(_a7B) { cb<0x7B>(sel); }
Z80_HANDLER(_a7C) { cb<0x7C>(sel); }
Z80_HANDLER(_a7D) { cb<0x7D>(sel); }
Z80_HANDLER(_a7E) { cb<0x7E>(sel); }
Z80_HANDLER(_a7F) { cb<0x7F>(sel); }

// RES 0
Z80_HANDLER(_a80) { cb<0x80>(sel); }
Z80_HANDLER(_a81) { cb<0x81>(sel); }
Z80_HANDLER(_a82) { cb<0x82>(sel); }
Z80_HANDLER(_a83) { cb<0x83>(sel); }
Z80_HANDLER(_a84) { cb<0x84>(sel); }
Z80_HANDLER(_a85) { cb<0x85>(sel); }
Z80_HANDLER(_a86) { cb<0x86>(sel); }
Z80_HANDLER(_a87) { cb<0x87>(sel); }

// RES 1
Z80_HANDLER(_a88) { cb<0x88>(sel); }
Z80_HANDLER(_a89) { cb<0x89>(sel); }
Z80_HANDLER(_a8A) { cb<0x8A>(sel); }
Z80_HANDLER(_a8B) { cb<0x8B>(sel); }
Z80_HANDLER(_a8C) { cb<0x8C>(sel); }
Z80_HANDLER(_a8D) { cb<0x8D>(sel); }
Z80_HANDLER(_a8E) { cb<0x8E>(sel); }
Z80_HANDLER(_a8F) { cb<0x8F>(sel); }

// RES 2
Z80_HANDLER(_a90) { cb<0x90>(sel); }
Z80_HANDLER(_a91) { cb<0x91>(sel); }
Z80_HANDLER(_a92) { cb<0x92>(sel); }
Z80_HANDLER(_a93) { cb<0x93>(sel); }
Z80_HANDLER(_a94) { cb<0x94>(sel); }
Z80_HANDLER(_a95) { cb<0x95>(sel); }
Z80_HANDLER(_a96) { cb<0x96>(sel); }
Z80_HANDLER(_a97) { cb<0x97>(sel); }

// RES 3
Z80_HANDLER(_a98) { cb<0x98>(sel); }
Z80_HANDLER(_a99) { cb<0x99>(sel); }
Z80_HANDLER(_a9A) { cb<0x9A>(sel); }
Z80_HANDLER(_a9B) { cb<0x9B>(sel); }
Z80_HANDLER(_a9C) { cb<0x9C>(sel); }
Z80_HANDLER(_a9D) { cb<0x9D>(sel); }
Z80_HANDLER(_a9E) { cb<0x9E>(sel); }
Z80_HANDLER(_a9F) { cb<0x9F>(sel); }

// RES 4
Z80_HANDLER(_aA0) { cb<0xA0>(sel); }
Z80_HANDLER(_aA1) { cb<0xA1>(sel); }
Z80_HANDLER(_aA2) { cb<0xA2>(sel); }
Z80_HANDLER(_aA3) { cb<0xA3>(sel); }
Z80_HANDLER(_aA4) { cb<0xA4>(sel); }
Z80_HANDLER(_aA5) { cb<0xA5>(sel); }
Z80_HANDLER(_aA6) { cb<0xA6>(sel); }
Z80_HANDLER(_aA7) { cb<0xA7>(sel); }

// RES 5
Z80_HANDLER(_aA8) { cb<0xA8>(sel); }
Z80_HANDLER(_aA9) { cb<0xA9>(sel); }
Z80_HANDLER(_aAA) { cb<0xAA>(sel); }
Z80_HANDLER(_aAB) { cb<0xAB>(sel); }
Z80_HANDLER(_aAC) { cb<0xAC>(sel); }
Z80_HANDLER(_aAD) { cb<0xAD>(sel); }
Z80_HANDLER(_aAE) { cb<0xAE>(sel); }
Z80_HANDLER(_aAF) { cb<0xAF>(sel); }

// RES 6
Z80_HANDLER(_aB0) { cb<0xB0>(sel); }
Z80_HANDLER(_aB1) { cb<0xB1>(sel); }
Z80_HANDLER(_aB2) { cb<0xB2>(sel); }
Z80_HANDLER(_aB3) { cb<0xB3>(sel); }
Z80_HANDLER(_aB4) { cb<0xB4>(sel); }
Z80_HANDLER(_aB5) { cb<0xB5>(sel); }
Z80_HANDLER(_aB6) { cb<0xB6>(sel); }
Z80_HANDLER(_aB7) { cb<0xB7>(sel); }

// RES 7
Z80_HANDLER(_aB8) { cb<0xB8>(sel); }
Z80_HANDLER(_aB9) { cb<0xB9>(sel); }
Z80_HANDLER(_aBA) { cb<0xBA>(sel); }
Z80_HANDLER(_aBB) { cb<0xBB>(sel); }
Z80_HANDLER(_aBC) { cb<0xBC>(sel); }
Z80_HANDLER(_aBD) { cb<0xBD>(sel); }
Z80_HANDLER(_aBE) { cb<0xBE>(sel); }
Z80_HANDLER(_aBF) { cb<0xBF>(sel); }

// SET 0
Z80_HANDLER(_aC0) { cb<0xC0>(sel); }
Z80_HANDLER(_aC1) { cb<0xC1>(sel); }
Z80_HANDLER(_aC2) { cb<0xC2>(sel); }
Z80_HANDLER(_aC3) { cb<0xC3>(sel); }
Z80_HANDLER(_aC4) { cb<0xC4>(sel); }
Z80_HANDLER(_aC5) { cb<0xC5>(sel); }
Z80_HANDLER(_aC6) { cb<0xC6>(sel); }
Z80_HANDLER(_aC7) { cb<0xC7>(sel); }

// SET 1
Z80_HANDLER(_aC8) { cb<0xC8>(sel); }
Z80_HANDLER(_aC9) { cb<0xC9>(sel); }
Z80_HANDLER(_aCA) { cb<0xCA>(sel); }
Z80_HANDLER(_aCB) { cb<0xCB>(sel); }
Z80_HANDLER(_aCC) { cb<0xCC>(sel); }
Z80_HANDLER(_aCD) { cb<0xCD>(sel); }
Z80_HANDLER(_aCE) { cb<0xCE>(sel); }
Z80_HANDLER(_aCF) { cb<0xCF>(sel); }

// SET 2
Z80_HANDLER(_aD0) { cb<0xD0>(sel); }
Z80_HANDLER(_aD1) { cb<0xD1>(sel); }
Z80_HANDLER(_aD2) { cb<0xD2>(sel); }
Z80_HANDLER(_aD3) { cb<0xD3>(sel); }
Z80_HANDLER(_aD4) { cb<0xD4>(sel); }
Z80_HANDLER(_aD5) { cb<0xD5>(sel); }
Z80_HANDLER(_aD6) { cb<0xD6>(sel); }
Z80_HANDLER(_aD7) { cb<0xD7>(sel); }

// SET 3
Z80_HANDLER(_aD8) { cb<0xD8>(sel); }
Z80_HANDLER(_aD9) { cb<0xD9>(sel); }
Z80_HANDLER(_aDA) { cb<0xDA>(sel); }
Z80_HANDLER(_aDB) { cb<0xDB>(sel); }
Z80_HANDLER(_aDC) { cb<0xDC>(sel); }
Z80_HANDLER(_aDD) { cb<0xDD>(sel); }
Z80_HANDLER(_aDE) { cb<0xDE>(sel); }
Z80_HANDLER(_aDF) { cb<0xDF>(sel); }

// SET 4
Z80_HANDLER(_aE0) { cb<0xE0>(sel); }
Z80_HANDLER(_aE1) { cb<0xE1>(sel); }
Z80_HANDLER(_aE2) { cb<0xE2>(sel); }
Z80_HANDLER(_aE3) { cb<0xE3>(sel); }
Z80_HANDLER(_aE4) { cb<0xE4>(sel); }
Z80_HANDLER(_aE5) { cb<0xE5>(sel); }
Z80_HANDLER(_aE6) { cb<0xE6>(sel); }
Z80_HANDLER(_aE7) { cb<0xE7>(sel); }

// SET 5
Z80_HANDLER(_aE8) { cb<0xE8>(sel); }
Z80_HANDLER(_aE9) { cb<0xE9>(sel); }
Z80_HANDLER(_aEA) { cb<0xEA>(sel); }
Z80_HANDLER(_aEB) { cb<0xEB>(sel); }
Z80_HANDLER(_aEC) { cb<0xEC>(sel); }
Z80_HANDLER(_aED) { cb<0xED>(sel); }
Z80_HANDLER(_aEE) { cb<0xEE>(sel); }
Z80_HANDLER(_aEF) { cb<0xEF>(sel); }

// SET 6
Z80_HANDLER(_aF0) { cb<0xF0>(sel); }
Z80_HANDLER(_aF1) { cb<0xF1>(sel); }
Z80_HANDLER(_aF2) { cb<0xF2>(sel); }
Z80_HANDLER(_aF3) { cb<0xF3>(sel); }
Z80_HANDLER(_aF4) { cb<0xF4>(sel); }
Z80_HANDLER(_aF5) { cb<0xF5>(sel); }
Z80_HANDLER(_aF6) { cb<0xF6>(sel); }
Z80_HANDLER(_aF7) { cb<0xF7>(sel); }

// SET 7
Z80_HANDLER(_aF8) { cb<0xF8>(sel); }
Z80_HANDLER(_aF9) { cb<0xF9>(sel); }
Z80_HANDLER(_aFA) { cb<0xFA>(sel); }
Z80_HANDLER(_aFB) { cb<0xFB>(sel); }
Z80_HANDLER(_aFC) { cb<0xFC>(sel); }
Z80_HANDLER(_aFD) { cb<0xFD>(sel); }
Z80_HANDLER(_aFE) { cb<0xFE>(sel); }
Z80_HANDLER(_aFF) { cb<0xFF>(sel); }
// clang-format on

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

constexpr Z80_cost_page make_cb_costs() {
    Z80_cost_page p{};
    for (unsigned code = 0; code < 256; code++) {
        const bool memory = (code & 7) == 6, bit = (code & 0xC0) == 0x40;
        p[code] = memory ? (bit ? 12 : 15) : 8;
    }
    return p;
}
constexpr Z80_cost_page Z80_cb_costs = make_cb_costs();
