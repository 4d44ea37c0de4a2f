// The plain run loop, driven by a program whose every second instruction
// raises exactly one tick, so the pacing can be followed step by step.
#include <vector>

#include "host/graphhl.h"
#include "machine_fixture.h"
#include "runtime/pacer.h"
#include "runtime/runloop.h"

using machine_test::MachineTest;

namespace {

long stop_tick = 0;            // F12 goes down in the pass that sees this tick
std::vector<long> redraw_at;   // timer_value at each redraw (read from t1)
long last_t1 = 0;
int frame_rate_at_100 = -1;

// A tick source the test controls: each pending tick counts once.
void test_tick() { timer_value++; }

// OUT (0x80),A raises one tick, serviced at the end of that instruction.
void ticking_outp(uint32_t port, uint32_t val) {
    if ((port & 0xFF) != 0x80) return Voutp(port, val);
    if (t1 != last_t1) {
        redraw_at.push_back(t1 - 12);
        last_t1 = t1;
    }
    if (timer_value == 100) frame_rate_at_100 = frame_rate;
    if (timer_value >= stop_tick) keyboard_state[KEY_F12] = 1;
    host_raise_ticks(1);
}

class RunLoop : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        init_memory_and_screen();
        host_set_vector(HOST_TIMER_VECTOR, test_tick);
        // 0000: OUT (0x80),A   0002: JR 0000
        const uint8_t program[] = {0xD3, 0x80, 0x18, 0xFC};
        memcpy(TI86_memory, program, sizeof program);
        Z80_outp = ticking_outp;
        Z80_inp = Vinp;
        redraw_at.clear();
        last_t1 = 0;
        frame_rate_at_100 = -1;
    }
    // The status line as the loop should have drawn it.
    static std::vector<uint8_t> expected_status(const char* text) {
        hline(0, 0, 9 * 640);
        putstr(0, 0, 1, text);
        return std::vector<uint8_t>(video_buffer, video_buffer + 9 * 640);
    }
};

TEST_F(RunLoop, PacesRedrawsAndPublishesTheStepCount) {
    stop_tick = 449;
    run_ti86();
    EXPECT_EQ(interrupts, 1);
    EXPECT_EQ(timer_value, 450);
    EXPECT_EQ(_PC, 2);  // F12 ended the loop right after the OUT that saw it
    // The first pass publishes at once: 1 until 200 ticks have passed, then
    // the 400 steps of every 200 ticks.
    EXPECT_EQ(frame_rate_at_100, 1);
    EXPECT_EQ(frame_rate, 400);
    EXPECT_EQ(frm_rate, 98);  // steps since the publication at tick 401
    EXPECT_EQ(nt, 601);
    // Redraws at ticks 1, 14, 27, ...: strictly past t1, 13 ticks apart.
    ASSERT_GE(redraw_at.size(), 30u);
    EXPECT_EQ(redraw_at[0], 1);
    for (size_t i = 1; i < redraw_at.size(); i++) EXPECT_EQ(redraw_at[i] - redraw_at[i - 1], 13);
    EXPECT_EQ(t1, 443 + 12);
}

TEST_F(RunLoop, StatusLineShowsTheOnKeyAndTheRate) {
    stop_tick = 449;
    keyboard_state[KEY_BKSLASH] = 1;
    run_ti86();
    ASSERT_NE(presented_pixels, nullptr);
    const std::vector<uint8_t> shown(presented_pixels, presented_pixels + 9 * 640);
    EXPECT_EQ(shown, expected_status("* CPS:400 max"));
    // Below the band the picture stays. The LCD sits at (256, 208) and,
    // before port 0 is written, shows Z80 address 0: the OUT opcode 0xD3.
    EXPECT_EQ(presented_pixels[9 * 640], 9);
    const int d3[8] = {2, 2, 1, 2, 1, 1, 2, 2};
    for (int i = 0; i < 8; i++) EXPECT_EQ(presented_pixels[208 * 640 + 256 + i], d3[i]) << i;
}

