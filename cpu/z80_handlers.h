// Declarations of the main page's and the CB page's handlers, so that the
// tables of the other pages can reuse them by name.
#pragma once

#include "z80.h"

// The type of a handler function (Z80_handler is a pointer to one).
using Z80_handler_fn = void(const uint8_t* at, uint16_t pc, Z80_pair* sel, uint32_t left);

// Main page: _00 to _FF, named after the opcode. AF, BC and DE would
// collide with the register names _AF, _BC and _DE, so those three
// handlers are op_AF, op_BC and op_DE.
Z80_handler_fn _00, _01, _02, _03, _04, _05, _06, _07, _08, _09, _0A, _0B, _0C, _0D, _0E, _0F;
Z80_handler_fn _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _1A, _1B, _1C, _1D, _1E, _1F;
Z80_handler_fn _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _2A, _2B, _2C, _2D, _2E, _2F;
Z80_handler_fn _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _3A, _3B, _3C, _3D, _3E, _3F;
Z80_handler_fn _40, _41, _42, _43, _44, _45, _46, _47, _48, _49, _4A, _4B, _4C, _4D, _4E, _4F;
Z80_handler_fn _50, _51, _52, _53, _54, _55, _56, _57, _58, _59, _5A, _5B, _5C, _5D, _5E, _5F;
Z80_handler_fn _60, _61, _62, _63, _64, _65, _66, _67, _68, _69, _6A, _6B, _6C, _6D, _6E, _6F;
Z80_handler_fn _70, _71, _72, _73, _74, _75, _76, _77, _78, _79, _7A, _7B, _7C, _7D, _7E, _7F;
Z80_handler_fn _80, _81, _82, _83, _84, _85, _86, _87, _88, _89, _8A, _8B, _8C, _8D, _8E, _8F;
Z80_handler_fn _90, _91, _92, _93, _94, _95, _96, _97, _98, _99, _9A, _9B, _9C, _9D, _9E, _9F;
Z80_handler_fn _A0, _A1, _A2, _A3, _A4, _A5, _A6, _A7, _A8, _A9, _AA, _AB, _AC, _AD, _AE, op_AF;
Z80_handler_fn _B0, _B1, _B2, _B3, _B4, _B5, _B6, _B7, _B8, _B9, _BA, _BB, op_BC, _BD, _BE, _BF;
Z80_handler_fn _C0, _C1, _C2, _C3, _C4, _C5, _C6, _C7, _C8, _C9, _CA, _CB, _CC, _CD, _CE, _CF;
Z80_handler_fn _D0, _D1, _D2, _D3, _D4, _D5, _D6, _D7, _D8, _D9, _DA, _DB, _DC, _DD, op_DE, _DF;
Z80_handler_fn _E0, _E1, _E2, _E3, _E4, _E5, _E6, _E7, _E8, _E9, _EA, _EB, _EC, _ED, _EE, _EF;
Z80_handler_fn _F0, _F1, _F2, _F3, _F4, _F5, _F6, _F7, _F8, _F9, _FA, _FB, _FC, _FD, _FE, _FF;

// CB page: _a00 to _aFF, named after the byte that follows CB.
Z80_handler_fn _a00, _a01, _a02, _a03, _a04, _a05, _a06, _a07, _a08, _a09, _a0A, _a0B, _a0C, _a0D, _a0E, _a0F;
Z80_handler_fn _a10, _a11, _a12, _a13, _a14, _a15, _a16, _a17, _a18, _a19, _a1A, _a1B, _a1C, _a1D, _a1E, _a1F;
Z80_handler_fn _a20, _a21, _a22, _a23, _a24, _a25, _a26, _a27, _a28, _a29, _a2A, _a2B, _a2C, _a2D, _a2E, _a2F;
Z80_handler_fn _a30, _a31, _a32, _a33, _a34, _a35, _a36, _a37, _a38, _a39, _a3A, _a3B, _a3C, _a3D, _a3E, _a3F;
Z80_handler_fn _a40, _a41, _a42, _a43, _a44, _a45, _a46, _a47, _a48, _a49, _a4A, _a4B, _a4C, _a4D, _a4E, _a4F;
Z80_handler_fn _a50, _a51, _a52, _a53, _a54, _a55, _a56, _a57, _a58, _a59, _a5A, _a5B, _a5C, _a5D, _a5E, _a5F;
Z80_handler_fn _a60, _a61, _a62, _a63, _a64, _a65, _a66, _a67, _a68, _a69, _a6A, _a6B, _a6C, _a6D, _a6E, _a6F;
Z80_handler_fn _a70, _a71, _a72, _a73, _a74, _a75, _a76, _a77, _a78, _a79, _a7A, _a7B, _a7C, _a7D, _a7E, _a7F;
Z80_handler_fn _a80, _a81, _a82, _a83, _a84, _a85, _a86, _a87, _a88, _a89, _a8A, _a8B, _a8C, _a8D, _a8E, _a8F;
Z80_handler_fn _a90, _a91, _a92, _a93, _a94, _a95, _a96, _a97, _a98, _a99, _a9A, _a9B, _a9C, _a9D, _a9E, _a9F;
Z80_handler_fn _aA0, _aA1, _aA2, _aA3, _aA4, _aA5, _aA6, _aA7, _aA8, _aA9, _aAA, _aAB, _aAC, _aAD, _aAE, _aAF;
Z80_handler_fn _aB0, _aB1, _aB2, _aB3, _aB4, _aB5, _aB6, _aB7, _aB8, _aB9, _aBA, _aBB, _aBC, _aBD, _aBE, _aBF;
Z80_handler_fn _aC0, _aC1, _aC2, _aC3, _aC4, _aC5, _aC6, _aC7, _aC8, _aC9, _aCA, _aCB, _aCC, _aCD, _aCE, _aCF;
Z80_handler_fn _aD0, _aD1, _aD2, _aD3, _aD4, _aD5, _aD6, _aD7, _aD8, _aD9, _aDA, _aDB, _aDC, _aDD, _aDE, _aDF;
Z80_handler_fn _aE0, _aE1, _aE2, _aE3, _aE4, _aE5, _aE6, _aE7, _aE8, _aE9, _aEA, _aEB, _aEC, _aED, _aEE, _aEF;
Z80_handler_fn _aF0, _aF1, _aF2, _aF3, _aF4, _aF5, _aF6, _aF7, _aF8, _aF9, _aFA, _aFB, _aFC, _aFD, _aFE, _aFF;
