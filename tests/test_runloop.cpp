// The plain run loop, driven by a program whose every second instruction
// raises exactly one tick, so the pacing can be followed step by step.
#include <vector>

#include "host/graphhl.h"
#include "machine_fixture.h"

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
    EXPECT_EQ(shown, expected_status("* CPS:400"));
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
    EXPECT_EQ(shown, expected_status("  CPS:1"));
}

// A tick at every step of a halted processor, which runs no instruction:
// the event pump, run after each safe point's ticks, raises the next one.
// F12 goes down at tick 450.
void counting_tick() {
    if (++timer_value >= 450) keyboard_state[KEY_F12] = 1;
}
void raise_next_tick() { host_raise_ticks(1); }

TEST_F(RunLoop, AHaltedProcessorStillCountsEveryPass) {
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
    EXPECT_EQ(frame_rate, 200);  // one pass a tick, published every 200 ticks
}

}  // namespace
