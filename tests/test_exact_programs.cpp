// Small programs of the test's own on the interrupt controller, run by the
// run loop on the emulated clock in both modes: under -exact the sources
// that port 3 enables interrupt, wait for their acknowledge and survive a
// DI, ON interrupts, and the calculator switched off stays off until ON;
// without it every tick interrupts whatever port 3 holds, and a tick that
// meets DI is lost.
#include "machine_fixture.h"
#include "runtime/runloop.h"

using machine_test::MachineTest;

namespace {

constexpr uint16_t count_at = 0xC000;   // the handler counts its runs here
constexpr uint16_t status_at = 0xC001;  // and keeps what port 3 read
constexpr uint16_t stack_top = 0xFFF0;
constexpr uint16_t ei_at = 0x0012;  // the EI that ends the DI of di_then_ei

// The program: port 3 written with `enables`, then a loop, a DI that lasts
// about two ticks before EI, or the switch-off (HALT in a loop). The
// handler at 0x0038 counts, reads port 3, acknowledges by writing `ack`
// and enables `enables` again.
enum Body { loop, di_then_ei, switch_off };

std::vector<uint8_t> program(uint8_t enables, Body body) {
    std::vector<uint8_t> p = {0x31,           stack_top & 0xFF,
                              stack_top >> 8,        // LD SP,stack_top
                              0xED,           0x56,  // IM 1
                              0x3E,           enables,
                              0xD3,           0x03};  // LD A,enables; OUT (3),A
    switch (body) {
        case loop: p.insert(p.end(), {0xFB, 0x18, 0xFE}); break;  // EI; JR $
        case di_then_ei:
            // 0009 DI; LD BC,0x0800; 000D DEC BC; LD A,B; OR C; JR NZ,000D;
            // 0012 EI; NOP; JR $
            p.insert(p.end(), {0xF3, 0x01, 0x00, 0x08, 0x0B, 0x78, 0xB1, 0x20, 0xFB, 0xFB, 0x00, 0x18, 0xFE});
            break;
        case switch_off: p.insert(p.end(), {0xFB, 0x76, 0x18, 0xFD}); break;  // EI; HALT; JR HALT
    }
    return p;
}

std::vector<uint8_t> handler(uint8_t ack, uint8_t enables) {
    return {0xF5,  // PUSH AF
            0x21,           count_at & 0xFF,
            count_at >> 8,  0x34,  // LD HL,count_at; INC (HL)
            0xDB,           0x03,
            0x32,           status_at & 0xFF,
            status_at >> 8,  // IN A,(3); LD (status_at),A
            0x3E,           ack,
            0xD3,           0x03,  // LD A,ack; OUT (3),A
            0x3E,           enables,
            0xD3,           0x03,  // LD A,enables; OUT (3),A
            0xF1,           0xFB,
            0xED,           0x4D};  // POP AF; EI; RETI
}

void show_nothing() {}

class ExactPrograms : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        init_memory_and_screen();
        Z80_outp = Voutp;
        Z80_inp = Vinp;
        timer_follow_emulated_time(true);
        ASSERT_EQ(initZ80(), 0);
        ASSERT_EQ(initkeys(), 0);
        ASSERT_EQ(inittimer(), 0);
    }
    void TearDown() override {
        closetimer();
        closekeys();
        closeZ80();
        Z80_set_exact(0);
        MachineTest::TearDown();
    }
    // Power-on with the program and its handler in ROM page 0.
    void load(bool exact, const std::vector<uint8_t>& main, const std::vector<uint8_t>& isr) {
        Z80_regs = Z80_regfile{};
        TI86_reset_ports();
        std::fill_n(TI86_memory, TI86_MEMORY_SIZE, 0);
        keyboard_state[KEY_BKSLASH] = 0;
        Z80_set_exact(exact);
        std::copy(main.begin(), main.end(), TI86_memory);
        std::copy(isr.begin(), isr.end(), TI86_memory + 0x38);
        interrupts = 1;
        run_ = TI86_run{};
        run_.clock = TI86_clock::emulated;
        run_.show = show_nothing;
        TI86_run_start(run_);
    }
    // The run loop up to `ticks` more ticks, and up to a hundred passes
    // after the last, for its interrupt, short of the next tick.
    void run_ticks(int ticks) {
        const int32_t until = timer_value + ticks;
        while (timer_value < until) TI86_run_slice(run_, 100000);
        for (int i = 0; i < 100 && timer_value == until && !TI86_sleeping(); i++) TI86_run_slice(run_, 1);
    }
    static uint8_t at(uint16_t address) { return Z80_peek(address); }
    TI86_run run_;
};

