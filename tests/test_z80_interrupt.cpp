// Interrupt acceptance in the three modes, the timer-vector handler and its
// place in the chain.
#include <gtest/gtest.h>

#include "host/vectors.h"
#include "z80_fixture.h"

using namespace z80test;

namespace {

struct Acceptance {
    const char* name;
    uint8_t mode, iff1, halted_before;
    uint16_t sp, pc;
    int refused_bank;
    uint16_t sp_after, pc_after;
    uint8_t iff1_after, iff2_after, halted_after;
    std::vector<MemByte> mem;
};

TEST(Z80Interrupt, AcceptanceInEachMode) {
    const Acceptance rows[] = {
        {"IFF1 = 0: nothing", 1, 0, 1, 0xFFF0, 0x1234, -1, 0xFFF0, 0x1234, 0, 0, 1, {{0xFFEE, 0, 0}}},
        {"mode 1", 1, 1, 0, 0xFFF0, 0x1234, -1, 0xFFEE, 0x0038, 0, 1, 0, {{0xFFEE, 0, 0x34}, {0xFFEF, 0, 0x12}}},
        {"mode 1 leaves HALT", 1, 1, 1, 0xFFF0, 0x1234, -1, 0xFFEE, 0x0038, 0, 1, 0, {{0xFFEE, 0, 0x34}}},
        {"mode 2 through I * 256", 2, 1, 0, 0xFFF0, 0x1234, -1, 0xFFEE, 0x4000, 0, 1, 0,
         {{0x8000, 0x00, 0x00}, {0x8001, 0x40, 0x40}, {0xFFEE, 0, 0x34}, {0xFFEF, 0, 0x12}}},
        {"mode 0 goes on at PC", 0, 1, 1, 0xFFF0, 0x1234, -1, 0xFFF0, 0x1234, 0, 1, 0, {{0xFFEE, 0, 0}}},
        // A refused push still lowers SP; PC stays.
        {"mode 1, stack refused", 1, 1, 1, 0xFFF0, 0x1234, 3, 0xFFEE, 0x1234, 0, 1, 0, {{0xFFEE, 0, 0}}},
        {"mode 2, stack refused", 2, 1, 0, 0xFFF0, 0x1234, 3, 0xFFEE, 0x1234, 0, 1, 0, {{0x8001, 0x40, 0x40}, {0xFFEE, 0, 0}}},
        {"SP wraps below zero", 1, 1, 0, 0x0000, 0x1234, -1, 0xFFFE, 0x0038, 0, 1, 0, {{0xFFFE, 0, 0x34}, {0xFFFF, 0, 0x12}}},
    };
    for (const Acceptance& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        for (const MemByte& m : row.mem) ram[m.addr] = m.before;
        if (row.refused_bank >= 0) refuse(row.refused_bank);
        __IM = row.mode;
        __IFF1 = row.iff1;
        halted = row.halted_before;
        _I = 0x80;
        _SP = row.sp;
        _PC = row.pc;
        Z80_interrupt();
        EXPECT_EQ(row.sp_after, _SP);
        EXPECT_EQ(row.pc_after, _PC);
        EXPECT_EQ(row.iff1_after, __IFF1);
        EXPECT_EQ(row.iff2_after, __IFF2);
        EXPECT_EQ(row.halted_after, halted);
        for (const MemByte& m : row.mem) EXPECT_EQ(m.after, ram[m.addr]) << "at " << std::hex << m.addr;
    }
}

TEST(Z80Interrupt, ModeZeroAfterHaltRunsTheNextInstruction) {
    reset();
    load(0x8000, {0x76, 0x3C});  // HALT; INC A
    _PC = 0x8000;
    __IFF1 = 1;
    step(3);
    EXPECT_EQ(0x8001, _PC);
    Z80_interrupt();
    step();
    EXPECT_EQ(1, _A);
    EXPECT_EQ(0x8002, _PC);
}

TEST(Z80Interrupt, EiTakesEffectAtOnce) {
    reset();
    load(0x8000, {0xFB, 0x3C});  // EI; INC A
    _PC = 0x8000;
    _SP = 0xC002;
    __IM = 1;
    step();
    Z80_interrupt();  // before INC A runs
    EXPECT_EQ(0x0038, _PC);
    EXPECT_EQ(0x8001, word(0xC000));
    EXPECT_EQ(0, _A);
}

TEST(Z80Interrupt, RetnRestoresIff1) {
    reset();
    ram[0x0038] = 0xED;  // RETN
    ram[0x0039] = 0x45;
    _PC = 0x1234;
    _SP = 0xC002;
    __IM = 1;
    __IFF1 = 1;
    Z80_interrupt();
    EXPECT_EQ(0, __IFF1);
    step();
    EXPECT_EQ(0x1234, _PC);
    EXPECT_EQ(0xC002, _SP);
    EXPECT_EQ(1, __IFF1);
}

// The handler on the timer vector: gated by `interrupts`, always passing
// the tick on to the handler it found there.
int earlier_handler_calls;
void earlier_handler() { earlier_handler_calls++; }

TEST(Z80Interrupt, TimerVectorChain) {
    reset();
    host_vectors_reset();
    host_set_vector(HOST_TIMER_VECTOR, earlier_handler);
    earlier_handler_calls = 0;
    ASSERT_EQ(0, initZ80());
    EXPECT_EQ(&Z80_interrupthandler, host_get_vector(HOST_TIMER_VECTOR));

    _PC = 0x1234;
    _SP = 0xC002;
    __IM = 1;
    __IFF1 = 1;
    interrupts = 0;  // the tick changes nothing but is passed on
    host_get_vector(HOST_TIMER_VECTOR)();
    EXPECT_EQ(0x1234, _PC);
    EXPECT_EQ(1, __IFF1);
    EXPECT_EQ(1, earlier_handler_calls);

    interrupts = 1;
    host_get_vector(HOST_TIMER_VECTOR)();
    EXPECT_EQ(0x0038, _PC);
    EXPECT_EQ(2, earlier_handler_calls);

    closeZ80();
    EXPECT_EQ(&earlier_handler, host_get_vector(HOST_TIMER_VECTOR));
    host_vectors_reset();
}

// A pending host tick reaches the processor at the end of the next step.
TEST(Z80Interrupt, HostTickAcceptsBetweenTwoSteps) {
    reset();
    host_vectors_reset();
    ASSERT_EQ(0, initZ80());
    load(0x8000, {0x00, 0x00});
    _PC = 0x8000;
    _SP = 0xC002;
    __IM = 1;
    __IFF1 = 1;
    interrupts = 1;
    host_raise_ticks(1);
    step();  // the NOP runs, then the tick is accepted
    EXPECT_EQ(0x0038, _PC);
    EXPECT_EQ(0x8001, word(0xC000));
    closeZ80();
    host_vectors_reset();
}

TEST(Z80Interrupt, HaltWithInterruptsDisabledIsNeverLeft) {
    reset();
    host_vectors_reset();
    ASSERT_EQ(0, initZ80());
    ram[0x8000] = 0x76;
    _PC = 0x8000;
    __IM = 1;
    interrupts = 1;
    step();
    for (int i = 0; i < 5; i++) {
        host_raise_ticks(1);
        step();
    }
    EXPECT_TRUE(halted);
    EXPECT_EQ(0x8001, _PC);
    closeZ80();
    host_vectors_reset();
}

}  // namespace
