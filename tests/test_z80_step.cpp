// The step: R counting, prefix chains, the halted state, bank edges and a
// bank switch made by an OUT instruction.
#include <gtest/gtest.h>

#include "host/vectors.h"
#include "z80_fixture.h"

using namespace z80test;

namespace {

constexpr uint16_t P = 0x8000;

// The byte names are the halves of their pairs, low byte first.
TEST(Z80Step, ByteRegistersAliasTheirPairs) {
    reset();
    _B = 0x12;
    _C = 0x34;
    EXPECT_EQ(0x1234, _BC);
    _IY = 0xABCD;
    EXPECT_EQ(0xAB, __YH);
    EXPECT_EQ(0xCD, __YL);
    _AF = 0x5AA5;
    EXPECT_EQ(0x5A, _A);
    EXPECT_EQ(0xA5, _F);
}

TEST(Z80Step, RefreshCountsEveryFetchAndPrefix) {
    struct Row {
        const char* name;
        std::vector<uint8_t> code;
        uint8_t r_before, r_after;
        uint16_t pc_after;
    } rows[] = {
        {"NOP", {0x00}, 0, 1, P + 1},
        {"all eight bits count", {0x00}, 0x7F, 0x80, P + 1},
        {"R wraps", {0x00}, 0xFF, 0x00, P + 1},
        {"DD DD 21 34 12", {0xDD, 0xDD, 0x21, 0x34, 0x12}, 0, 3, P + 5},
        {"DD 3E 05", {0xDD, 0x3E, 0x05}, 0, 2, P + 3},
        {"DD 23", {0xDD, 0x23}, 0, 2, P + 2},
        {"ED 00", {0xED, 0x00}, 0, 1, P + 2},
        {"CB 00", {0xCB, 0x00}, 0, 1, P + 2},
        {"DD CB 00 06", {0xDD, 0xCB, 0x00, 0x06}, 0, 2, P + 4},
        {"FD ED 00", {0xFD, 0xED, 0x00}, 0, 2, P + 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        uint16_t at = P;
        for (uint8_t b : row.code) ram[at++] = b;
        _PC = P;
        _R = row.r_before;
        step();
        EXPECT_EQ(row.r_after, _R);
        EXPECT_EQ(row.pc_after, _PC);
    }
}

TEST(Z80Step, LastPrefixChoosesTheIndexRegister) {
    run_regs_cases({
        {"DD 21 loads IX", {0xDD, 0x21, 0x34, 0x12}, {}, {0, 0, 0, 0, 0, P + 4, 0x1234, 0}},
        {"FD 21 loads IY", {0xFD, 0x21, 0x34, 0x12}, {}, {0, 0, 0, 0, 0, P + 4, 0, 0x1234}},
        {"FD DD 21 loads IX", {0xFD, 0xDD, 0x21, 0x34, 0x12}, {}, {0, 0, 0, 0, 0, P + 5, 0x1234, 0}},
        {"DD FD 21 loads IY", {0xDD, 0xFD, 0x21, 0x34, 0x12}, {}, {0, 0, 0, 0, 0, P + 5, 0, 0x1234}},
        {"DD EB exchanges DE and IX", {0xDD, 0xEB}, {0, 0, 0x1111, 0x2222, 0, P, 0x3333}, {0, 0, 0x3333, 0x2222, 0, P + 2, 0x1111}},
        {"DD D9 exchanges HL itself", {0xDD, 0xD9}, {0, 0, 0, 0x2222, 0, P, 0x3333}, {0, 0, 0, 0, 0, P + 2, 0x3333}},
        {"FD E9 jumps to IY", {0xFD, 0xE9}, {0, 0, 0, 0, 0, P, 0, 0x4321}, {0, 0, 0, 0, 0, 0x4321, 0, 0x4321}},
        {"DD 26 loads IXH", {0xDD, 0x26, 0x12}, {}, {0, 0, 0, 0, 0, P + 3, 0x1200}},
        // ED after a prefix keeps the selector: LD (nn),IX and LD IY,(nn).
        {"DD ED 63 stores IX", {0xDD, 0xED, 0x63, 0x00, 0xC0}, {0, 0, 0, 0x1111, 0, P, 0x2222}, {0, 0, 0, 0x1111, 0, P + 5, 0x2222}, {{0xC000, 0, 0x22}, {0xC001, 0, 0x22}}},
        {"FD ED 6B loads IY", {0xFD, 0xED, 0x6B, 0x00, 0xC0}, {}, {0, 0, 0, 0, 0, P + 5, 0, 0x5678}, {{0xC000, 0x78, 0x78}, {0xC001, 0x56, 0x56}}},
        {"DD ED B0 is a plain LDIR", {0xDD, 0xED, 0xB0}, {0, 1, 0xC001, 0xC000, 0, P, 0x1234}, {0, 0, 0xC002, 0xC001, 0, P + 3, 0x1234}, {{0xC000, 0x55, 0x55}, {0xC001, 0, 0x55}}},
    });
}

// Memory full of prefixes: each step takes at most 256 of them, counts R
// once for each, and returns; nothing grows and nothing hangs.
TEST(Z80Step, MemoryFullOfPrefixes) {
    for (uint8_t prefix : {uint8_t(0xDD), uint8_t(0xFD)}) {
        SCOPED_TRACE(prefix);
        reset();
        std::memset(ram, prefix, sizeof ram);
        step();
        EXPECT_EQ(256, _PC);
        EXPECT_EQ(uint8_t(1 + 256), _R);
        step(255);  // all 64 KB once round
        EXPECT_EQ(0, _PC);
    }
    // Alternating prefixes are still one chain, cut at the same length.
    reset();
    for (int i = 0; i < 0x10000; i++) ram[i] = i & 1 ? 0xFD : 0xDD;
    step();
    EXPECT_EQ(256, _PC);
    // A chain cut at the limit goes on in the next step with the next byte.
    reset();
    std::memset(ram, 0xDD, 300);
    load(300, {0x21, 0x34, 0x12});
    step(2);
    EXPECT_EQ(0x1234, _IX);
    EXPECT_EQ(303, _PC);
    EXPECT_EQ(uint8_t(2 + 300), _R);
}

TEST(Z80Step, HaltedStepOnlyCountsR) {
    reset();
    _PC = P;
    ram[P] = 0x3C;  // INC A, never reached
    halted = 1;
    _R = 0x7F;
    step(3);
    EXPECT_EQ(P, _PC);
    EXPECT_EQ(0x82, _R);
    EXPECT_EQ(0, _A);
}

// Map a page of its own into bank 1, so the host byte behind bank 0 (ram
// at 0x4000) is not the byte the Z80 sees at 0x4000 (spare[0]).
void split_banks_0_and_1() {
    Z80_mblocks[1] = spare;
    ram[0x4000] = 0xEE;
}

// A word or two-byte operand whose first byte is the last byte of a bank
// takes its second byte from the bank the next address selects.
TEST(Z80Step, WordsAcrossABankEdge) {
    struct Row {
        const char* name;
        uint16_t pc;
        std::vector<uint8_t> code;  // at pc, the bytes from 0x4000 on in spare
        std::vector<uint8_t> next_bank;
        Regs in, out;
    } rows[] = {
        {"LD HL,(0x3FFF)", 0x8000, {0x2A, 0xFF, 0x3F}, {0x12}, {}, {0, 0, 0, 0x1234, 0, 0x8003}},
        {"LD BC,nn across the edge", 0x3FFE, {0x01, 0x34}, {0x12}, {0, 0, 0, 0, 0, 0x3FFE}, {0, 0x1234, 0, 0, 0, 0x4001}},
        {"LD A,n after an opcode at the edge", 0x3FFF, {0x3E}, {0x42}, {0, 0, 0, 0, 0, 0x3FFF}, {af(0x42, 0), 0, 0, 0, 0, 0x4001}},
        {"POP at the edge", 0x8000, {0xC1}, {0x12}, {0, 0, 0, 0, 0x3FFF}, {0, 0x1234, 0, 0, 0x4001, 0x8001}},
        {"RET at the edge", 0x8000, {0xC9}, {0x12}, {0, 0, 0, 0, 0x3FFF}, {0, 0, 0, 0, 0x4001, 0x1234}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        split_banks_0_and_1();
        ram[0x3FFF] = 0x34;
        uint16_t at = row.pc;
        for (uint8_t b : row.code) ram[at++] = b;
        for (size_t i = 0; i < row.next_bank.size(); i++) spare[i] = row.next_bank[i];
        set_regs(row.in);
        _PC = row.pc;
        step();
        EXPECT_EQ(show(row.out), show(get_regs()));
    }
}

TEST(Z80Step, WordStoresAcrossABankEdge) {
    reset();
    split_banks_0_and_1();
    load(P, {0x22, 0xFF, 0x3F, 0x22, 0xFF, 0x3F});  // LD (0x3FFF),HL twice
    _PC = P;
    _HL = 0x1234;
    step();
    EXPECT_EQ(0x34, ram[0x3FFF]);
    EXPECT_EQ(0x12, spare[0]);
    EXPECT_EQ(0xEE, ram[0x4000]);  // nothing lands behind bank 0
    // The second byte into a read-only bank is dropped, as on the bus.
    refuse(1);
    _HL = 0x5678;
    step();
    EXPECT_EQ(0x78, ram[0x3FFF]);
    EXPECT_EQ(0x12, spare[0]);
    // A push whose low byte is the last byte of bank 0.
    reset();
    split_banks_0_and_1();
    ram[P] = 0xC5;  // PUSH BC
    _PC = P;
    _SP = 0x4001;
    _BC = 0xABCD;
    step();
    EXPECT_EQ(0xCD, ram[0x3FFF]);
    EXPECT_EQ(0xAB, spare[0]);
    EXPECT_EQ(0x3FFF, _SP);
}

// The calculator switches a bank from inside OUT; the next fetch from that
// bank comes from the new page.
uint8_t other_page[0x4000];
void switch_bank_1(uint32_t, uint32_t) { Z80_mblocks[1] = other_page; }

TEST(Z80Step, BankSwitchTakesEffectForTheNextFetch) {
    reset();
    Z80_outp = switch_bank_1;
    load(0x4000, {0xD3, 0x05, 0x00});  // OUT (5),A; NOP in the old page
    std::memset(other_page, 0, sizeof other_page);
    other_page[2] = 0x3C;              // INC A in the new page
    _PC = 0x4000;
    step(2);
    EXPECT_EQ(1, _A);
    EXPECT_EQ(0x4003, _PC);
}

// Ticks raised by the host are serviced at the end of a step, between two
// instructions.
int ticks_seen;
void count_tick() { ticks_seen++; }

TEST(Z80Step, PendingTicksAreServicedAtTheEndOfAStep) {
    reset();
    host_vectors_reset();
    host_set_vector(HOST_TIMER_VECTOR, count_tick);
    ticks_seen = 0;
    _PC = P;
    host_raise_ticks(2);
    step();
    EXPECT_EQ(2, ticks_seen);
    EXPECT_EQ(P + 1, _PC);
    step();
    EXPECT_EQ(2, ticks_seen);
    host_vectors_reset();
}

// Each handler of a table ends the step with the safe point, and the step
// only hands over to it, so every instruction of every page must service a
// pending tick once, after it has run, whatever prefixes led to it.
TEST(Z80Step, EveryInstructionEndsWithTheSafePoint) {
    const std::vector<uint8_t> pages[] = {{}, {0xCB}, {0xED}, {0xDD}, {0xFD}, {0xDD, 0xCB, 0x01}, {0xFD, 0xCB, 0x01}};
    host_vectors_reset();
    host_set_vector(HOST_TIMER_VECTOR, count_tick);
    for (const std::vector<uint8_t>& prefix : pages) {
        for (int op = 0; op < 256; op++) {
            SCOPED_TRACE(testing::Message() << "prefix bytes " << prefix.size() << ", op " << std::hex << op);
            reset();
            std::vector<uint8_t> code = prefix;
            code.push_back(uint8_t(op));
            uint16_t at = P;
            for (uint8_t b : code) ram[at++] = b;
            _PC = P;
            _SP = 0xC000;
            _BC = 1;  // block instructions end after one transfer
            ticks_seen = 0;
            host_raise_ticks(1);
            step();
            EXPECT_EQ(1, ticks_seen);
            step();
            EXPECT_EQ(1, ticks_seen);
        }
    }
    host_vectors_reset();
}

// A step that stops in the middle of a run of prefixes runs no handler, and
// still services ticks.
TEST(Z80Step, AStepCutInARunOfPrefixesServicesTicks) {
    reset();
    std::memset(ram, 0xDD, sizeof ram);
    host_vectors_reset();
    host_set_vector(HOST_TIMER_VECTOR, count_tick);
    ticks_seen = 0;
    host_raise_ticks(1);
    step();
    EXPECT_EQ(1, ticks_seen);
    host_vectors_reset();
}

// While halted the step fetches nothing, and ticks are still serviced.
TEST(Z80Step, AHaltedStepServicesTicks) {
    reset();
    ram[P] = 0x76;
    _PC = P;
    host_vectors_reset();
    host_set_vector(HOST_TIMER_VECTOR, count_tick);
    step();
    ticks_seen = 0;
    host_raise_ticks(1);
    step();
    EXPECT_EQ(1, ticks_seen);
    EXPECT_EQ(P + 1, _PC);
    host_vectors_reset();
}

}  // namespace
