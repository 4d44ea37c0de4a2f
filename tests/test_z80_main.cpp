// The unprefixed opcode page: each group as a table of cases, the flag rules
// of the arithmetic, and what each group does when its store is refused.
#include <gtest/gtest.h>

#include "z80_fixture.h"

using namespace z80test;

namespace {

// Code and data sit in different 16 KB banks: 0x8000 is in bank 2 and 0xC000 in bank 3. A case can
// therefore refuse writes to bank 3 without touching the bank its code runs from. The value also
// shows up as bytes in the stack tests: a CALL at P pushes 0x8003, seen there as 0x03 and 0x80, so
// moving P means changing those cells too.
constexpr uint16_t P = 0x8000;  // where the code of a case starts
constexpr uint16_t M = 0xC000;  // data and stack, in bank 3

// A row reads: name, code bytes, registers before, registers after, memory cells, refused bank,
// instruction count. Registers come in the order AF, BC, DE, HL, SP, PC, and those left off the
// end are zero. A cell is address, byte before, byte after. Rows that leave out the starting PC
// still expect an end relative to P, so execution begins there regardless.
TEST(Z80Main, LoadsAndSixteenBitCounts) {
    // Words are little-endian both in the code and in memory: the bytes 0x34, 0x12 load 0x1234,
    // and LD (nn),HL puts 0x34 at M and 0x12 at M + 1. The loads that read memory list the same
    // byte before and after, which checks that the read leaves the cell alone.
    run_regs_cases({
        {"NOP", {0x00}, {af(1, 0xFF), 2, 3, 4, 5, P}, {af(1, 0xFF), 2, 3, 4, 5, P + 1}},
        {"LD BC,nn", {0x01, 0x34, 0x12}, {0, 0, 0, 0, 0, P}, {0, 0x1234, 0, 0, 0, P + 3}},
        {"LD DE,nn", {0x11, 0xCD, 0xAB}, {0, 0, 0, 0, 0, P}, {0, 0, 0xABCD, 0, 0, P + 3}},
        {"LD HL,nn", {0x21, 0x02, 0x01}, {0, 0, 0, 0, 0, P}, {0, 0, 0, 0x0102, 0, P + 3}},
        {"LD SP,nn", {0x31, 0x00, 0xC0}, {0, 0, 0, 0, 0, P}, {0, 0, 0, 0, M, P + 3}},
        {"LD (BC),A", {0x02}, {af(0x5A, 0), M}, {af(0x5A, 0), M, 0, 0, 0, P + 1}, {{M, 0, 0x5A}}},
        {"LD (DE),A", {0x12}, {af(0x5A, 0), 0, M + 1}, {af(0x5A, 0), 0, M + 1, 0, 0, P + 1}, {{M + 1, 0, 0x5A}}},
        {"LD A,(BC)", {0x0A}, {0, M}, {af(0x77, 0), M, 0, 0, 0, P + 1}, {{M, 0x77, 0x77}}},
        {"LD A,(DE)", {0x1A}, {0, 0, M}, {af(0x66, 0), 0, M, 0, 0, P + 1}, {{M, 0x66, 0x66}}},
        {"LD (nn),HL", {0x22, 0x00, 0xC0}, {0, 0, 0, 0x1234}, {0, 0, 0, 0x1234, 0, P + 3}, {{M, 0, 0x34}, {M + 1, 0, 0x12}}},
        {"LD HL,(nn)", {0x2A, 0x00, 0xC0}, {}, {0, 0, 0, 0x1234, 0, P + 3}, {{M, 0x34, 0x34}, {M + 1, 0x12, 0x12}}},
        {"LD (nn),A", {0x32, 0x10, 0xC0}, {af(0x99, 0)}, {af(0x99, 0), 0, 0, 0, 0, P + 3}, {{M + 0x10, 0, 0x99}}},
        {"LD A,(nn)", {0x3A, 0x10, 0xC0}, {}, {af(0x88, 0), 0, 0, 0, 0, P + 3}, {{M + 0x10, 0x88, 0x88}}},
        {"LD (HL),n", {0x36, 0x55}, {0, 0, 0, M}, {0, 0, 0, M, 0, P + 2}, {{M, 0, 0x55}}},
        // No 16-bit count touches the flags.
        {"INC BC wraps", {0x03}, {af(0, 0xFF), 0xFFFF}, {af(0, 0xFF), 0, 0, 0, 0, P + 1}},
        {"INC DE", {0x13}, {0, 0, 0x00FF}, {0, 0, 0x0100, 0, 0, P + 1}},
        {"INC HL", {0x23}, {0, 0, 0, 0x1234}, {0, 0, 0, 0x1235, 0, P + 1}},
        {"INC SP", {0x33}, {0, 0, 0, 0, 0xFFFF}, {0, 0, 0, 0, 0, P + 1}},
        {"DEC BC", {0x0B}, {0, 0x0100}, {0, 0x00FF, 0, 0, 0, P + 1}},
        {"DEC DE wraps", {0x1B}, {0, 0, 0}, {0, 0, 0xFFFF, 0, 0, P + 1}},
        {"DEC HL", {0x2B}, {0, 0, 0, 0x1000}, {0, 0, 0, 0x0FFF, 0, P + 1}},
        {"DEC SP", {0x3B}, {af(0, 0), 0, 0, 0, 0x0001}, {0, 0, 0, 0, 0, P + 1}},
        {"LD SP,HL", {0xF9}, {0, 0, 0, 0x4321}, {0, 0, 0, 0x4321, 0x4321, P + 1}},
        {"EX DE,HL", {0xEB}, {0, 0, 0x1111, 0x2222}, {0, 0, 0x2222, 0x1111, 0, P + 1}},
        {"LD B,n", {0x06, 0x12}, {}, {0, 0x1200, 0, 0, 0, P + 2}},
        {"LD C,n", {0x0E, 0x12}, {}, {0, 0x0012, 0, 0, 0, P + 2}},
        {"LD D,n", {0x16, 0x12}, {}, {0, 0, 0x1200, 0, 0, P + 2}},
        {"LD E,n", {0x1E, 0x12}, {}, {0, 0, 0x0012, 0, 0, P + 2}},
        {"LD H,n", {0x26, 0x12}, {}, {0, 0, 0, 0x1200, 0, P + 2}},
        {"LD L,n", {0x2E, 0x12}, {}, {0, 0, 0, 0x0012, 0, P + 2}},
        {"LD A,n", {0x3E, 0x12}, {}, {af(0x12, 0), 0, 0, 0, 0, P + 2}},
    });
}

// Every LD r,r' of 40 to 7F moves the byte its two fields name, and only it.
TEST(Z80Main, EveryRegisterToRegisterLoad) {
    // The order is the processor's own three-bit operand code, so a field of the opcode indexes
    // this table directly. Code 6 is not a register but the byte HL points at.
    const char* names[8] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
    for (int opcode = 0x40; opcode < 0x80; opcode++) {
        // By its fields 0x76 would be LD (HL),(HL), but the processor uses that slot for HALT,
        // which has its own test at the end.
        if (opcode == 0x76) continue;  // HALT
        // Bits 5 to 3 name the destination and bits 2 to 0 the source. For 0x5E that gives d = 3
        // and s = 6, which is LD E,(HL).
        int d = opcode >> 3 & 7, s = opcode & 7;
        SCOPED_TRACE(std::string("LD ") + names[d] + "," + names[s]);
        reset();
        // The eight operand bytes are all different, so a load from the wrong source cannot pass
        // by luck. HL has to be 0xC123 because it is both two of the operands and the address of
        // the (HL) operand. F starts with all bits set so that a cleared flag shows.
        Regs in{af(0x76, 0xFF), 0x1021, 0x3243, 0xC123, 0, P};
        ram[P] = uint8_t(opcode);
        ram[0xC123] = 0x99;
        set_regs(in);
        step();
        // The same bytes as in the registers and the cell above, listed in operand order. A change
        // to one of the three places must be made in the others.
        uint8_t before[8] = {0x10, 0x21, 0x32, 0x43, 0xC1, 0x23, 0x99, 0x76};
        // The memory operand is read at the fixed address, not through HL, since a load into H or
        // L has just changed where HL points.
        uint8_t after[8] = {_B, _C, _D, _E, _H, _L, ram[0xC123], _A};
        // The destination must now hold the source's old byte, and the other seven operands their
        // own old bytes. When d equals s both choices are the same, so LD B,B must change nothing.
        for (int r = 0; r < 8; r++) EXPECT_EQ(r == d ? before[s] : before[r], after[r]) << names[r];
        EXPECT_EQ(0xFF, _F);
        EXPECT_EQ(P + 1, _PC);
    }
}

// P/V means signed overflow here: it is set for 0x7F to 0x80 going up and for 0x80 to 0x7F going
// down. H marks a carry or borrow across the low four bits, and C is left as it was. Bits 5 and 3
// come from the old F and not from the result: INC E gives 0xFF, which has both bits set, yet F is
// expected to hold S alone.
TEST(Z80Main, IncrementAndDecrement) {
    run_regs_cases({
        {"INC B of 0xFF: Z, H; C kept", {0x04}, {af(0, fC), 0xFF00}, {af(0, fZ | fH | fC), 0, 0, 0, 0, P + 1}},
        {"INC C of 0x7F: S, H, P/V", {0x0C}, {0, 0x007F}, {af(0, fS | fH | fV), 0x0080, 0, 0, 0, P + 1}},
        {"INC D clears N", {0x14}, {af(0, fN), 0, 0x0100}, {0, 0, 0x0200, 0, 0, P + 1}},
        {"INC E", {0x1C}, {0, 0, 0x00FE}, {af(0, fS), 0, 0x00FF, 0, 0, P + 1}},
        {"INC H", {0x24}, {0, 0, 0, 0x0F00}, {af(0, fH), 0, 0, 0x1000, 0, P + 1}},
        {"INC L", {0x2C}, {0, 0, 0, 0x12FF}, {af(0, fZ | fH), 0, 0, 0x1200, 0, P + 1}},
        {"INC A keeps bits 5 and 3", {0x3C}, {af(1, f5 | f3)}, {af(2, f5 | f3), 0, 0, 0, 0, P + 1}},
        {"DEC B of 0x80: P/V, H, N", {0x05}, {0, 0x8000}, {af(0, fV | fH | fN), 0x7F00, 0, 0, 0, P + 1}},
        {"DEC C of 0x01: Z, N", {0x0D}, {af(0, fC), 0x0001}, {af(0, fZ | fN | fC), 0, 0, 0, 0, P + 1}},
        {"DEC D of 0x00", {0x15}, {}, {af(0, fS | fH | fN), 0, 0xFF00, 0, 0, P + 1}},
        {"DEC E", {0x1D}, {0, 0, 0x0012}, {af(0, fN), 0, 0x0011, 0, 0, P + 1}},
        {"DEC H", {0x25}, {0, 0, 0, 0x1000}, {af(0, fH | fN), 0, 0, 0x0F00, 0, P + 1}},
        {"DEC L", {0x2D}, {0, 0, 0, 0x0002}, {af(0, fN), 0, 0, 0x0001, 0, P + 1}},
        {"DEC A", {0x3D}, {af(0x81, 0)}, {af(0x80, fS | fN), 0, 0, 0, 0, P + 1}},
        {"INC (HL)", {0x34}, {0, 0, 0, M}, {af(0, fS | fH | fV), 0, 0, M, 0, P + 1}, {{M, 0x7F, 0x80}}},
        {"DEC (HL) to zero", {0x35}, {0, 0, 0, M}, {af(0, fZ | fN), 0, 0, M, 0, P + 1}, {{M, 0x01, 0x00}}},
    });
}

// DAA corrects by 0x06 for the low digit and 0x60 for the high one, adding or subtracting
// according to N. 0x50 + 0x50 gives 0xA0, and adding 0x60 leaves 0x00 with carry. 0x10 - 1 gives
// 0x0F with a half borrow, and taking off 6 leaves 0x09. P/V is the parity of the result, so 0x09
// with its two set bits sets it. The rows that set up F by hand reach corrections without an
// addition or subtraction before them.
TEST(Z80Main, AccumulatorRotatesAndSingleByteOperations) {
    // A final pair of -1 and 2 means that no bank is refused and two instructions run. The
    // registers are then compared only after the DAA, so its input flags are those the ADD or SUB
    // really left.
    run_regs_cases({
        // The rotates clear N only: H stays, and S, Z, P/V are not computed.
        {"RLCA of 0x80 keeps H", {0x07}, {af(0x80, fH | fN)}, {af(0x01, fH | fC), 0, 0, 0, 0, P + 1}},
        {"RRCA of 0x01", {0x0F}, {af(0x01, fS | fZ | fV)}, {af(0x80, fS | fZ | fV | fC), 0, 0, 0, 0, P + 1}},
        {"RLA takes the old carry", {0x17}, {af(0x40, fC)}, {af(0x81, 0), 0, 0, 0, 0, P + 1}},
        {"RLA of 0x80", {0x17}, {af(0x80, 0)}, {af(0x00, fC), 0, 0, 0, 0, P + 1}},
        {"RRA takes the old carry", {0x1F}, {af(0x02, fC)}, {af(0x81, 0), 0, 0, 0, 0, P + 1}},
        {"RRA of 0x01", {0x1F}, {af(0x01, 0)}, {af(0x00, fC), 0, 0, 0, 0, P + 1}},
        {"CPL", {0x2F}, {af(0x5A, fC)}, {af(0xA5, fH | fN | fC), 0, 0, 0, 0, P + 1}},
        {"SCF", {0x37}, {af(0, fS | fH | fN)}, {af(0, fS | fC), 0, 0, 0, 0, P + 1}},
        {"CCF with C: H takes the old carry", {0x3F}, {af(0, fC | fN)}, {af(0, fH), 0, 0, 0, 0, P + 1}},
        {"CCF without C", {0x3F}, {af(0, fH)}, {af(0, fC), 0, 0, 0, 0, P + 1}},
        // DAA, after the additions and subtractions that produce its input.
        {"ADD 0x50+0x50, DAA", {0xC6, 0x50, 0x27}, {af(0x50, 0)}, {af(0x00, fZ | fV | fC), 0, 0, 0, 0, P + 3}, {}, -1, 2},
        {"SUB 1 from 0x10, DAA", {0xD6, 0x01, 0x27}, {af(0x10, 0)}, {af(0x09, fV | fN), 0, 0, 0, 0, P + 3}, {}, -1, 2},
        {"DAA of 0x9A", {0x27}, {af(0x9A, 0)}, {af(0x00, fZ | fH | fV | fC), 0, 0, 0, 0, P + 1}},
        {"DAA after a half carry", {0x27}, {af(0x12, fH)}, {af(0x18, fV), 0, 0, 0, 0, P + 1}},
        {"DAA after a borrow", {0x27}, {af(0xF0, fN | fC)}, {af(0x90, fS | fV | fN | fC), 0, 0, 0, 0, P + 1}},
        {"DAA after a half borrow", {0x27}, {af(0x0F, fN | fH)}, {af(0x09, fV | fN), 0, 0, 0, 0, P + 1}},
        {"DAA keeps a set carry", {0x27}, {af(0x00, fC)}, {af(0x60, fV | fC), 0, 0, 0, 0, P + 1}},
        // ADD HL,rr: H from bit 11, C from bit 15, S, Z and P/V kept.
        {"ADD HL,DE half carry", {0x19}, {af(0, fS | fZ | fV | fN), 0, 1, 0x0FFF}, {af(0, fS | fZ | fV | fH), 0, 1, 0x1000, 0, P + 1}},
        {"ADD HL,BC carry", {0x09}, {0, 0x8000, 0, 0x8000}, {af(0, fC), 0x8000, 0, 0, 0, P + 1}},
        {"ADD HL,HL doubles", {0x29}, {0, 0, 0, 0x4000}, {0, 0, 0, 0x8000, 0, P + 1}},
        {"ADD HL,SP", {0x39}, {0, 0, 0, 1, 0xFFFF}, {af(0, fH | fC), 0, 0, 0, 0xFFFF, P + 1}},
    });
}

// P/V has two meanings in this group: overflow for ADD, ADC, SUB, SBC and CP, parity for AND, XOR
// and OR. AND also sets H, while XOR and OR clear it.
TEST(Z80Main, AccumulatorArithmeticAndLogic) {
    // The rows with operand 0xFF and a carry guard against adding the carry to the operand in
    // eight bits, where 0xFF + 1 becomes 0 and the carry out is lost. 0x10 + 0xFF + 1 is 0x110, so
    // A stays 0x10 but H and C must be set; SBC with the same values borrows in the same way.
    run_regs_cases({
        {"ADD A,1 of 0x7F", {0xC6, 0x01}, {af(0x7F, 0)}, {af(0x80, fS | fH | fV), 0, 0, 0, 0, P + 2}},
        {"ADD A,B to zero", {0x80}, {af(0x80, fN), 0x8000}, {af(0x00, fZ | fV | fC), 0x8000, 0, 0, 0, P + 1}},
        {"ADD A,(HL)", {0x86}, {af(0x01, 0), 0, 0, M}, {af(0x03, 0), 0, 0, M, 0, P + 1}, {{M, 2, 2}}},
        {"ADC A,0xFF with carry", {0xCE, 0xFF}, {af(0x10, fC)}, {af(0x10, fH | fC), 0, 0, 0, 0, P + 2}},
        {"ADC A,C overflow", {0x89}, {af(0x7F, fC), 0x0000}, {af(0x80, fS | fH | fV), 0, 0, 0, 0, P + 1}},
        {"SUB 1 of 0x80", {0xD6, 0x01}, {af(0x80, 0)}, {af(0x7F, fH | fV | fN), 0, 0, 0, 0, P + 2}},
        {"SUB H equal", {0x94}, {af(0x42, fC), 0, 0, 0x4200}, {af(0x00, fZ | fN), 0, 0, 0x4200, 0, P + 1}},
        {"SBC A,0xFF with carry", {0xDE, 0xFF}, {af(0x10, fC)}, {af(0x10, fH | fN | fC), 0, 0, 0, 0, P + 2}},
        {"SBC A,D borrow", {0x9A}, {af(0x00, fC)}, {af(0xFF, fS | fH | fN | fC), 0, 0, 0, 0, P + 1}},
        {"AND 0", {0xE6, 0x00}, {af(0xFF, fC | fN)}, {af(0x00, fZ | fH | fV), 0, 0, 0, 0, P + 2}},
        {"AND E odd parity", {0xA3}, {af(0xF0, 0), 0, 0x0010}, {af(0x10, fH), 0, 0x0010, 0, 0, P + 1}},
        {"XOR A", {0xAF}, {af(0x5A, fC | fH)}, {af(0x00, fZ | fV), 0, 0, 0, 0, P + 1}},
        {"XOR n", {0xEE, 0xFF}, {af(0xFE, fN)}, {af(0x01, 0), 0, 0, 0, 0, P + 2}},
        {"OR n", {0xF6, 0x80}, {af(0x01, 0)}, {af(0x81, fS | fV), 0, 0, 0, 0, P + 2}},
        {"OR L", {0xB5}, {af(0x00, 0), 0, 0, 0x0000}, {af(0x00, fZ | fV), 0, 0, 0, 0, P + 1}},
        {"CP equal leaves A", {0xFE, 0x42}, {af(0x42, 0)}, {af(0x42, fZ | fN), 0, 0, 0, 0, P + 2}},
        {"CP (HL) greater", {0xBE}, {af(0x10, 0), 0, 0, M}, {af(0x10, fS | fN | fC), 0, 0, M, 0, P + 1}, {{M, 0x20, 0x20}}},
        {"CP keeps bits 5 and 3", {0xFE, 0x00}, {af(0x00, f5 | f3)}, {af(0x00, fZ | fN | f5 | f3), 0, 0, 0, 0, P + 2}},
        {"POP AF of 0x0028, ADD A,1", {0xF1, 0xC6, 0x01}, {0, 0, 0, 0, M}, {af(0x01, f5 | f3), 0, 0, 0, M + 2, P + 3}, {{M, 0x28, 0x28}}, -1, 2},
        // Right after a case that kept both bits set: they must go with the F popped.
        {"POP AF of 0x0000, ADD A,1", {0xF1, 0xC6, 0x01}, {af(0, f5 | f3), 0, 0, 0, M}, {af(0x01, 0), 0, 0, 0, M + 2, P + 3}, {{M, 0, 0}}, -1, 2},
    });
}

// The arithmetic's flags for every A, operand and carry, against the rules
// written out one flag at a time.
TEST(Z80Main, ArithmeticFlagsForEveryOperand) {
    // The immediate forms of ADD, ADC, SUB, SBC and CP. CP is listed as a subtraction without
    // carry, since it differs from SUB only in leaving A alone.
    struct Op {
        uint8_t opcode;
        bool subtract, with_carry;
    } ops[] = {{0xC6, false, false}, {0xCE, false, true}, {0xD6, true, false}, {0xDE, true, true}, {0xFE, true, false}};
    for (const Op& op : ops) {
        // The reset is done once for each operation, so the machine's state carries over from case
        // to case. That works because each case writes its own code, PC and AF before it steps.
        reset();
        for (unsigned a = 0; a < 256; a++) {
            for (unsigned s = 0; s < 256; s++) {
                for (unsigned c = 0; c < 2; c++) {
                    // An operation that takes no carry runs once for each pair of bytes, those
                    // that take it twice, which makes 7 times 65536 steps for the table.
                    if (c && !op.with_carry) continue;
                    load(P, {op.opcode, uint8_t(s)});
                    _PC = P;
                    // Bits 5 and 3 go in set, and the expected F below includes them, so an
                    // operation that drops them or takes them from the result fails.
                    _AF = af(uint8_t(a), uint8_t(c | f5 | f3));
                    step();
                    unsigned cin = op.with_carry ? c : 0;
                    // Worked out in a signed int so that the result may leave the byte's range on
                    // either side: 0 - 1 is -1 here, and its low eight bits give r = 0xFF.
                    int full = op.subtract ? int(a) - int(s) - int(cin) : int(a + s + cin);
                    uint8_t r = uint8_t(full);
                    // Only the low four bits count, with the carry in included. For 0x10 - 0x01
                    // the test is 1 > 0, a half borrow; for 0x0F + 0x01 it is 0x10 > 0x0F, a half
                    // carry.
                    bool h = op.subtract ? (s & 0x0F) + cin > (a & 0x0F) : (a & 0x0F) + (s & 0x0F) + cin > 0x0F;
                    // A subtraction overflows when the operands differ in sign and the result's
                    // sign differs from A's, as in 0x80 - 0x01 = 0x7F. An addition overflows when
                    // the operands agree in sign and the result does not, as in 0x7F + 0x01 =
                    // 0x80.
                    bool v = op.subtract ? ((a ^ s) & 0x80) && ((a ^ r) & 0x80) : !((a ^ s) & 0x80) && ((a ^ r) & 0x80);
                    // The sums are unsigned ints, not bytes. With s = 0xFF and a carry in, s + cin
                    // is 0x100, which is greater than any A and so counts as a borrow.
                    bool carry = op.subtract ? s + cin > a : a + s + cin > 0xFF;
                    // S is bit 7 of F, so the top bit of the result can be copied straight into
                    // place.
                    uint8_t f = uint8_t((r & 0x80) | (r ? 0 : fZ) | f5 | f3 | (h ? fH : 0) | (v ? fV : 0) |
                                        (op.subtract ? fN : 0) | (carry ? fC : 0));
                    // CP computes its flags like SUB but must hand back the A it was given.
                    uint8_t expected_a = op.opcode == 0xFE ? uint8_t(a) : r;
                    if (_F != f || _A != expected_a) {
                        ADD_FAILURE() << "opcode " << std::hex << int(op.opcode) << " A=" << a << " s=" << s << " c=" << c
                                      << ": A=" << int(_A) << " F=" << int(_F) << ", expected A=" << int(expected_a)
                                      << " F=" << int(f);
                        // Stops at the first mismatch: one wrong rule would otherwise report a
                        // failure for thousands of operand pairs.
                        return;
                    }
                }
            }
        }
    }
}

// INC and DEC of every value, against their rules.
TEST(Z80Main, IncrementFlagsForEveryValue) {
    // As in the arithmetic test, one reset serves the whole loop, since opcode, PC and AF are
    // written anew before each step.
    reset();
    for (unsigned v = 0; v < 256; v++) {
        for (uint8_t opcode : {uint8_t(0x3C), uint8_t(0x3D)}) {
            ram[P] = opcode;
            _PC = P;
            // C goes in set and is expected to come out set, even where the count wraps from 0xFF
            // to 0 or from 0 to 0xFF.
            _AF = af(uint8_t(v), fC | f5 | f3);
            step();
            bool dec = opcode == 0x3D;
            uint8_t r = uint8_t(dec ? v - 1 : v + 1);
            // The half borrow of DEC comes from a low digit of 0 and the half carry of INC from a
            // low digit of 0xF, judged on the value before the count.
            bool h = dec ? (v & 0x0F) == 0 : (v & 0x0F) == 0x0F;
            // Overflow can be told from the result alone: counting down it happens only on
            // reaching 0x7F, counting up only on reaching 0x80.
            bool pv = r == (dec ? 0x7F : 0x80);
            uint8_t f = uint8_t((r & 0x80) | (r ? 0 : fZ) | f5 | f3 | fC | (h ? fH : 0) | (pv ? fV : 0) | (dec ? fN : 0));
            ASSERT_EQ(r, _A) << std::hex << v;
            ASSERT_EQ(f, _F) << std::hex << "opcode " << int(opcode) << " of " << v;
        }
    }
}

// Each register form 80 to BF gives what the immediate form of its
// operation gives with the same byte: the operand fields are decoded right.
TEST(Z80Main, AccumulatorOperandsMatchImmediateForms) {
    for (int opcode = 0x80; opcode < 0xC0; opcode++) {
        SCOPED_TRACE(opcode);
        // The operand bytes in operand order. They must match the registers below and the byte
        // stored at 0xC123, because the immediate run takes its operand from here and the register
        // run from the machine.
        uint8_t values[8] = {0x10, 0x21, 0x32, 0x43, 0xC1, 0x23, 0x99, 0x76};
        // C is set so that ADC and SBC give results different from ADD and SUB; a mix-up between
        // these operations would otherwise go unseen.
        Regs in{af(0x76, fC), 0x1021, 0x3243, 0xC123, 0, P};
        reset();
        // Bits 5 to 3 choose the operation in both forms. For 0xAA, XOR D, they are 0x28, which
        // makes 0xEE, XOR n, with values[2] = 0x32 as its operand.
        ram[P] = uint8_t(0xC6 + (opcode & 0x38));
        ram[P + 1] = values[opcode & 7];
        set_regs(in);
        step();
        // Kept in a local because the second run uses the same global registers, and the reset
        // wipes them.
        uint16_t expected_af = _AF;
        reset();
        ram[P] = uint8_t(opcode);
        ram[0xC123] = 0x99;
        set_regs(in);
        step();
        // AF as one word compares the result and the flags together. The immediate form serves as
        // the reference here; its own arithmetic is checked by the exhaustive test above.
        EXPECT_EQ(expected_af, _AF);
        EXPECT_EQ(P + 1, _PC);
    }
}

// A relative offset is signed and counts from the instruction after the jump: 0xFE is -2, which
// from P + 2 leads back to P, and 0xF0 is -16. DJNZ decrements B before testing it, so B = 0
// becomes 0xFF and the jump is taken. No jump changes F, and one not taken still has to step over
// its operand bytes.
TEST(Z80Main, JumpsAndLoops) {
    run_regs_cases({
        {"DJNZ with B = 1 falls through", {0x10, 0xFE}, {af(0, 0xFF), 0x0100}, {af(0, 0xFF), 0, 0, 0, 0, P + 2}},
        {"DJNZ with B = 0 jumps", {0x10, 0xFE}, {af(0, 0), 0x0000}, {af(0, 0), 0xFF00, 0, 0, 0, P}},
        {"JR -2 jumps to itself", {0x18, 0xFE}, {}, {0, 0, 0, 0, 0, P}},
        {"JR forward", {0x18, 0x05}, {}, {0, 0, 0, 0, 0, P + 7}},
        {"JR NZ taken", {0x20, 0x10}, {}, {0, 0, 0, 0, 0, P + 0x12}},
        {"JR NZ not taken", {0x20, 0x10}, {af(0, fZ)}, {af(0, fZ), 0, 0, 0, 0, P + 2}},
        {"JR Z taken", {0x28, 0x10}, {af(0, fZ)}, {af(0, fZ), 0, 0, 0, 0, P + 0x12}},
        {"JR NC not taken", {0x30, 0x10}, {af(0, fC)}, {af(0, fC), 0, 0, 0, 0, P + 2}},
        {"JR C back", {0x38, 0xF0}, {af(0, fC)}, {af(0, fC), 0, 0, 0, 0, P + 2 - 16}},
        {"JP nn", {0xC3, 0x34, 0x12}, {}, {0, 0, 0, 0, 0, 0x1234}},
        {"JP NZ not taken", {0xC2, 0x34, 0x12}, {af(0, fZ)}, {af(0, fZ), 0, 0, 0, 0, P + 3}},
        {"JP Z taken", {0xCA, 0x34, 0x12}, {af(0, fZ)}, {af(0, fZ), 0, 0, 0, 0, 0x1234}},
        {"JP NC taken", {0xD2, 0x34, 0x12}, {}, {0, 0, 0, 0, 0, 0x1234}},
        {"JP C not taken", {0xDA, 0x34, 0x12}, {}, {0, 0, 0, 0, 0, P + 3}},
        {"JP PO taken", {0xE2, 0x34, 0x12}, {}, {0, 0, 0, 0, 0, 0x1234}},
        {"JP PE not taken", {0xEA, 0x34, 0x12}, {}, {0, 0, 0, 0, 0, P + 3}},
        {"JP P not taken", {0xF2, 0x34, 0x12}, {af(0, fS)}, {af(0, fS), 0, 0, 0, 0, P + 3}},
        {"JP M taken", {0xFA, 0x34, 0x12}, {af(0, fS)}, {af(0, fS), 0, 0, 0, 0, 0x1234}},
        {"JP (HL)", {0xE9}, {0, 0, 0, 0x4321}, {0, 0, 0, 0x4321, 0, 0x4321}},
    });
}

// The low byte lies at SP and the high byte at SP + 1, with SP + 1 wrapping: a POP at 0xFFFF takes
// its high byte from 0x0000 and leaves SP at 1. The return address is that of the next
// instruction, 0x8003 for a CALL at P and 0x8001 for an RST. Returns and calls not taken must
// leave SP alone.
TEST(Z80Main, StackCallsAndReturns) {
    // Several RET rows give only the high byte 0x90 at M + 1; the low byte is the zero left in
    // cleared memory, which makes the target 0x9000.
    run_regs_cases({
        {"POP BC", {0xC1}, {0, 0, 0, 0, M}, {0, 0x1234, 0, 0, M + 2, P + 1}, {{M, 0x34, 0x34}, {M + 1, 0x12, 0x12}}},
        {"POP DE", {0xD1}, {0, 0, 0, 0, M}, {0, 0, 0x1234, 0, M + 2, P + 1}, {{M, 0x34, 0x34}, {M + 1, 0x12, 0x12}}},
        {"POP HL", {0xE1}, {0, 0, 0, 0, M}, {0, 0, 0, 0x1234, M + 2, P + 1}, {{M, 0x34, 0x34}, {M + 1, 0x12, 0x12}}},
        {"POP AF of 0xFFFF sets every flag bit", {0xF1}, {0, 0, 0, 0, M}, {0xFFFF, 0, 0, 0, M + 2, P + 1}, {{M, 0xFF, 0xFF}, {M + 1, 0xFF, 0xFF}}},
        {"POP wraps SP", {0xC1}, {0, 0, 0, 0, 0xFFFF}, {0, 0x3412, 0, 0, 0x0001, P + 1}, {{0xFFFF, 0x12, 0x12}, {0x0000, 0x34, 0x34}}},
        {"PUSH BC", {0xC5}, {0, 0x1234, 0, 0, M + 2}, {0, 0x1234, 0, 0, M, P + 1}, {{M, 0, 0x34}, {M + 1, 0, 0x12}}},
        {"PUSH DE", {0xD5}, {0, 0, 0x1234, 0, M + 2}, {0, 0, 0x1234, 0, M, P + 1}, {{M, 0, 0x34}, {M + 1, 0, 0x12}}},
        {"PUSH HL", {0xE5}, {0, 0, 0, 0x1234, M + 2}, {0, 0, 0, 0x1234, M, P + 1}, {{M, 0, 0x34}, {M + 1, 0, 0x12}}},
        {"PUSH AF", {0xF5}, {0x1234, 0, 0, 0, M + 2}, {0x1234, 0, 0, 0, M, P + 1}, {{M, 0, 0x34}, {M + 1, 0, 0x12}}},
        {"RET", {0xC9}, {0, 0, 0, 0, M}, {0, 0, 0, 0, M + 2, 0x9000}, {{M, 0x00, 0x00}, {M + 1, 0x90, 0x90}}},
        {"RET NZ taken", {0xC0}, {0, 0, 0, 0, M}, {0, 0, 0, 0, M + 2, 0x9000}, {{M + 1, 0x90, 0x90}}},
        {"RET Z not taken", {0xC8}, {0, 0, 0, 0, M}, {0, 0, 0, 0, M, P + 1}, {{M + 1, 0x90, 0x90}}},
        {"RET NC not taken", {0xD0}, {af(0, fC), 0, 0, 0, M}, {af(0, fC), 0, 0, 0, M, P + 1}},
        {"RET C taken", {0xD8}, {af(0, fC), 0, 0, 0, M}, {af(0, fC), 0, 0, 0, M + 2, 0x9000}, {{M + 1, 0x90, 0x90}}},
        {"RET PO not taken", {0xE0}, {af(0, fV), 0, 0, 0, M}, {af(0, fV), 0, 0, 0, M, P + 1}},
        {"RET PE taken", {0xE8}, {af(0, fV), 0, 0, 0, M}, {af(0, fV), 0, 0, 0, M + 2, 0x9000}, {{M + 1, 0x90, 0x90}}},
        {"RET P taken", {0xF0}, {0, 0, 0, 0, M}, {0, 0, 0, 0, M + 2, 0x9000}, {{M + 1, 0x90, 0x90}}},
        {"RET M not taken", {0xF8}, {0, 0, 0, 0, M}, {0, 0, 0, 0, M, P + 1}},
        {"CALL nn", {0xCD, 0x34, 0x12}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M, 0x1234}, {{M, 0, 0x03}, {M + 1, 0, 0x80}}},
        {"CALL NZ taken", {0xC4, 0x34, 0x12}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M, 0x1234}, {{M, 0, 0x03}, {M + 1, 0, 0x80}}},
        {"CALL Z not taken", {0xCC, 0x34, 0x12}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M + 2, P + 3}, {{M, 0, 0}}},
        {"CALL NC not taken", {0xD4, 0x34, 0x12}, {af(0, fC), 0, 0, 0, M + 2}, {af(0, fC), 0, 0, 0, M + 2, P + 3}},
        {"CALL C taken", {0xDC, 0x34, 0x12}, {af(0, fC), 0, 0, 0, M + 2}, {af(0, fC), 0, 0, 0, M, 0x1234}},
        {"CALL PO not taken", {0xE4, 0x34, 0x12}, {af(0, fV), 0, 0, 0, M + 2}, {af(0, fV), 0, 0, 0, M + 2, P + 3}},
        {"CALL PE taken", {0xEC, 0x34, 0x12}, {af(0, fV), 0, 0, 0, M + 2}, {af(0, fV), 0, 0, 0, M, 0x1234}},
        {"CALL P taken", {0xF4, 0x34, 0x12}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M, 0x1234}},
        {"CALL M not taken", {0xFC, 0x34, 0x12}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M + 2, P + 3}},
        {"RST 00", {0xC7}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M, 0x00}, {{M, 0, 0x01}, {M + 1, 0, 0x80}}},
        {"RST 08", {0xCF}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M, 0x08}},
        {"RST 10", {0xD7}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M, 0x10}},
        {"RST 18", {0xDF}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M, 0x18}},
        {"RST 20", {0xE7}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M, 0x20}},
        {"RST 28", {0xEF}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M, 0x28}},
        {"RST 30", {0xF7}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M, 0x30}},
        {"RST 38", {0xFF}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M, 0x38}, {{M, 0, 0x01}, {M + 1, 0, 0x80}}},
        {"EX (SP),HL", {0xE3}, {0, 0, 0, 0x1234, M}, {0, 0, 0, 0x5678, M, P + 1}, {{M, 0x78, 0x34}, {M + 1, 0x56, 0x12}}},
    });
}