TEST_F(RunLoop, StatusLineWithoutTheOnKey) {
    stop_tick = 150;
    run_ti86();
    const std::vector<uint8_t> shown(presented_pixels, presented_pixels + 9 * 640);
    EXPECT_EQ(shown, expected_status("  CPS:1 max"));
}

// Under -exact the status line names the mode at its right end.
TEST_F(RunLoop, StatusLineNamesTheExactMode) {
    Z80_set_exact(1);
    frame_rate = 0;
    TI86_draw_frame();
    Z80_set_exact(0);
    const std::vector<uint8_t> shown(video_buffer, video_buffer + 9 * 640);
    std::vector<uint8_t> expected = expected_status("  CPS:0 max");
    putstr(640 - 8 * 5, 0, 1, "EXACT");
    expected.assign(video_buffer, video_buffer + 9 * 640);
    EXPECT_EQ(shown, expected);
}

// The page raises a tick itself and then asks for the work that follows
// it: a slice of no instructions runs nothing and never waits, halted or
// not, yet redraws when due, counts and sees F12.
TEST_F(RunLoop, ASliceOfNoInstructionsDoesOnlyTheWorkBetweenSlices) {
    for (const bool halt : {false, true}) {
        SCOPED_TRACE(halt);
        static int shown;
        shown = 0;
        TI86_run run;
        run.waits = false;
        run.show = [] { shown++; };
        TI86_run_start(run);
        halted = halt;
        t1 = nt = 0;
        timer_value = 1;
        keyboard_state[KEY_F12] = 1;
        EXPECT_EQ(TI86_run_slice(run, 0), 0u);
        EXPECT_EQ(_PC, 0);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(t1, 1 + 12);
        EXPECT_EQ(nt, 1 + 200);
        EXPECT_TRUE(run.leave);
    }
}

// A tick at every pass of a halted processor, which runs no instruction:
// the event pump, run after each safe point's ticks, raises the next one.
// F12 goes down at tick 450.
void counting_tick() {
    if (++timer_value >= 450) keyboard_state[KEY_F12] = 1;
}
void raise_next_tick() { host_raise_ticks(1); }

TEST_F(RunLoop, AHaltedProcessorWithInterruptsOffCountsNoInstructions) {
    TI86_memory[0] = 0x76;  // HALT with interrupts disabled: it never wakes
    host_set_vector(HOST_TIMER_VECTOR, counting_tick);
    void (*const pump)() = host_event_pump;
    host_event_pump = raise_next_tick;
    host_raise_ticks(1);
    run_ti86();
    host_event_pump = pump;
    host_ticks_pending = 0;
    EXPECT_TRUE(halted);
    EXPECT_EQ(_PC, 1);
    EXPECT_EQ(timer_value, 450);
    EXPECT_EQ(frame_rate, 0);  // the HALT came before the last 200 ticks
    EXPECT_EQ(_R, 1);          // and no halted pass was stepped after it
}

}  // namespace

// ---- Idle host and pacing --------------------------------------------------
//
// Here the event pump raises a tick only in a round of servicing that ran
// none: that is, when the loop waited and nothing came. A loop that steps
// on without waiting never sees a tick, so the program's counts show at
// once whether the loop waited where it should.

bool ticked = false;     // a tick ran since the pump last looked
long f12_at = 0;         // the tick at which F12 goes down
long f6_from = 0, f6_to = 0;  // F6 is held from tick f6_from to before f6_to

void waiting_tick() {
    ticked = true;
    ++timer_value;
    if (timer_value >= f12_at) keyboard_state[KEY_F12] = 1;
    // F6 goes down and up through the keyboard handler, as a PC key does.
    const bool f6 = timer_value >= f6_from && timer_value < f6_to;
    if (f6 != (keyboard_state[KEY_F6] != 0)) {
        host_port60 = f6 ? uint8_t(KEY_F6) : uint8_t(KEY_F6 | 0x80);
        keyboard_handler();
    }
    Z80_interrupthandler();
}

void raise_when_waiting() {
    if (!ticked) host_raise_ticks(1);
    ticked = false;
}

