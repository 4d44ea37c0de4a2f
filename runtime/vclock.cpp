// The plain run under the emulated clock. The tick counter follows the
// processor instead of the host: the loop adds up the T-states of every
// step and raises one tick each time 30,000 more have passed; the next
// step's safe point services it (counting an accepted interrupt's cost in
// that step). So the calculator's interrupt, the scripted keys, the redraws
// and the instruction rate fall at the same instruction on every run,
// however fast or loaded the host is. There is no tick thread (start-up
// sets the timer to emulated time).
//
// A halted processor changes nothing but R until the next tick, so its
// halted passes up to the tick are taken at once: R and the T-states move
// exactly as if each pass had run. The instruction rate counts executed
// instructions only, as in the plain run.
//
// The window is shown at most every 10 ms of host time, since the emulated
// clock can run far ahead of the host's and showing every redraw would cost
// more than running the calculator. That is the one use of the host clock
// here, and nothing else depends on it. A redraw that is not shown leaves
// its frame in the frame buffer, which nothing else draws on until the next
// redraw: whatever takes a picture then (F10, the end of the run) keeps that
// frame as the presented picture first, so every picture is the frame of
// its moment without the cost of a copy at every redraw.
#include <chrono>

#include "cpu/z80.h"
#include "cpu/z80_tstates.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "machine/ti86.h"
#include "runtime/run.h"
#include "runtime/scripted.h"

bool run_vclock = false;

namespace {

constexpr auto window_interval = std::chrono::milliseconds(10);

bool frame_not_presented = false;  // the frame buffer holds a newer frame

// Shows the frame in the window at most once per window_interval.
void show_when_due() {
    static auto last = std::chrono::steady_clock::time_point{};
    const auto now = std::chrono::steady_clock::now();
    frame_not_presented = now - last < window_interval;
    if (frame_not_presented) return;
    last = now;
    putscreen();
}

}  // namespace

int run_ti86_vclock() {
    interrupts = 1;
    uint32_t since_tick = vclock_phase;  // T-states since the last tick
    // The tick count, the keys and so everything the end of a pass looks at
    // change only when a tick is serviced: the pass ends there, with the
    // steps since the last one, as if it had ended after every step. The
    // first pass ends after one step, as in the plain run.
    int32_t seen = int32_t(uint32_t(timer_value) - 1u);
    uint32_t steps = 0;
    int done = 0;
    while (!done) {
        if (halted && host_ticks_pending.load(std::memory_order_relaxed) == 0) {
            const uint32_t passes =
                (TI86_TSTATES_PER_TICK - since_tick + TI86_HALTED_PASS_TSTATES - 1) / TI86_HALTED_PASS_TSTATES;
            _R = uint8_t(_R + passes);
            since_tick += passes * TI86_HALTED_PASS_TSTATES;
        } else {
            since_tick += Z80_tstep();
            steps++;
        }
        // A long block instruction can span several ticks.
        if (since_tick >= TI86_TSTATES_PER_TICK) {
            host_raise_ticks(since_tick / TI86_TSTATES_PER_TICK);
            since_tick %= TI86_TSTATES_PER_TICK;
            TI86_record_poll();
        }
        if (timer_value != seen) {
            seen = timer_value;
            vclock_phase = since_tick;  // for a save at the end of the pass
            done = TI86_end_of_pass(int(steps), show_when_due);
            steps = 0;
        }
    }
    // The last redraw is the picture the run ends on ("-shot").
    if (frame_not_presented) graphics_capture_presented();
    frame_not_presented = false;
    return 0;
}
