// The two modes side by side: for each rule where this emulator's own
// processor and a real Z80 (-exact) differ, the same bytes from the same
// state, and what each mode leaves; then interrupt acceptance from the
// interrupt line, which only -exact uses.
#include <gtest/gtest.h>

#include <vector>

#include "host/vectors.h"
#include "z80_fixture.h"

namespace {

using namespace z80test;

struct Rule {
    const char* what;
    std::vector<uint8_t> code;
    std::vector<Item> before;
    std::vector<Item> own, exact;  // what each mode leaves
    int steps = 1, exact_steps = 1;
    std::vector<int> refused_banks = {};
};

class Modes : public ::testing::Test {
protected:
    void TearDown() override {
        Z80_set_exact(0);
        Z80_set_int_line(false);
    }
    static void run_rules(const std::vector<Rule>& rules) {
        for (const Rule& r : rules) {
            for (bool exact : {false, true}) {
                SCOPED_TRACE(exact ? "exact" : "own rules");
                Z80_set_exact(exact);
                std::vector<Item> before = {{PC, 0x8000}};
                before.insert(before.end(), r.before.begin(), r.before.end());
                Case c{r.what, r.code, before, exact ? r.exact : r.own, r.refused_banks};
                c.steps = exact ? r.exact_steps : r.steps;
                run_case(c);
            }
        }
        Z80_set_exact(0);
    }
};

// Bits 5 and 3 of F: kept without -exact, from the result (CP: from the
// operand) on a real Z80.
TEST_F(Modes, BitsFiveAndThree) {
    run_rules({
        {"ADD A,B", {0x80}, {{A, 0x20}, {B, 0x08}}, {{A, 0x28}, {F, 0}}, {{A, 0x28}, {F, f53}}},
        {"CP B takes them from B",
         {0xB8},
         {{A, 0x00}, {B, 0x28}, {F, f53}},
         {{F, fS | f53 | fH | fN | fC}},
         {{F, fS | f53 | fH | fN | fC}}},
        {"CP B clears them from B", {0xB8}, {{A, 0x28}, {B, 0x01}, {F, f53}}, {{F, f53 | fN}}, {{F, fN}}},
        {"INC A", {0x3C}, {{A, 0x07}}, {{A, 0x08}, {F, 0}}, {{A, 0x08}, {F, f3}}},
        {"ADD HL,DE: from the high byte",
         {0x19},
         {{HL, 0x1F00}, {DE, 0x0900}},
         {{HL, 0x2800}, {F, fH}},
         {{HL, 0x2800}, {F, fH | f53}}},
        {"CPL", {0x2F}, {{A, 0xD7}}, {{A, 0x28}, {F, fH | fN}}, {{A, 0x28}, {F, f53 | fH | fN}}},
        {"IN A,(C)",
         {0xED, 0x78},
         {{IN_VALUE, 0x28}},
         {{A, 0x28}, {INS, 1}, {F, fV}},
         {{A, 0x28}, {INS, 1}, {F, f53 | fV}}},
    });
}

// SCF and CCF on a real Z80: from A when the instruction before set the
// flags, from A | F when it left them alone (POP AF, NOP).
TEST_F(Modes, ScfAndCcfFollowTheLastFlagChange) {
    run_rules({
        {"POP AF; SCF",
         {0xF1, 0x37},
         {{SP, 0xC000}, mem(0xC000, 0x00), mem(0xC001, 0x20)},
         {{A, 0x20}, {F, fC}, {SP, 0xC002}},
         {{A, 0x20}, {F, f5 | fC}, {SP, 0xC002}},
         2,
         2},
        {"POP AF; XOR B; SCF",
         {0xF1, 0xA8, 0x37},
         {{SP, 0xC000}, {B, 0x20}, mem(0xC000, 0x08), mem(0xC001, 0x20)},
         {{A, 0}, {F, fZ | fV | f3 | fC}, {SP, 0xC002}},
         {{A, 0}, {F, fZ | fV | fC}, {SP, 0xC002}},
         3,
         3},
        {"NOP; CCF", {0x00, 0x3F}, {{A, 0x08}, {F, f5 | fC}}, {{F, f5 | fH}}, {{F, f53 | fH}}, 2, 2},
    });
}

// BIT: without -exact C is cleared and S, P/V, 5 and 3 keep their values;
// a real Z80 keeps C, sets P/V as Z and S for a set bit 7, and takes 5 and
// 3 from the register, MEMPTR ((HL)) or the address ((IX+d)).
TEST_F(Modes, Bit) {
    run_rules({
        {"BIT 7,A of a set bit", {0xCB, 0x7F}, {{A, 0xA8}, {F, fC}}, {{F, fH}}, {{F, fS | f53 | fH | fC}}},
        {"BIT 0,A of a clear bit", {0xCB, 0x47}, {{A, 0xA8}, {F, fS}}, {{F, fS | fZ | fH}}, {{F, fZ | fV | fH | f53}}},
        {"LD A,(0x2800); BIT 0,(HL)",
         {0x3A, 0x00, 0x28, 0xCB, 0x46},
         {{HL, 0x9000}, mem(0x9000, 0x01)},
         {{A, 0}, {F, fH}},
         {{A, 0}, {F, fH | f53}},
         2,
         2},
        {"BIT 1,(IX+8) from the address's high byte",
         {0xDD, 0xCB, 0x08, 0x4E},
         {{IX, 0x2800}, mem(0x2808, 0x02)},
         {{F, fH}},
         {{F, fH | f53}}},
    });
}

// Rotates and shifts: without -exact H keeps its value, so do 5 and 3;
// RRD and RLD clear C.
TEST_F(Modes, RotatesShiftsAndDigits) {
    run_rules({
        {"RLCA", {0x07}, {{A, 0x94}, {F, fH}}, {{A, 0x29}, {F, fH | fC}}, {{A, 0x29}, {F, f53 | fC}}},
        {"RRA", {0x1F}, {{A, 0x51}, {F, fH | fC}}, {{A, 0xA8}, {F, fH | fC}}, {{A, 0xA8}, {F, f53 | fC}}},
        {"RLC B", {0xCB, 0x00}, {{B, 0x14}, {F, fH}}, {{B, 0x28}, {F, fH | fV}}, {{B, 0x28}, {F, f53 | fV}}},
        {"SRL (HL)",
         {0xCB, 0x3E},
         {{HL, 0x9000}, mem(0x9000, 0x51), {F, fH}},
         {mem(0x9000, 0x28), {F, fH | fV | fC}},
         {mem(0x9000, 0x28), {F, f53 | fV | fC}}},
        {"RLD",
         {0xED, 0x6F},
         {{HL, 0x9000}, mem(0x9000, 0x34), {A, 0x12}, {F, fC}},
         {{A, 0x13}, mem(0x9000, 0x42), {F, 0}},
         {{A, 0x13}, mem(0x9000, 0x42), {F, fC}}},
        {"RRD on ROM: refused, or the byte lost",
         {0xED, 0x67},
         {{HL, 0x1000}, {A, 0x12}, {F, fC}},
         {},
         {{A, 0x10}, {TMPV, 0x20}, {F, fC}},
         1,
         1,
         {0}},
    });
}

// The DDCB forms that name a register: without -exact the register gets
// the result and memory keeps its byte; a real Z80 writes both.
TEST_F(Modes, IndexedBitForms) {
    run_rules({
        {"RLC (IX+1),B",
         {0xDD, 0xCB, 0x01, 0x00},
         {{IX, 0x9000}, mem(0x9001, 0x81)},
         {{B, 0x03}, mem(0x9001, 0x81), {F, fV | fC}},
         {{B, 0x03}, mem(0x9001, 0x03), {F, fV | fC}}},
        {"SET 0,(IY+2),A",
         {0xFD, 0xCB, 0x02, 0xC7},
         {{IY, 0x9000}, mem(0x9002, 0x10)},
         {{A, 0x11}, mem(0x9002, 0x10)},
         {{A, 0x11}, mem(0x9002, 0x11)}},
        {"BIT 0,(IX+1) naming B leaves B",
         {0xDD, 0xCB, 0x01, 0x40},
         {{IX, 0x9000}, mem(0x9001, 0x01), {B, 0x55}},
         {{B, 0x01}, {F, fH}},
         {{F, fH}}},
        {"BIT 1,(IX+8) at 0x2808",
         {0xDD, 0xCB, 0x08, 0x4E},
         {{IX, 0x2800}, mem(0x2808, 0x02)},
         {{F, fH}},
         {{F, fH | f53}}},
    });
}

// A prefix before an instruction that uses no HL: EX DE,HL and the ED page
// work on HL on a real Z80.
TEST_F(Modes, PrefixesThatDoNothing) {
    run_rules({
        {"DD EB",
         {0xDD, 0xEB},
         {{DE, 0x1111}, {HL, 0x2222}, {IX, 0x3333}},
         {{DE, 0x3333}, {IX, 0x1111}},
         {{DE, 0x2222}, {HL, 0x1111}}},
        {"DD ED 42",
         {0xDD, 0xED, 0x42},
         {{HL, 0x3000}, {IX, 0x5000}, {BC, 0x1000}},
         {{IX, 0x4000}, {F, fN}},
         {{HL, 0x2000}, {F, fN | f5}}},
        {"DD INC A, as INC A", {0xDD, 0x3C}, {{A, 1}, {R, 0}}, {{A, 2}, {R, 2}}, {{A, 2}, {R, 2}}},
    });
}

// IFF2, the interrupt returns, LD A,I and LD A,R, ED 66, and R.
TEST_F(Modes, InterruptStateAndR) {
    run_rules({
        {"EI", {0xFB}, {}, {{IFF1, 1}}, {{IFF1, 1}, {IFF2, 1}}},
        {"DI", {0xF3}, {{IFF1, 1}, {IFF2, 1}}, {{IFF1, 0}}, {{IFF1, 0}, {IFF2, 0}}},
        {"RETI copies IFF2 on a real Z80",
         {0xED, 0x4D},
         {{SP, 0xC000}, mem(0xC001, 0x12), {IFF2, 1}},
         {{PC, 0x1200}, {SP, 0xC002}},
         {{PC, 0x1200}, {SP, 0xC002}, {IFF1, 1}}},
        {"RETN copies IFF2 in both",
         {0xED, 0x45},
         {{SP, 0xC000}, mem(0xC001, 0x12), {IFF2, 1}},
         {{PC, 0x1200}, {SP, 0xC002}, {IFF1, 1}},
         {{PC, 0x1200}, {SP, 0xC002}, {IFF1, 1}}},
        {"LD A,I",
         {0xED, 0x57},
         {{I, 0xA8}, {IFF2, 1}, {F, fC | fH}},
         {{A, 0xA8}, {F, fC | fH | fV}},
         {{A, 0xA8}, {F, fS | f53 | fV | fC}}},
        {"LD A,R across bit 7",
         {0xED, 0x5F},
         {{R, 0xFE}, {F, fS}},
         {{A, 0xFF}, {R, 0xFF}, {F, fS}},
         {{A, 0x80}, {R, 0x80}, {F, fS}}},
        {"ED 66", {0xED, 0x66}, {{IM, 2}}, {{IM, 1}}, {{IM, 0}}},
        {"HALT and two halted passes: bit 7 of R stays", {0x76}, {{R, 0xFF}}, {{R, 0x02}}, {{R, 0x82}}, 3, 3},
        {"CB 00 refreshes twice, and bit 7 of R stays",
         {0xCB, 0x00},
         {{R, 0xFF}},
         {{R, 0x00}, {F, fZ | fV}},
         {{R, 0x81}, {F, fZ | fV}}},
    });
}

// The block instructions: P/V, bits 5 and 3, and a real Z80's repeat of one
// pass at a time with PC back on the instruction.
TEST_F(Modes, BlockInstructions) {
    run_rules({
        {"LDI",
         {0xED, 0xA0},
         {{HL, 0x9000}, {DE, 0xA000}, {BC, 2}, {A, 0x06}, mem(0x9000, 0x02)},
         {{HL, 0x9001}, {DE, 0xA001}, {BC, 1}, mem(0xA000, 0x02), {F, 0}},
         {{HL, 0x9001}, {DE, 0xA001}, {BC, 1}, mem(0xA000, 0x02), {F, fV | f3}}},
        {"LDIR, one pass",
         {0xED, 0xB0},
         {{HL, 0x9000}, {DE, 0xA000}, {BC, 3}},
         {{HL, 0x9003}, {DE, 0xA003}, {BC, 0}, {F, 0}},
         {{HL, 0x9001}, {DE, 0xA001}, {BC, 2}, {PC, 0x8000}, {F, fV}}},
        {"LDIR at 0xA800, one pass: 5 and 3 from PC",
         {0xED, 0xB0},
         {{HL, 0x9000}, {DE, 0xB000}, {BC, 3}, {PC, 0xA800}},
         {{HL, 0x9003}, {DE, 0xB003}, {BC, 0}, {F, 0}, {PC, 0xA802}},
         {{HL, 0x9001}, {DE, 0xB001}, {BC, 2}, {PC, 0xA800}, {F, fV | f53}}},
        {"CPI",
         {0xED, 0xA1},
         {{HL, 0x9000}, {BC, 2}, {A, 0x10}, mem(0x9000, 0x01)},
         {{HL, 0x9001}, {BC, 1}, {F, fH | fN}},
         {{HL, 0x9001}, {BC, 1}, {F, fH | fN | fV | f53}}},
        {"CPIR: one step, or three",
         {0xED, 0xB1},
         {{HL, 0x9000}, {BC, 3}, {A, 0x55}},
         {{HL, 0x9003}, {BC, 0}, {F, fV | fN}},
         {{HL, 0x9003}, {BC, 0}, {F, fN}},
         1,
         3},
        {"OUTI: the port's high byte",
         {0xED, 0xA3},
         {{HL, 0x9000}, {BC, 0x0210}, mem(0x9000, 0x80)},
         {{HL, 0x9001}, {B, 1}, {OUTS, 1}, out(0, 0x0210), {F, fN}},
         {{HL, 0x9001}, {B, 1}, {OUTS, 1}, out(0, 0x0110), {F, fN | fV}}},
        {"INI",
         {0xED, 0xA2},
         {{HL, 0x9000}, {BC, 0x0110}, {IN_VALUE, 0xF8}},
         {{HL, 0x9001}, {B, 0}, {INS, 1}, in_port(0, 0x0110), mem(0x9000, 0xF8), {F, fZ | fN}},
         {{HL, 0x9001}, {B, 0}, {INS, 1}, in_port(0, 0x0110), mem(0x9000, 0xF8), {F, fZ | fN | fH | fC}}},
        {"IN B,(C): the port's high byte",
         {0xED, 0x40},
         {{BC, 0x1210}, {F, fC}},
         {{B, 0xFF}, {INS, 1}, in_port(0, 0x0010), {F, fS | fV}},
         {{B, 0xFF}, {INS, 1}, in_port(0, 0x1210), {F, fS | fV | f53 | fC}}},
        {"LDI into ROM: refused, or the byte lost",
         {0xED, 0xA0},
         {{HL, 0x9000}, {DE, 0x1000}, {BC, 2}},
         {},
         {{HL, 0x9001}, {DE, 0x1001}, {BC, 1}, {F, fV}},
         1,
         1,
         {0}},
        {"PUSH BC onto ROM: refused, or the bytes lost",
         {0xC5},
         {{SP, 0x1000}, {BC, 0x1234}},
         {},
         {{SP, 0x0FFE}},
         1,
         1,
         {0}},
    });
}

// ---- Interrupts from the line --------------------------------------------

struct Acceptance {
    const char* what;
    std::vector<uint8_t> code;  // at 0x8000
    uint8_t mode, iff1;
    int quiet, steps;   // steps before the line is asserted, and with it
    uint32_t accepted;  // interrupts accepted
    uint16_t pc, back;  // PC after the steps, and the return address pushed
};

TEST_F(Modes, TheLineIsAcceptedAtInstructionBoundaries) {
    const Acceptance rows[] = {
        {"mode 1 at the next boundary", {0x00, 0x00}, 1, 1, 0, 1, 1, 0x0039, 0x8000},
        {"IFF1 clear: never", {0x00, 0x00, 0x00}, 1, 0, 0, 3, 0, 0x8003, 0},
        {"EI delays by one instruction", {0xFB, 0x00, 0x00}, 1, 0, 0, 2, 0, 0x8002, 0},
        {"after EI's next instruction", {0xFB, 0x00, 0x00}, 1, 0, 0, 3, 1, 0x0039, 0x8002},
        {"a HALT wakes", {0x76, 0x00}, 1, 1, 1, 1, 1, 0x0039, 0x8001},
        {"mode 0 executes the bus's 0xFF: RST 38", {0x00}, 0, 1, 0, 1, 1, 0x0039, 0x8000},
        {"mode 2 with the vector's low byte 0xFF", {0x00}, 2, 1, 0, 1, 1, 0x4001, 0x8000},
        {"between two passes of LDIR", {0xED, 0xB0}, 1, 1, 1, 1, 1, 0x0039, 0x8000},
    };
    for (const Acceptance& row : rows) {
        SCOPED_TRACE(row.what);
        reset();
        Z80_set_exact(1);
        for (size_t i = 0; i < row.code.size(); i++) ram[0x8000 + i] = row.code[i];
        _PC = 0x8000;
        _SP = 0xC000;
        _BC = 3;
        _HL = 0x9000;
        _DE = 0xA000;
        _I = 0x90;
        ram[0x9100] = 0x40;  // the mode 2 vector at 0x90FF: 0x4000
        __IM = row.mode;
        __IFF1 = __IFF2 = row.iff1;
        const uint32_t before = Z80_accepted;
        step(row.quiet);
        Z80_set_int_line(true);
        step(row.steps);
        Z80_set_int_line(false);
        EXPECT_EQ(row.accepted, Z80_accepted - before);
        EXPECT_EQ(row.pc, _PC);
        if (!row.accepted) continue;
        EXPECT_EQ(0, __IFF1);
        EXPECT_EQ(0, __IFF2);
        EXPECT_EQ(0, halted);
        EXPECT_EQ(row.back, word(0xBFFE));
    }
}

// Under -exact the timer tick no longer accepts by itself: only the line
// brings an interrupt in. Without -exact the line does nothing.
TEST_F(Modes, TheTickAcceptsOnlyWithoutExact) {
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "own rules");
        reset();
        host_vectors_reset();
        ASSERT_EQ(0, initZ80());
        Z80_set_exact(exact);
        _PC = 0x8000;
        _SP = 0xC000;
        __IM = 1;
        __IFF1 = 1;
        interrupts = 1;
        const uint32_t before = Z80_accepted;
        host_raise_ticks(1);
        step();
        EXPECT_EQ(exact ? 0u : 1u, Z80_accepted - before);
        Z80_set_int_line(true);
        __IFF1 = 1;
        step();
        EXPECT_EQ(1u, Z80_accepted - before);
        Z80_set_int_line(false);
        closeZ80();
        host_vectors_reset();
    }
}

}  // namespace