// A refused store ends the instruction with PC past all of its bytes and
// nothing else done.
TEST(Z80Main, RefusedStores) {
    run_regs_cases({
        {"LD (0x0010),A", {0x32, 0x10, 0x00}, {af(0x5A, 0)}, {af(0x5A, 0), 0, 0, 0, 0, P + 3}, {{0x0010, 0, 0}}, 0},
        {"LD (BC),A", {0x02}, {af(0x5A, 0), M}, {af(0x5A, 0), M, 0, 0, 0, P + 1}, {{M, 0, 0}}, 3},
        {"LD (DE),A", {0x12}, {af(0x5A, 0), 0, M}, {af(0x5A, 0), 0, M, 0, 0, P + 1}, {{M, 0, 0}}, 3},
        {"LD (nn),HL", {0x22, 0x00, 0xC0}, {0, 0, 0, 0x1234}, {0, 0, 0, 0x1234, 0, P + 3}, {{M, 0, 0}, {M + 1, 0, 0}}, 3},
        {"LD (HL),n, then the next instruction", {0x36, 0x55, 0x3C}, {0, 0, 0, M}, {af(1, 0), 0, 0, M, 0, P + 3}, {{M, 0, 0}}, 3, 2},
        {"LD (HL),B", {0x70}, {0, 0x1200, 0, M}, {0, 0x1200, 0, M, 0, P + 1}, {{M, 0, 0}}, 3},
        {"LD (HL),A", {0x77}, {af(0x12, 0), 0, 0, M}, {af(0x12, 0), 0, 0, M, 0, P + 1}, {{M, 0, 0}}, 3},
        {"INC (HL): flags as for 0x80", {0x34}, {af(0, fN), 0, 0, M}, {af(0, fS | fH | fV), 0, 0, M, 0, P + 1}, {{M, 0x7F, 0x7F}}, 3},
        {"DEC (HL): flags as for 0xFF", {0x35}, {0, 0, 0, M}, {af(0, fS | fH | fN), 0, 0, M, 0, P + 1}, {{M, 0x00, 0x00}}, 3},
        {"PUSH BC keeps SP", {0xC5}, {0, 0x1234, 0, 0, M + 2}, {0, 0x1234, 0, 0, M + 2, P + 1}, {{M, 0, 0}, {M + 1, 0, 0}}, 3},
        {"CALL nn is a no-op", {0xCD, 0x34, 0x12}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M + 2, P + 3}, {{M, 0, 0}, {M + 1, 0, 0}}, 3},
        {"CALL Z taken is a no-op", {0xCC, 0x34, 0x12}, {af(0, fZ), 0, 0, 0, M + 2}, {af(0, fZ), 0, 0, 0, M + 2, P + 3}, {{M, 0, 0}}, 3},
        {"RST 38 moves PC by one", {0xFF}, {0, 0, 0, 0, M + 2}, {0, 0, 0, 0, M + 2, P + 1}, {{M, 0, 0}, {M + 1, 0, 0}}, 3},
        {"EX (SP),HL changes neither", {0xE3}, {0, 0, 0, 0x1234, M}, {0, 0, 0, 0x1234, M, P + 1}, {{M, 0x78, 0x78}, {M + 1, 0x56, 0x56}}, 3},
        // Reads are never refused.
        {"LD A,(nn) from a read-only bank", {0x3A, 0x10, 0xC0}, {}, {af(0x88, 0), 0, 0, 0, 0, P + 3}, {{M + 0x10, 0x88, 0x88}}, 3},
    });
}