class IdleAndPaced : public RunLoop {
protected:
    void SetUp() override {
        RunLoop::SetUp();
        host_set_vector(HOST_TIMER_VECTOR, waiting_tick);
        pump_ = host_event_pump;
        host_event_pump = raise_when_waiting;
        ticked = false;
        f6_from = f6_to = 0;
    }
    void TearDown() override {
        host_event_pump = pump_;
        RunLoop::TearDown();
    }
    void load(std::initializer_list<uint8_t> code, uint16_t at = 0) {
        for (uint8_t b : code) TI86_memory[at++] = b;
    }
    // A loop that halts with interrupts on; each tick's handler counts
    // itself in 0xE000.
    void load_halt_loop() {
        load({0x31, 0x00, 0xF0,   // 0000 LD SP,0xF000
              0xED, 0x56,         // 0003 IM 1
              0xFB,               // 0005 EI
              0x76,               // 0006 HALT
              0x18, 0xFC});       // 0007 JR 0005
        load({0x21, 0x00, 0xE0,   // 0038 LD HL,0xE000
              0x34,               // 003B INC (HL)
              0xC9},              // 003C RET
             0x38);
    }
    void (*pump_)() = nullptr;
};

// While halted with interrupts on the loop waits for the tick, and the
// tick's interrupt wakes the processor: every tick runs the handler once,
// and R and the rate count the executed instructions only.
TEST_F(IdleAndPaced, HaltedWithInterruptsOnWaitsAndWakesOnTheNextTick) {
    load_halt_loop();
    f12_at = 30;
    run_ti86();
    // The 30th tick woke the processor and brought F12 with it.
    EXPECT_FALSE(halted);
    EXPECT_EQ(_PC, 0x38);
    EXPECT_EQ(Z80_peek(0xE000), 29);
    // 4 instructions before the first HALT, then 6 a tick: handler, JR, EI,
    // HALT.
    EXPECT_EQ(_R, 4 + 6 * 29);
    EXPECT_EQ(frame_rate, 4);  // published at the first pass
    EXPECT_EQ(frm_rate, 6 * 29);
}

// Paced and halted, the loop passes the rest of each grant at once as
// halted passes and waits for the tick, whose interrupt wakes the
// processor: the handler still runs once a tick, and the T-states run are
// every tick's grant, to the few of the last halted pass.
TEST_F(IdleAndPaced, PacedAndHaltedWaitsAndWakesOnTheNextTick) {
    load_halt_loop();
    f12_at = 30;
    TI86_speed = 100;
    TI86_paced = true;
    TI86_paced_tstates = 0;
    run_ti86();
    // Nothing is granted before the first tick, so its interrupt finds
    // interrupts still disabled; each later one runs the handler, up to the
    // 30th, which brought F12 with it.
    EXPECT_FALSE(halted);
    EXPECT_EQ(_PC, 0x38);
    EXPECT_EQ(Z80_peek(0xE000), 28);
    // The grants of ticks 1 to 29 ran, all but what was too little for one
    // more halted pass.
    EXPECT_LE(TI86_paced_tstates, 29u * 30000);
    EXPECT_GT(TI86_paced_tstates, 29u * 30000 - 4);
    TI86_speed_reset();
}

// Paced, each tick grants its share of 30,000 T-states and the loop waits
// when it is spent. The program counts in HL: INC HL, INC HL, JR costs 24
// T-states. F12 at tick 20 leaves before the 20th grant runs.
TEST_F(IdleAndPaced, PacedRunSpendsEachTicksGrantThenWaits) {
    const struct {
        int speed;
        uint16_t hl;  // INC HL executed in 19 grants
    } rows[] = {
        {100, 47500},  // 19 * 30000 = 23750 loops
        {50, 23750},   // 19 * 15000 = 11875 loops
        {1, 476},      // 19 * 300 = 237 loops and one INC HL, INC HL
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.speed);
        load({0x23, 0x23, 0x18, 0xFC});  // 0000 INC HL; INC HL; JR 0000
        Z80_regs = Z80_regfile{};
        timer_value = 0;
        t1 = nt = 0;
        frm_rate = 0;
        keyboard_state[KEY_F12] = 0;
        f12_at = 20;
        TI86_speed = row.speed;
        TI86_paced = true;
        run_ti86();
        EXPECT_EQ(_HL, row.hl);
        EXPECT_EQ(timer_value, 20);
    }
}

