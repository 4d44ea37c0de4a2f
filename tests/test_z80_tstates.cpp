// T-state counts of the counting step against the Zilog manual's figures:
// a few instructions of every page, conditional branches taken and not,
// repeating block instructions, prefix chains, the halted pass and
// interrupt acceptance.
#include <gtest/gtest.h>

#include "cpu/z80_tstates.h"
#include "host/vectors.h"
#include "z80_fixture.h"

using namespace z80test;

namespace {

constexpr uint16_t P = 0x8000;

struct Cost {
    const char* what;
    std::vector<uint8_t> code;  // placed at P, where PC starts
    std::vector<Item> before;
    uint32_t tstates;
    int refused_bank = -1;
};

// A fresh machine with code at P, where PC starts, and the registers and
// memory of `before`.
void set_up(const std::vector<uint8_t>& code, const std::vector<Item>& before) {
    reset();
    uint16_t at = P;
    for (uint8_t b : code) ram[at++] = b;
    _PC = P;
    _SP = 0xC000;
    for (const Item& it : before) put(it);
}

void expect_costs(const std::vector<Cost>& rows) {
    for (const Cost& row : rows) {
        SCOPED_TRACE(row.what);
        set_up(row.code, row.before);
        if (row.refused_bank >= 0) refuse(row.refused_bank);
        EXPECT_EQ(row.tstates, Z80_tstep());
    }
}

TEST(Z80Tstates, MainPage) {
    expect_costs({
        {"NOP", {0x00}, {}, 4},
        {"LD BC,nn", {0x01, 0x34, 0x12}, {}, 10},
        {"LD A,(HL)", {0x7E}, {{HL, 0x9000}}, 7},
        {"INC (HL)", {0x34}, {{HL, 0x9000}}, 11},
        {"LD (nn),HL", {0x22, 0x00, 0x90}, {}, 16},
        {"LD (nn),A", {0x32, 0x00, 0x90}, {}, 13},
        {"EX (SP),HL", {0xE3}, {}, 19},
        {"PUSH BC", {0xC5}, {}, 11},
        {"RST 38", {0xFF}, {}, 11},
        {"CALL nn", {0xCD, 0x00, 0x90}, {}, 17},
        {"RET", {0xC9}, {}, 10},
        {"HALT", {0x76}, {}, 4},
        {"OUT (n),A", {0xD3, 0x10}, {}, 11},
    });
}

TEST(Z80Tstates, BranchesTakenAndNot) {
    expect_costs({
        {"JR e", {0x18, 0x10}, {}, 12},
        {"JR NZ taken", {0x20, 0x10}, {{F, 0}}, 12},
        {"JR NZ not taken", {0x20, 0x10}, {{F, fZ}}, 7},
        // Taken or not, this one goes on at the next instruction: only the
        // condition tells the two apart.
        {"JR C,$+2 taken", {0x38, 0x00}, {{F, fC}}, 12},
        {"JR C,$+2 not taken", {0x38, 0x00}, {{F, 0}}, 7},
        {"DJNZ taken", {0x10, 0xFE}, {{B, 2}}, 13},
        {"DJNZ not taken", {0x10, 0xFE}, {{B, 1}}, 8},
        {"DJNZ from B = 0 is taken", {0x10, 0xFE}, {{B, 0}}, 13},
        {"JP Z taken", {0xCA, 0x00, 0x90}, {{F, fZ}}, 10},
        {"JP Z not taken", {0xCA, 0x00, 0x90}, {{F, 0}}, 10},
        {"CALL C taken", {0xDC, 0x00, 0x90}, {{F, fC}}, 17},
        {"CALL NC not taken", {0xD4, 0x00, 0x90}, {{F, fC}}, 10},
        {"RET PE taken", {0xE8}, {{F, fV}}, 11},
        {"RET PO not taken", {0xE0}, {{F, fV}}, 5},
        {"RET M taken", {0xF8}, {{F, fS}}, 11},
        {"RET P not taken", {0xF0}, {{F, fS}}, 5},
    });
}

TEST(Z80Tstates, CbPage) {
    expect_costs({
        {"RLC B", {0xCB, 0x00}, {}, 8},
        {"SRL (HL)", {0xCB, 0x3E}, {{HL, 0x9000}}, 15},
        {"BIT 0,(HL)", {0xCB, 0x46}, {{HL, 0x9000}}, 12},
        {"BIT 7,A", {0xCB, 0x7F}, {}, 8},
        {"SET 7,(HL)", {0xCB, 0xFE}, {{HL, 0x9000}}, 15},
    });
}

TEST(Z80Tstates, EdPage) {
    expect_costs({
        {"IN B,(C)", {0xED, 0x40}, {}, 12},
        {"SBC HL,DE", {0xED, 0x52}, {}, 15},
        {"LD (nn),BC", {0xED, 0x43, 0x00, 0x90}, {}, 20},
        {"NEG", {0xED, 0x44}, {}, 8},
        {"RETN", {0xED, 0x45}, {}, 14},
        {"LD A,I", {0xED, 0x57}, {}, 9},
        {"RLD", {0xED, 0x6F}, {{HL, 0x9000}}, 18},
        {"undefined ED 00", {0xED, 0x00}, {}, 8},
        {"LDI", {0xED, 0xA0}, {{HL, 0x9000}, {DE, 0xA000}, {BC, 5}}, 16},
    });
}

// A repeating block instruction runs to its end in one step: 21 for every
// pass that goes on, 16 for the last.
TEST(Z80Tstates, RepeatedBlockSteps) {
    expect_costs({
        {"LDIR of 1", {0xED, 0xB0}, {{HL, 0x9000}, {DE, 0xA000}, {BC, 1}}, 16},
        {"LDIR of 3", {0xED, 0xB0}, {{HL, 0x9000}, {DE, 0xA000}, {BC, 3}}, 21 * 2 + 16},
        {"LDDR of 2", {0xED, 0xB8}, {{HL, 0x9000}, {DE, 0xA000}, {BC, 2}}, 21 + 16},
        {"LDIR with BC = 0 copies nothing", {0xED, 0xB0}, {{HL, 0x9000}, {DE, 0xA000}, {BC, 0}}, 16},
        {"LDIR into read-only memory", {0xED, 0xB0}, {{HL, 0x9000}, {DE, 0x0100}, {BC, 4}}, 16, 0},
        {"CPIR found at the second byte", {0xED, 0xB1},
         {{HL, 0x9000}, {BC, 10}, {A, 0x55}, mem(0x9001, 0x55)}, 21 + 16},
        {"CPDR ends with BC", {0xED, 0xB9}, {{HL, 0x9000}, {BC, 3}, {A, 0x55}}, 21 * 2 + 16},
        {"CPIR through all 65536 bytes", {0xED, 0xB1}, {{HL, 0x9000}, {BC, 0}, {A, 0x55}}, 21 * 65535 + 16},
        {"OTIR of 2", {0xED, 0xB3}, {{HL, 0x9000}, {B, 2}}, 21 + 16},
        {"INIR from B = 0: 256 passes", {0xED, 0xB2}, {{HL, 0x9000}, {B, 0}}, 21 * 255 + 16},
        {"INDR of 1", {0xED, 0xBA}, {{HL, 0x9000}, {B, 1}}, 16},
    });
}

// Under -exact a repeating block instruction runs a pass a step: 21 for a
// pass that goes on, 16 for the last; everything else costs as without it.
TEST(Z80Tstates, ExactRepeatsCostAPassAStep) {
    struct Row {
        const char* what;
        std::vector<uint8_t> code;
        std::vector<Item> before;
        std::vector<uint32_t> steps;
        uint16_t pc;  // after them
    };
    const Row rows[] = {
        {"LDIR of 3", {0xED, 0xB0}, {{HL, 0x9000}, {DE, 0xA000}, {BC, 3}}, {21, 21, 16}, P + 2},
        {"CPIR found at the second byte",
         {0xED, 0xB1},
         {{HL, 0x9000}, {BC, 10}, {A, 0x55}, mem(0x9001, 0x55)},
         {21, 16},
         P + 2},
        {"OTIR of 2", {0xED, 0xB3}, {{HL, 0x9000}, {B, 2}}, {21, 16}, P + 2},
        {"DD ED LDIR of 2", {0xDD, 0xED, 0xB0}, {{HL, 0x9000}, {DE, 0xA000}, {BC, 2}}, {4 + 21, 16}, P + 3},
        {"JR NZ taken", {0x20, 0x10}, {{F, 0}}, {12}, P + 0x12},
        {"RET PE taken", {0xE8}, {{F, fV}}, {11}, 0},
    };
    Z80_set_exact(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        set_up(row.code, row.before);
        for (uint32_t cost : row.steps) EXPECT_EQ(cost, Z80_tstep());
        EXPECT_EQ(row.pc, _PC);
    }
    Z80_set_exact(0);
}

TEST(Z80Tstates, IndexPagesAndPrefixChains) {
    expect_costs({
        {"LD IX,nn", {0xDD, 0x21, 0x00, 0x90}, {}, 14},
        {"ADD IY,BC", {0xFD, 0x09}, {}, 15},
        {"INC IXH", {0xDD, 0x24}, {}, 8},
        {"LD A,(IX+d)", {0xDD, 0x7E, 0x05}, {{IX, 0x9000}}, 19},
        {"LD (IY+d),B", {0xFD, 0x70, 0x05}, {{IY, 0x9000}}, 19},
        {"LD (IX+d),n", {0xDD, 0x36, 0x05, 0x11}, {{IX, 0x9000}}, 19},
        {"INC (IX+d)", {0xDD, 0x34, 0x05}, {{IX, 0x9000}}, 23},
        {"CP (IY+d)", {0xFD, 0xBE, 0x05}, {{IY, 0x9000}}, 19},
        {"PUSH IX", {0xDD, 0xE5}, {}, 15},
        {"EX (SP),IX", {0xDD, 0xE3}, {}, 23},
        {"DD before NOP", {0xDD, 0x00}, {}, 8},
        {"DD before JR NZ taken", {0xDD, 0x20, 0x10}, {{F, 0}}, 16},
        {"RLC (IX+d)", {0xDD, 0xCB, 0x05, 0x06}, {{IX, 0x9000}}, 23},
        {"BIT 3,(IY+d)", {0xFD, 0xCB, 0x05, 0x5E}, {{IY, 0x9000}}, 20},
        {"RES 0,(IX+d),B", {0xDD, 0xCB, 0x05, 0x80}, {{IX, 0x9000}}, 23},
        {"DD FD LD IY,nn", {0xDD, 0xFD, 0x21, 0x00, 0x90}, {}, 4 + 14},
        {"FD FD FD INC IYL", {0xFD, 0xFD, 0xFD, 0x2C}, {}, 4 + 4 + 8},
        {"DD ED NEG", {0xDD, 0xED, 0x44}, {}, 4 + 8},
        {"DD ED LDIR of 2", {0xDD, 0xED, 0xB0}, {{HL, 0x9000}, {DE, 0xA000}, {BC, 2}}, 4 + 21 + 16},
        {"DD CB chain", {0xFD, 0xDD, 0xCB, 0x05, 0x46}, {{IX, 0x9000}}, 4 + 20},
    });
}

// A chain longer than one step follows costs 4 a prefix, step by step.
TEST(Z80Tstates, EndlessPrefixesCostFourEach) {
    reset();
    for (int i = 0; i < 300; i++) ram[P + i] = 0xDD;
    _PC = P;
    EXPECT_EQ(4u * 256, Z80_tstep());
    EXPECT_EQ(P + 256, _PC);
}

// The halted pass, and acceptance at the step's safe point.
struct Acceptance {
    const char* what;
    uint8_t opcode;  // the instruction at PC, unless halted
    bool halted_before;
    uint8_t mode, iff1;
    uint32_t tstates;
};

TEST(Z80Tstates, HaltedPassesAndInterrupts) {
    const Acceptance rows[] = {
        {"halted pass, the tick lost with IFF1 = 0", 0x00, true, 1, 0, 4},
        {"halted pass, mode 1 accepted", 0x00, true, 1, 1, 4 + 13},
        {"halted pass, mode 2 accepted", 0x00, true, 2, 1, 4 + 19},
        {"halted pass, mode 0 accepted", 0x00, true, 0, 1, 4 + 13},
        {"INC (HL), mode 1 accepted", 0x34, false, 1, 1, 11 + 13},
        {"HALT, mode 2 accepted at once", 0x76, false, 2, 1, 4 + 19},
    };
    for (const Acceptance& row : rows) {
        SCOPED_TRACE(row.what);
        reset();
        host_vectors_reset();
        ASSERT_EQ(0, initZ80());
        ram[P] = row.opcode;
        _PC = P;
        _HL = 0x9000;
        _SP = 0xC000;
        _I = 0x90;
        halted = row.halted_before;
        __IM = row.mode;
        __IFF1 = row.iff1;
        interrupts = 1;
        host_raise_ticks(1);
        EXPECT_EQ(row.tstates, Z80_tstep());
        EXPECT_EQ(0u, host_ticks_pending.load());
        closeZ80();
        host_vectors_reset();
    }
}

}  // namespace