TEST(Z80Main, ExchangesOfTheAlternateSet) {
    reset();
    ram[P] = 0x08;      // EX AF,AF'
    ram[P + 1] = 0xD9;  // EXX
    _PC = P;
    // Each pair gets its own value, so a swap with the wrong partner is visible. IX is set as well
    // because neither exchange may reach it.
    _AF = 0x1111, _BC = 0x2222, _DE = 0x3333, _HL = 0x4444;
    _AF_ = 0xAAAA, _BC_ = 0xBBBB, _DE_ = 0xCCCC, _HL_ = 0xDDDD;
    _IX = 0x5555;
    // EX AF,AF' runs alone first. BC is checked right after it, since a swap of the whole set at
    // this point would be undone in part by the EXX that follows.
    step();
    EXPECT_EQ(0xAAAA, _AF);
    EXPECT_EQ(0x1111, _AF_);
    EXPECT_EQ(0x2222, _BC);
    step();
    EXPECT_EQ(0xBBBB, _BC);
    EXPECT_EQ(0xCCCC, _DE);
    EXPECT_EQ(0xDDDD, _HL);
    EXPECT_EQ(0x2222, _BC_);
    EXPECT_EQ(0x3333, _DE_);
    EXPECT_EQ(0x4444, _HL_);
    EXPECT_EQ(0xAAAA, _AF);  // EXX leaves AF
    EXPECT_EQ(0x5555, _IX);
    EXPECT_EQ(P + 2, _PC);
}