// F6 switches between the chosen speed and unthrottled, and the status line
// shows which. The OUT program raises a tick of its own every second
// instruction; a paced run that waits gets one from the pump.
TEST_F(IdleAndPaced, F6SwitchesTheSpeedShownOnTheStatusLine) {
    const struct {
        bool paced_at_start;
        long f6_from, f6_to;
        bool paced_at_end;
        const char* status;
    } rows[] = {
        {false, 20, 25, true, "  CPS:1 50%"},
        // Paced, the first pass waits for its first grant: none ran yet
        // when the rate is first published.
        {true, 20, 25, false, "  CPS:0 max"},
        {false, 0, 0, false, "  CPS:1 max"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        Z80_regs = Z80_regfile{};
        Z80_outp = ticking_outp;
        host_raise_ticks(1);
        timer_value = 0;
        t1 = nt = 0;
        frm_rate = 0;
        keyboard_state[KEY_F12] = keyboard_state[KEY_F6] = 0;
        stop_tick = f12_at = 150;
        f6_from = row.f6_from;
        f6_to = row.f6_to;
        TI86_speed = 50;
        TI86_paced = row.paced_at_start;
        run_ti86();
        EXPECT_EQ(TI86_paced, row.paced_at_end);
        const std::vector<uint8_t> shown(presented_pixels, presented_pixels + 9 * 640);
        EXPECT_EQ(shown, expected_status(row.status));
    }
}

// Switched off (-exact: the LCD off, HALT), only ON can wake the
// calculator: the loop asks for the ticks twenty at a time while it waits,
// and for one at a time again when the run ends. Halted but on, or without
// -exact, they come one at a time.
std::vector<uint32_t> coalescing_at_ticks;
void coalescing_tick() {
    coalescing_at_ticks.push_back(timer_coalescing());
    waiting_tick();
}

TEST_F(IdleAndPaced, SwitchedOffTheTicksComeTwentyAtATime) {
    struct Case {
        bool exact;
        uint8_t port3;
        uint32_t at_once;
    } cases[] = {{true, 0x01, 20}, {true, 0x09, 1}, {false, 0x01, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "exact " << c.exact << ", port 3 " << int(c.port3));
        Z80_regs = Z80_regfile{};
        TI86_reset_ports();
        Z80_set_exact(c.exact);
        load({0x3E, c.port3, 0xD3, 0x03, 0x76});  // LD A,port3; OUT (3),A; HALT (interrupts off)
        host_set_vector(HOST_TIMER_VECTOR, coalescing_tick);
        coalescing_at_ticks.clear();
        timer_value = 0;
        t1 = nt = 0;
        keyboard_state[KEY_F12] = 0;
        f12_at = 3;  // each tick comes after a wait that ran out: a few suffice
        run_ti86();
        EXPECT_TRUE(halted);
        EXPECT_EQ(coalescing_at_ticks, std::vector<uint32_t>(3, c.at_once));
        EXPECT_EQ(timer_coalescing(), 1u);
    }
    Z80_set_exact(0);
}

// A scripted key (the F12 of -ticks, a key of -keys) is due at tick 4: the
// ticks come so that one of them is that tick, then twenty at a time again.
TEST_F(IdleAndPaced, SwitchedOffABatchOfTicksEndsAtAScriptedKey) {
    Z80_set_exact(1);
    load({0x3E, 0x01, 0xD3, 0x03, 0x76});  // switched off, as above
    host_set_vector(HOST_TIMER_VECTOR, coalescing_tick);
    coalescing_at_ticks.clear();
    timer_value = 0;
    t1 = nt = 0;
    host_script_key(4, 0x1E);  // A goes down
    f12_at = 6;
    run_ti86();
    EXPECT_EQ(coalescing_at_ticks, (std::vector<uint32_t>{4, 3, 2, 1, 20, 20}));
    EXPECT_EQ(host_script_pending(), 0);
    Z80_set_exact(0);
}
