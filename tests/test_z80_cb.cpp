// The CB page: rotates and shifts with their flags, BIT, RES and SET on
// registers and (HL), and how the (HL) forms meet a read-only bank.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "z80_fixture.h"

namespace {

using namespace z80test;

// ---- A case: start state, bytes at 0x0000, expected state -----------------

enum Field { A, F, B, C, D, E, H, L, HL, PC, TMPV, MEM, FLAGS };
const char* const field_names[] = {"A", "F", "B", "C", "D", "E", "H", "L", "HL", "PC", "tmpv", "memory", "flags"};

// MEM: value is the byte, arg its address. FLAGS: value the bits that must
// be set, arg the bits that must be clear.
struct Item {
    Field field;
    uint32_t value;
    uint32_t arg = 0;
};
Item mem(uint16_t addr, uint8_t v) { return {MEM, v, addr}; }
Item flags(uint8_t set, uint8_t clear) { return {FLAGS, set, clear}; }

uint8_t* byte_of(Field f) {
    switch (f) {
        case A: return &_A;
        case F: return &_F;
        case B: return &_B;
        case C: return &_C;
        case D: return &_D;
        case E: return &_E;
        case H: return &_H;
        case L: return &_L;
        case TMPV: return &tmpv;
        default: return nullptr;
    }
}

void put(const Item& it) {
    if (it.field == MEM) ram[it.arg] = uint8_t(it.value);
    else if (it.field == HL) _HL = uint16_t(it.value);
    else if (it.field == PC) _PC = uint16_t(it.value);
    else *byte_of(it.field) = uint8_t(it.value);
}

void expect(const Item& it) {
    const char* name = field_names[it.field];
    switch (it.field) {
        case MEM: EXPECT_EQ(ram[it.arg], it.value) << name << " at " << std::hex << it.arg; break;
        case FLAGS:
            EXPECT_EQ(_F & it.value, it.value) << "flags that should be set, F=" << std::hex << int(_F);
            EXPECT_EQ(_F & it.arg, 0u) << "flags that should be clear, F=" << std::hex << int(_F);
            break;
        case HL: EXPECT_EQ(_HL, it.value) << name; break;
        case PC: EXPECT_EQ(_PC, it.value) << name; break;
        default: EXPECT_EQ(*byte_of(it.field), it.value) << name;
    }
}

struct Case {
    const char* what;
    std::vector<uint8_t> code;
    std::vector<Item> before;
    std::vector<Item> after;
    int refused_bank = -1;
};

// Whether an expectation on `named` already covers register f.
bool covers(Field named, Field f) {
    return named == f || (named == FLAGS && f == F) || (named == HL && (f == H || f == L));
}

// The registers a case that does not name them expects unchanged.
const Field kept[] = {A, F, B, C, D, E, H, L, TMPV};

void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        for (size_t i = 0; i < c.code.size(); i++) ram[i] = c.code[i];
        for (const Item& it : c.before) put(it);
        if (c.refused_bank >= 0) refuse(c.refused_bank);
        uint8_t was[std::size(kept)];
        for (size_t i = 0; i < std::size(kept); i++) was[i] = *byte_of(kept[i]);
        step();
        EXPECT_EQ(_PC, c.code.size()) << "PC after the instruction";
        for (const Item& it : c.after) expect(it);
        for (size_t i = 0; i < std::size(kept); i++) {
            bool named = false;
            for (const Item& it : c.after) named |= covers(it.field, kept[i]);
            if (!named) {
                EXPECT_EQ(*byte_of(kept[i]), was[i]) << field_names[kept[i]] << " should not change";
            }
        }
    }
}

constexpr uint8_t S = Z80_FLAG_S, Z = Z80_FLAG_Z, Hf = Z80_FLAG_H, PV = Z80_FLAG_PV, N = Z80_FLAG_N,
                  Cf = Z80_FLAG_C, X53 = Z80_FLAG_5 | Z80_FLAG_3;

// ---- Tables ---------------------------------------------------------------

TEST(CbPage, RotatesAndShifts) {
    run({
        {"RLC B keeps H and bits 5/3, clears N", {0xCB, 0x00}, {{B, 0x81}, {F, Hf | N | X53}},
         {{B, 0x03}, flags(Cf | PV | Hf | X53, S | Z | N)}},
        {"RRC C moves bit 0 into bit 7 and C", {0xCB, 0x09}, {{C, 0x01}}, {{C, 0x80}, flags(S | Cf, Z | PV | Hf | N)}},
        {"RL A with C = 0: zero result", {0xCB, 0x17}, {{A, 0x80}}, {{A, 0x00}, flags(Z | Cf | PV, S)}},
        {"RL D takes the old carry into bit 0", {0xCB, 0x12}, {{D, 0x01}, {F, Cf}}, {{D, 0x03}, flags(PV, Cf | Z | S)}},
        {"RR E takes the old carry into bit 7", {0xCB, 0x1B}, {{E, 0x01}, {F, Cf}}, {{E, 0x80}, flags(S | Cf, Z | PV)}},
        {"SLA H", {0xCB, 0x24}, {{H, 0xC1}}, {{H, 0x82}, flags(S | Cf | PV, Z)}},
        {"SRA A keeps bit 7", {0xCB, 0x2F}, {{A, 0x81}}, {{A, 0xC0}, flags(S | Cf | PV, Z)}},
        {"SLL B feeds a 1 into bit 0", {0xCB, 0x30}, {{B, 0x80}}, {{B, 0x01}, flags(Cf, S | Z | PV)}},
        {"SRL L to zero", {0xCB, 0x3D}, {{L, 0x01}}, {{L, 0x00}, flags(Z | Cf | PV, S)}},
        {"SRL clears bit 7 of a negative byte", {0xCB, 0x38}, {{B, 0x80}}, {{B, 0x40}, flags(0, S | Cf | Z | PV)}},
        {"RLC (HL), writable", {0xCB, 0x06}, {{HL, 0xC000}, mem(0xC000, 0x81)},
         {mem(0xC000, 0x03), flags(Cf | PV, S | Z)}},
        // A read-only byte still yields the flags of the result 0x03 (two
        // one bits: even parity), the result lands in tmpv.
        {"RLC (HL), read-only bank", {0xCB, 0x06}, {{HL, 0xC000}, mem(0xC000, 0x81)},
         {mem(0xC000, 0x81), {TMPV, 0x03}, flags(Cf | PV, S | Z)}, 3},
        {"SRL (HL), read-only bank", {0xCB, 0x3E}, {{HL, 0x8000}, mem(0x8000, 0x01)},
         {mem(0x8000, 0x01), {TMPV, 0x00}, flags(Z | Cf | PV, S)}, 2},
        {"RR (HL) with carry, writable", {0xCB, 0x1E}, {{HL, 0x4001}, mem(0x4001, 0x02), {F, Cf}},
         {mem(0x4001, 0x81), flags(S | PV, Cf | Z)}},
    });
}