TEST(Z80Main, PortsCarryAInTheHighByte) {
    reset();
    // The port address is 16 bits wide, with A on top and the operand byte below: A = 0x41 and
    // port 5 make 0x4105.
    load(P, {0xD3, 0x05, 0xDB, 0x01});  // OUT (5),A; IN A,(1)
    _PC = P;
    _AF = af(0x41, fS | fC);
    step();
    // An assertion that ends the test, since the next lines index the recorded calls and an empty
    // list has no element 0.
    ASSERT_EQ(1u, outs.size());
    EXPECT_EQ(0x4105u, outs[0].first);
    EXPECT_EQ(0x41u, outs[0].second);
    // IN also uses A for the address before it overwrites A with the input, so the call is
    // recorded as 0xFE01 although A ends as 0x34.
    _A = 0xFE;
    in_value = 0x1234;  // only the low byte reaches A
    step();
    ASSERT_EQ(1u, ins.size());
    EXPECT_EQ(0xFE01u, ins[0]);
    EXPECT_EQ(0x34, _A);
    EXPECT_EQ(fS | fC, _F);  // IN A,(n) sets no flags
    EXPECT_EQ(P + 4, _PC);
}

TEST(Z80Main, DiAndEiTouchOnlyIff1) {
    reset();
    load(P, {0xF3, 0xFB});  // DI; EI
    _PC = P;
    // Both flip-flops start set, so a DI that also cleared IFF2 would fail. IFF2 is cleared again
    // before the EI for the same reason in the other direction.
    __IFF1 = 1;
    __IFF2 = 1;
    step();
    EXPECT_EQ(0, __IFF1);
    EXPECT_EQ(1, __IFF2);
    __IFF2 = 0;
    step();
    EXPECT_EQ(1, __IFF1);
    EXPECT_EQ(0, __IFF2);
}

TEST(Z80Main, HaltStopsFetchingAndCountsR) {
    reset();
    // INC A is there as a trap: if a halted processor went on fetching, A would become 1 and PC
    // would move on.
    load(P, {0x76, 0x3C});  // HALT; INC A
    _PC = P;
    step();
    EXPECT_TRUE(halted);
    // PC already stands past the HALT while the processor is halted, so the address to resume at
    // needs no adjustment.
    EXPECT_EQ(P + 1, _PC);
    // Five passes while halted. Each adds one to R, as the HALT itself did, which makes the 6
    // expected below.
    step(5);
    EXPECT_EQ(P + 1, _PC);
    EXPECT_EQ(0, _A);
    EXPECT_EQ(6, _R);
}

}  // namespace
