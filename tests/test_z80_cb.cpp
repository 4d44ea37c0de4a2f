// The CB page: rotates and shifts with their flags, BIT, RES and SET on
// registers and (HL), and how the (HL) forms meet a read-only bank.
#include <gtest/gtest.h>

#include <vector>

#include "z80_fixture.h"

namespace {

using namespace z80test;

// ---- Tables ---------------------------------------------------------------

TEST(CbPage, RotatesAndShifts) {
    run_cases({
        {"RLC B keeps H and bits 5/3, clears N", {0xCB, 0x00}, {{B, 0x81}, {F, fH | fN | f53}},
         {{B, 0x03}, flags(fC | fV | fH | f53, fS | fZ | fN)}},
        {"RRC C moves bit 0 into bit 7 and C", {0xCB, 0x09}, {{C, 0x01}},
         {{C, 0x80}, flags(fS | fC, fZ | fV | fH | fN)}},
        {"RL A with C = 0: zero result", {0xCB, 0x17}, {{A, 0x80}}, {{A, 0x00}, flags(fZ | fC | fV, fS)}},
        {"RL D takes the old carry into bit 0", {0xCB, 0x12}, {{D, 0x01}, {F, fC}},
         {{D, 0x03}, flags(fV, fC | fZ | fS)}},
        {"RR E takes the old carry into bit 7", {0xCB, 0x1B}, {{E, 0x01}, {F, fC}},
         {{E, 0x80}, flags(fS | fC, fZ | fV)}},
        {"SLA H", {0xCB, 0x24}, {{H, 0xC1}}, {{H, 0x82}, flags(fS | fC | fV, fZ)}},
        {"SRA A keeps bit 7", {0xCB, 0x2F}, {{A, 0x81}}, {{A, 0xC0}, flags(fS | fC | fV, fZ)}},
        {"SLL B feeds a 1 into bit 0", {0xCB, 0x30}, {{B, 0x80}}, {{B, 0x01}, flags(fC, fS | fZ | fV)}},
        {"SRL L to zero", {0xCB, 0x3D}, {{L, 0x01}}, {{L, 0x00}, flags(fZ | fC | fV, fS)}},
        {"SRL clears bit 7 of a negative byte", {0xCB, 0x38}, {{B, 0x80}}, {{B, 0x40}, flags(0, fS | fC | fZ | fV)}},
        {"RLC (HL), writable", {0xCB, 0x06}, {{HL, 0xC000}, mem(0xC000, 0x81)},
         {mem(0xC000, 0x03), flags(fC | fV, fS | fZ)}},
        // A read-only byte still yields the flags of the result 0x03 (two
        // one bits: even parity), the result lands in tmpv.
        {"RLC (HL), read-only bank", {0xCB, 0x06}, {{HL, 0xC000}, mem(0xC000, 0x81)},
         {mem(0xC000, 0x81), {TMPV, 0x03}, flags(fC | fV, fS | fZ)}, {3}},
        {"SRL (HL), read-only bank", {0xCB, 0x3E}, {{HL, 0x8000}, mem(0x8000, 0x01)},
         {mem(0x8000, 0x01), {TMPV, 0x00}, flags(fZ | fC | fV, fS)}, {2}},
        {"RR (HL) with carry, writable", {0xCB, 0x1E}, {{HL, 0x4001}, mem(0x4001, 0x02), {F, fC}},
         {mem(0x4001, 0x81), flags(fS | fV, fC | fZ)}},
    });
}

TEST(CbPage, BitResSet) {
    run_cases({
        // BIT clears C; S and P/V keep what they had.
        {"BIT 7,A set bit", {0xCB, 0x7F}, {{A, 0x80}, {F, fC | fN}}, {{A, 0x80}, flags(fH, fZ | fN | fC | fS | fV)}},
        {"BIT 0,B clear bit keeps S and P/V", {0xCB, 0x40}, {{B, 0xFE}, {F, fS | fV | f53}},
         {flags(fZ | fH | fS | fV | f53, fN | fC)}},
        {"BIT 4,H", {0xCB, 0x64}, {{H, 0x10}}, {flags(fH, fZ)}},
        {"BIT 3,(HL) reads a read-only byte", {0xCB, 0x5E}, {{HL, 0xC000}, mem(0xC000, 0x08)}, {flags(fH, fZ)}, {3}},
        {"BIT 0,(HL) of a clear bit", {0xCB, 0x46}, {{HL, 0xC000}, mem(0xC000, 0xFE)}, {flags(fZ | fH, 0)}},
        {"RES 0,B touches no flag", {0xCB, 0x80}, {{B, 0xFF}, {F, 0xD7}}, {{B, 0xFE}, {F, 0xD7}}},
        {"RES 5,L", {0xCB, 0xAD}, {{L, 0xFF}}, {{L, 0xDF}, {F, 0x00}}},
        {"SET 7,A touches no flag", {0xCB, 0xFF}, {{A, 0x00}, {F, 0x42}}, {{A, 0x80}, {F, 0x42}}},
        {"SET 2,D", {0xCB, 0xD2}, {{D, 0x01}}, {{D, 0x05}}},
        {"RES 0,(HL), writable", {0xCB, 0x86}, {{HL, 0xC000}, mem(0xC000, 0xFF)}, {mem(0xC000, 0xFE)}},
        {"SET 7,(HL), writable", {0xCB, 0xFE}, {{HL, 0xC000}, mem(0xC000, 0x00)}, {mem(0xC000, 0x80)}},
        {"RES 0,(HL), read-only bank", {0xCB, 0x86}, {{HL, 0xC000}, mem(0xC000, 0xFF)}, {mem(0xC000, 0xFF)}, {3}},
        {"SET 7,(HL), read-only bank", {0xCB, 0xFE}, {{HL, 0xC000}, mem(0xC000, 0x00)},
         {mem(0xC000, 0x00), {F, 0}}, {3}},
    });
}

// ---- Every byte of the page hits the right operand and operation ----------

TEST(CbPage, EveryByteDecodesItsOperandAndOperation) {
    // Distinct operands, so a misplaced table entry shows as the wrong byte
    // changing or the wrong result. With the bank of (HL) read-only, the
    // memory byte never changes and a rotate or shift leaves its result in
    // tmpv.
    const uint8_t start[8] = {0x5A, 0x3C, 0xA5, 0x96, 0xC0, 0x0D, 0x69, 0x71};  // B C D E H L (HL) A
    for (bool read_only : {false, true}) {
        for (int op = 0; op < 256; op++) {
            SCOPED_TRACE(testing::Message() << "CB " << std::hex << op << (read_only ? " read-only" : ""));
            reset();
            load(0x0000, {0xCB, uint8_t(op)});
            _B = start[0], _C = start[1], _D = start[2], _E = start[3];
            _H = start[4], _L = start[5], _A = start[7];
            ram[_HL] = start[6];
            _F = fC;
            if (read_only) refuse(3);
            step();
            const uint8_t now[8] = {_B, _C, _D, _E, _H, _L, ram[0xC00D], _A};
            for (int r = 0; r < 8; r++) {
                bool target = r == (op & 7) && !(r == 6 && read_only);
                uint8_t want = target ? cb_result(uint8_t(op), start[r], true) : start[r];
                EXPECT_EQ(now[r], want) << "operand " << r;
            }
            if (read_only && (op & 7) == 6 && op < 0x40) {
                EXPECT_EQ(tmpv, cb_result(uint8_t(op), start[6], true));
            }
            EXPECT_EQ(_PC, 2);
        }
    }
}

}  // namespace
