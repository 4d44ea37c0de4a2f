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
// halted passes up to the tick are taken at once: R, the T-states and the
// step count move exactly as if each pass had run.
#include "cpu/z80.h"
#include "cpu/z80_tstates.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "machine/scripted.h"
#include "machine/ti86.h"

bool run_vclock = false;

namespace {

constexpr uint32_t halted_pass_tstates = 4;

}  // namespace

int run_ti86_vclock() {
    interrupts = 1;
    uint32_t since_tick = 0;  // T-states since the last tick
    int done = 0;
    while (!done) {
        uint32_t steps = 1;
        if (halted && host_ticks_pending.load(std::memory_order_relaxed) == 0) {
            steps = (vclock_tstates_per_tick - since_tick + halted_pass_tstates - 1) / halted_pass_tstates;
            _R = uint8_t(_R + steps);
            since_tick += steps * halted_pass_tstates;
        } else {
            since_tick += Z80_tstep();
        }
        // A long block instruction can span several ticks.
        if (since_tick >= vclock_tstates_per_tick) {
            host_raise_ticks(since_tick / vclock_tstates_per_tick);
            since_tick %= vclock_tstates_per_tick;
            TI86_record_poll();
        }
        if (timer_value > t1) {
            TI86_draw_frame();
            putscreen();
            TI86_emulator_keys();
            t1 = timer_value + 12;
        }
        frm_rate += int(steps);
        const long v = timer_value;
        if (v >= nt) {
            frame_rate = frm_rate;
            frm_rate = 0;
            nt = v + 200;
        }
        if (keyboard_state[KEY_F12]) done = 1;
    }
    return 0;
}
