// The index pages: IX and IY forms of the main page through the selector,
// the (IX+d) handlers with write protection, prefix chains, and the DDCB
// page with its register-copy forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "z80_fixture.h"

namespace {

using namespace z80test;

// ---- Tables ---------------------------------------------------------------

// Main-page handlers that work through the selector become IX and IY forms.
TEST(IndexPage, SelectorForms) {
    run_cases({
        {"DD 21 loads IX", {0xDD, 0x21, 0x34, 0x12}, {}, {{IX, 0x1234}, {HL, 0}, {R, 2}}},
        {"FD 21 loads IY", {0xFD, 0x21, 0x34, 0x12}, {}, {{IY, 0x1234}, {IX, 0}, {HL, 0}}},
        {"DD DD 21: every prefix counts R", {0xDD, 0xDD, 0x21, 0x34, 0x12}, {}, {{IX, 0x1234}, {R, 3}}},
        {"FD DD 21: the last prefix decides", {0xFD, 0xDD, 0x21, 0x34, 0x12}, {}, {{IX, 0x1234}, {IY, 0}}},
        {"DD 26 loads IXH", {0xDD, 0x26, 0x12}, {}, {{IXH, 0x12}, {H, 0}}},
        {"DD 2C increments IXL", {0xDD, 0x2C}, {{IX, 0x10FF}}, {{IX, 0x1000}, flags(fZ | fH, fN)}},
        {"FD 7C loads A from IYH", {0xFD, 0x7C}, {{IY, 0xAB00}, {H, 0x11}}, {{A, 0xAB}}},
        {"DD 65 is LD IXH,IXL", {0xDD, 0x65}, {{IX, 0x1234}, {HL, 0x5678}}, {{IX, 0x3434}, {HL, 0x5678}}},
        {"DD 84 is ADD A,IXH", {0xDD, 0x84}, {{A, 0x01}, {IX, 0x7F00}}, {{A, 0x80}, flags(fS | fH | fV, fC)}},
        {"DD 29 is ADD IX,IX", {0xDD, 0x29}, {{IX, 0x0800}, {HL, 0x1111}}, {{IX, 0x1000}, {HL, 0x1111}, flags(fH, fN)}},
        {"DD 23 adds 2 to R", {0xDD, 0x23}, {{IX, 0xFFFF}}, {{IX, 0}, {R, 2}}},
        {"DD EB exchanges DE and IX", {0xDD, 0xEB}, {{DE, 0x1111}, {IX, 0x2222}, {HL, 0x3333}},
         {{DE, 0x2222}, {IX, 0x1111}, {HL, 0x3333}}},
        {"FD E9 jumps to IY", {0xFD, 0xE9}, {{IY, 0x4321}, {HL, 0x1234}}, {{PC, 0x4321}}},
        {"DD F9 is LD SP,IX", {0xDD, 0xF9}, {{IX, 0xC000}}, {{SP, 0xC000}}},
        {"DD E5 pushes IX", {0xDD, 0xE5}, {{IX, 0xBEEF}, {SP, 0xC002}}, {mem(0xC000, 0xEF), mem(0xC001, 0xBE), {SP, 0xC000}}},
        {"DD 3E: a byte without HL runs as unprefixed", {0xDD, 0x3E, 0x05}, {}, {{A, 5}, {R, 2}}},
        {"DD D9: EXX exchanges HL itself", {0xDD, 0xD9}, {{HL, 0x1234}, {IX, 0x5678}},
         {{HL, 0}, {IX, 0x5678}}},
    });
}

TEST(IndexPage, DisplacedMemory) {
    run_cases({
        {"DD 7E FE: negative displacement", {0xDD, 0x7E, 0xFE}, {{IX, 0x8002}, mem(0x8000, 0x42)}, {{A, 0x42}}},
        {"DD 66 loads H, not IXH", {0xDD, 0x66, 0x05}, {{IX, 0x8000}, mem(0x8005, 0x42)},
         {{H, 0x42}, {IX, 0x8000}}},
        {"FD 6E loads L, not IYL", {0xFD, 0x6E, 0x00}, {{IY, 0x8000}, mem(0x8000, 0x42)}, {{L, 0x42}, {IY, 0x8000}}},
        {"DD 46 with the most negative displacement", {0xDD, 0x46, 0x80}, {{IX, 0x8080}, mem(0x8000, 0x42)},
         {{B, 0x42}}},
        {"IX + d wraps at 64 KB", {0xDD, 0x56, 0x02}, {{IX, 0xFFFF}, mem(0x0001, 0x56)}, {{D, 0x56}}},
        {"DD 74 stores H, not IXH", {0xDD, 0x74, 0x01}, {{IX, 0xC000}, {HL, 0x1234}}, {mem(0xC001, 0x12)}},
        {"FD 77 stores A", {0xFD, 0x77, 0xFF}, {{IY, 0xC001}, {A, 0x99}}, {mem(0xC000, 0x99)}},
        {"DD 75 refused", {0xDD, 0x75, 0x00}, {{IX, 0xC000}, {L, 0x99}}, {mem(0xC000, 0x00)}, {3}},
        {"DD 36 stores n", {0xDD, 0x36, 0x02, 0x99}, {{IX, 0xC000}}, {mem(0xC002, 0x99)}},
        {"DD 36 refused: PC past all four bytes", {0xDD, 0x36, 0x02, 0x99}, {{IX, 0xC000}}, {mem(0xC002, 0)}, {3}},
        {"DD 35 to zero", {0xDD, 0x35, 0x00}, {{IX, 0xC000}, mem(0xC000, 0x01)},
         {mem(0xC000, 0x00), flags(fZ | fN, fS | fH | fV)}},
        {"DD 34 on a read-only byte sets the flags only", {0xDD, 0x34, 0x00}, {{IX, 0xC000}, mem(0xC000, 0x7F)},
         {mem(0xC000, 0x7F), {TMPV, 0x80}, flags(fS | fH | fV, fZ | fN)}, {3}},
        {"FD 86 adds (IY+d)", {0xFD, 0x86, 0x01}, {{IY, 0xC000}, {A, 0x7F}, mem(0xC001, 0x01)},
         {{A, 0x80}, flags(fS | fH | fV, fZ | fN | fC)}},
        {"DD 8E adds with carry", {0xDD, 0x8E, 0x00}, {{IX, 0xC000}, {A, 0x10}, {F, fC}, mem(0xC000, 0xFF)},
         {{A, 0x10}, flags(fC | fH, fZ | fV)}},
        {"DD 96 subtracts", {0xDD, 0x96, 0x00}, {{IX, 0xC000}, {A, 0x80}, mem(0xC000, 0x01)},
         {{A, 0x7F}, flags(fV | fH | fN, fC | fS)}},
        {"DD 9E subtracts with carry", {0xDD, 0x9E, 0x00}, {{IX, 0xC000}, {A, 0x10}, {F, fC}, mem(0xC000, 0xFF)},
         {{A, 0x10}, flags(fC | fH | fN, fZ)}},
        {"DD A6 ands", {0xDD, 0xA6, 0x00}, {{IX, 0xC000}, {A, 0xF0}, mem(0xC000, 0x0F)},
         {{A, 0}, flags(fZ | fH | fV, fC | fN)}},
        {"DD AE xors", {0xDD, 0xAE, 0x00}, {{IX, 0xC000}, {A, 0xFF}, mem(0xC000, 0x0F)}, {{A, 0xF0}, flags(fS | fV, fH)}},
        {"DD B6 ors", {0xDD, 0xB6, 0x00}, {{IX, 0xC000}, {A, 0x01}, mem(0xC000, 0x02)}, {{A, 0x03}, flags(fV, fZ)}},
        {"DD BE compares, A stays", {0xDD, 0xBE, 0x00}, {{IX, 0xC000}, {A, 0x42}, mem(0xC000, 0x42)},
         {{A, 0x42}, flags(fZ | fN, fC)}},
    });
}

TEST(IndexPage, DdcbForms) {
    run_cases({
        {"DD CB 03 06 rotates the byte", {0xDD, 0xCB, 0x03, 0x06}, {{IX, 0xC000}, mem(0xC003, 0x81)},
         {mem(0xC003, 0x03), flags(fC, fS | fZ), {R, 2}}},
        {"DD CB 03 00 rotates a copy in B", {0xDD, 0xCB, 0x03, 0x00}, {{IX, 0xC000}, mem(0xC003, 0x81)},
         {{B, 0x03}, mem(0xC003, 0x81), flags(fC, 0)}},
        {"DD CB 03 47: BIT leaves the byte in A", {0xDD, 0xCB, 0x03, 0x47}, {{IX, 0xC000}, mem(0xC003, 0x01)},
         {{A, 0x01}, flags(fH, fZ | fN | fC)}},
        {"DD CB 00 C6 on a read-only byte", {0xDD, 0xCB, 0x00, 0xC6}, {{IX, 0xC000}}, {mem(0xC000, 0x00), {TMPV, 0x01}}, {3}},
        {"DD CB 00 06 on a read-only byte sets the flags", {0xDD, 0xCB, 0x00, 0x06}, {{IX, 0xC000}, mem(0xC000, 0x80)},
         {mem(0xC000, 0x80), {TMPV, 0x01}, flags(fC, fZ | fS | fV)}, {3}},
        {"DD CB 00 46 reads a read-only byte", {0xDD, 0xCB, 0x00, 0x46}, {{IX, 0xC000}, mem(0xC000, 0x00)},
         {flags(fZ | fH, 0)}, {3}},
        {"DD CB 00 7E tests bit 7", {0xDD, 0xCB, 0x00, 0x7E}, {{IX, 0xC000}, mem(0xC000, 0x80)}, {flags(fH, fZ)}},
        {"DD CB 00 86 resets bit 0", {0xDD, 0xCB, 0x00, 0x86}, {{IX, 0xC000}, mem(0xC000, 0xFF)}, {mem(0xC000, 0xFE)}},
        {"DD CB 00 C5 sets bit 0 of a copy in L", {0xDD, 0xCB, 0x00, 0xC5}, {{IX, 0xC000}, mem(0xC000, 0x80)},
         {{L, 0x81}, mem(0xC000, 0x80)}},
        {"DD CB 00 BC resets bit 7 of a copy in H", {0xDD, 0xCB, 0x00, 0xBC}, {{IX, 0xC000}, mem(0xC000, 0xFF)},
         {{H, 0x7F}, {IXH, 0xC0}, mem(0xC000, 0xFF)}},
        {"DD CB 00 81 on a read-only byte still loads C", {0xDD, 0xCB, 0x00, 0x81}, {{IX, 0xC000}, mem(0xC000, 0xFF)},
         {{C, 0xFE}, mem(0xC000, 0xFF)}, {3}},
        {"FD CB FF 16: RL (IY-1) through the carry", {0xFD, 0xCB, 0xFF, 0x16}, {{IY, 0xC001}, {F, fC}, mem(0xC000, 0x40)},
         {mem(0xC000, 0x81), flags(fS | fV, fC)}},
        {"FD DD CB 01 FE: the last prefix decides", {0xFD, 0xDD, 0xCB, 0x01, 0xFE}, {{IX, 0xC000}, {IY, 0x8000}},
         {mem(0xC001, 0x80), mem(0x8001, 0x00), {R, 3}}},
    });
}

// ---- Every DDCB byte hits the right target and operation --------------------

TEST(IndexPage, EveryDdcbByteDecodesItsTargetAndOperation) {
    const uint8_t regs[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0x77};  // B C D E H L - A
    const uint8_t v = 0x5A;
    for (bool read_only : {false, true}) {
        for (int op = 0; op < 256; op++) {
            SCOPED_TRACE(testing::Message() << "FD CB 10 " << std::hex << op << (read_only ? " read-only" : ""));
            reset();
            load(0x0000, {0xFD, 0xCB, 0x10, uint8_t(op)});
            _IY = 0x8000;
            ram[0x8010] = v;
            _B = regs[0], _C = regs[1], _D = regs[2], _E = regs[3], _H = regs[4], _L = regs[5], _A = regs[7];
            _F = fC;
            if (read_only) refuse(2);
            step();
            uint8_t result = cb_result(uint8_t(op), v, true);
            const uint8_t now[8] = {_B, _C, _D, _E, _H, _L, 0, _A};
            for (int r = 0; r < 8; r++) {
                if (r == 6) continue;
                // A register target holds the operation's result; BIT leaves
                // the copied byte there.
                EXPECT_EQ(now[r], r == (op & 7) ? result : regs[r]) << "register " << r;
            }
            // Memory changes only through the memory target of a writable bank.
            EXPECT_EQ(ram[0x8010], (op & 7) == 6 && !read_only ? result : v);
            if (read_only && (op & 7) == 6 && (op & 0xC0) != 0x40) {
                EXPECT_EQ(tmpv, result);
            }
            EXPECT_EQ(_IY, 0x8000);
            EXPECT_EQ(_PC, 4);
        }
    }
}

// Only the 26 bytes that address memory through (HL), and the DDCB prefix,
// differ from the main page after DD or FD.
TEST(IndexPage, TableReusesTheMainPageElsewhere) {
    const std::vector<int> own = {0x34, 0x35, 0x36, 0x46, 0x4E, 0x56, 0x5E, 0x66, 0x6E, 0x7E, 0x70, 0x71, 0x72,
                                  0x73, 0x74, 0x75, 0x77, 0x86, 0x8E, 0x96, 0x9E, 0xA6, 0xAE, 0xB6, 0xBE, 0xCB};
    for (int op = 0; op < 256; op++) {
        bool differs = std::find(own.begin(), own.end(), op) != own.end();
        EXPECT_EQ(Z80_iredirect[op] != Z80_redirect[op], differs) << "byte " << std::hex << op;
    }
}

}  // namespace