TEST(CbPage, BitResSet) {
    run({
        // BIT clears C; S and P/V keep what they had.
        {"BIT 7,A set bit", {0xCB, 0x7F}, {{A, 0x80}, {F, Cf | N}}, {{A, 0x80}, flags(Hf, Z | N | Cf | S | PV)}},
        {"BIT 0,B clear bit keeps S and P/V", {0xCB, 0x40}, {{B, 0xFE}, {F, S | PV | X53}},
         {flags(Z | Hf | S | PV | X53, N | Cf)}},
        {"BIT 4,H", {0xCB, 0x64}, {{H, 0x10}}, {flags(Hf, Z)}},
        {"BIT 3,(HL) reads a read-only byte", {0xCB, 0x5E}, {{HL, 0xC000}, mem(0xC000, 0x08)}, {flags(Hf, Z)}, 3},
        {"BIT 0,(HL) of a clear bit", {0xCB, 0x46}, {{HL, 0xC000}, mem(0xC000, 0xFE)}, {flags(Z | Hf, 0)}},
        {"RES 0,B touches no flag", {0xCB, 0x80}, {{B, 0xFF}, {F, 0xD7}}, {{B, 0xFE}, {F, 0xD7}}},
        {"RES 5,L", {0xCB, 0xAD}, {{L, 0xFF}}, {{L, 0xDF}, {F, 0x00}}},
        {"SET 7,A touches no flag", {0xCB, 0xFF}, {{A, 0x00}, {F, 0x42}}, {{A, 0x80}, {F, 0x42}}},
        {"SET 2,D", {0xCB, 0xD2}, {{D, 0x01}}, {{D, 0x05}}},
        {"RES 0,(HL), writable", {0xCB, 0x86}, {{HL, 0xC000}, mem(0xC000, 0xFF)}, {mem(0xC000, 0xFE)}},
        {"SET 7,(HL), writable", {0xCB, 0xFE}, {{HL, 0xC000}, mem(0xC000, 0x00)}, {mem(0xC000, 0x80)}},
        {"RES 0,(HL), read-only bank", {0xCB, 0x86}, {{HL, 0xC000}, mem(0xC000, 0xFF)}, {mem(0xC000, 0xFF)}, 3},
        {"SET 7,(HL), read-only bank", {0xCB, 0xFE}, {{HL, 0xC000}, mem(0xC000, 0x00)}, {mem(0xC000, 0x00), {F, 0}}, 3},
    });
}

// ---- Every byte of the page hits the right operand and operation ----------

// The result of the operation a CB byte names, on v with carry c in.
uint8_t reference(uint8_t op, uint8_t v, bool c) {
    uint8_t bit = uint8_t(1 << ((op >> 3) & 7));
    switch (op >> 6) {
        case 1: return v;  // BIT
        case 2: return uint8_t(v & ~bit);
        case 3: return uint8_t(v | bit);
    }
    switch (op >> 3) {
        case 0: return uint8_t(v << 1 | v >> 7);
        case 1: return uint8_t(v >> 1 | v << 7);
        case 2: return uint8_t(v << 1 | c);
        case 3: return uint8_t(v >> 1 | c << 7);
        case 4: return uint8_t(v << 1);
        case 5: return uint8_t(v >> 1 | (v & 0x80));
        case 6: return uint8_t(v << 1 | 1);
        default: return uint8_t(v >> 1);
    }
}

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
            _F = Cf;
            if (read_only) refuse(3);
            step();
            const uint8_t now[8] = {_B, _C, _D, _E, _H, _L, ram[0xC00D], _A};
            for (int r = 0; r < 8; r++) {
                bool target = r == (op & 7) && !(r == 6 && read_only);
                uint8_t want = target ? reference(uint8_t(op), start[r], true) : start[r];
                EXPECT_EQ(now[r], want) << "operand " << r;
            }
            if (read_only && (op & 7) == 6 && op < 0x40) {
                EXPECT_EQ(tmpv, reference(uint8_t(op), start[6], true));
            }
            EXPECT_EQ(_PC, 2);
        }
    }
}

}  // namespace