struct MaskCase {
    const char* name;
    bool exact;
    uint8_t enables, ack;
    int runs;  // of the handler in five ticks; -1: more than one per tick
};

TEST_F(ExactPrograms, TheSourcesPortThreeEnablesInterruptUntilAcknowledged) {
    const MaskCase cases[] = {
        {"exact: the periodic source, acknowledged", true, 0x0B, 0x08, 5},
        {"exact: the periodic source masked", true, 0x09, 0x08, 0},
        {"exact: the LCD off stops the periodic source", true, 0x03, 0x00, 0},
        {"exact: never acknowledged, entered again at once", true, 0x0B, 0x0B, -1},
        {"without: every tick, the mask does nothing", false, 0x09, 0x08, 5},
        {"without: no acknowledge is needed", false, 0x0B, 0x0B, 5},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.exact, program(c.enables, loop), handler(c.ack, c.enables));
        run_ticks(5);
        if (c.runs >= 0)
            EXPECT_EQ(at(count_at), c.runs);
        else
            EXPECT_GT(at(count_at), 5 * 3);
    }
}

TEST_F(ExactPrograms, AnInterruptThatMeetsDiWaitsForTheInstructionAfterEi) {
    for (bool exact : {true, false}) {
        SCOPED_TRACE(exact ? "exact" : "without");
        load(exact, program(0x0B, di_then_ei), handler(0x08, 0x0B));
        const int32_t start = timer_value;
        for (int i = 0; i < 20000 && _PC != ei_at; i++) TI86_run_slice(run_, 1);
        ASSERT_EQ(_PC, ei_at);
        ASSERT_GT(timer_value, start) << "a tick came during the DI";
        EXPECT_EQ(at(count_at), 0);
        EXPECT_EQ(Z80_int_line(), exact);                     // held, not lost
        for (int i = 0; i < 3; i++) TI86_run_slice(run_, 1);  // EI, NOP, then the handler's first
        if (exact) {
            EXPECT_EQ(at(stack_top - 2) | at(stack_top - 1) << 8, ei_at + 2) << "taken after the NOP";
            EXPECT_EQ(_PC, 0x0039);  // its PUSH AF ran
        } else {
            EXPECT_EQ(_PC, ei_at + 2);  // lost: the JR $ loop runs
        }
    }
}

TEST_F(ExactPrograms, OnInterruptsOncePerPress) {
    load(true, program(0x09, loop), handler(0x08, 0x09));
    run_ticks(3);
    EXPECT_EQ(at(count_at), 0);
    keyboard_state[KEY_BKSLASH] = 1;
    run_ticks(4);  // held across several ticks
    EXPECT_EQ(at(count_at), 1);
    EXPECT_EQ(at(status_at), 0x01);  // ON fired, and bit 3 low: it is held
    keyboard_state[KEY_BKSLASH] = 0;
    run_ticks(2);
    keyboard_state[KEY_BKSLASH] = 1;
    run_ticks(1);
    EXPECT_EQ(at(count_at), 2);
    keyboard_state[KEY_BKSLASH] = 0;
    run_ticks(2);
    // A press let go before the next tick still interrupts.
    host_keyboard_byte(KEY_BKSLASH);
    host_keyboard_byte(KEY_BKSLASH | 0x80);
    run_ticks(1);
    EXPECT_EQ(at(count_at), 3);
}

TEST_F(ExactPrograms, SwitchedOffStaysOffUntilOn) {
    // Switched off: the LCD off, only ON enabled, HALT. The handler turns
    // the LCD on again.
    load(true, program(0x01, switch_off), handler(0x08, 0x09));
    run_ticks(20);
    EXPECT_EQ(at(count_at), 0);
    EXPECT_TRUE(halted);
    EXPECT_TRUE(TI86_powered_off());
    keyboard_state[KEY_BKSLASH] = 1;
    run_ticks(1);
    EXPECT_EQ(at(count_at), 1);
    EXPECT_FALSE(TI86_lcd_off());
    EXPECT_FALSE(TI86_powered_off());

    // Without -exact the same program is woken by every tick.
    load(false, program(0x01, switch_off), handler(0x08, 0x09));
    run_ticks(20);
    EXPECT_EQ(at(count_at), 20);
    EXPECT_FALSE(TI86_powered_off());
}

}  // namespace
