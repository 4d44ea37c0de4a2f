// The plain run: the Z80 runs either as fast as the host goes or, paced,
// at a chosen share of a real TI-86's speed (pacer.h); F6 switches between
// the two. Only two things follow real time, through the 200 Hz tick count:
// the LCD and status line are redrawn when the count has passed t1
// (strictly, so redraws come 13 ticks apart), and every 200 ticks the
// number of instructions executed since the last publication becomes the
// status line's CPS figure. F12 leaves.
//
// Each way of running has a loop of its own, chosen when the run starts and
// again only when F6 is pressed. Both run instructions in batches that end
// when a tick has been serviced (or the processor halts), and do the tick
// and key tests once a batch, so that a redraw or a key is seen right after
// the instruction at whose end its tick came. A halted processor executes
// nothing until an interrupt: instead of stepping it again and again, the
// loop waits on the host until the next tick or window event, so an idle
// calculator leaves the host idle.
#include "cpu/z80.h"
#include "cpu/z80_tstates.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "machine/ti86.h"
#include "runtime/pacer.h"
#include "runtime/run.h"

// The LCD sits in the middle of the frame buffer as it starts, 640 x 480.
int windowx = (GRAPHICS_FRAME_WIDTH - 128) / 2;
int windowy = (GRAPHICS_FRAME_HEIGHT - 64) / 2;

long t1 = 0, t2 = 0, nt = 0, lt = 0;
int frm_rate = 0, frame_rate = 0;

namespace {

// Instructions per pass of the loop. Z80_run returns as soon as a tick has
// been serviced, and only then can the tick count or the keys change, so a
// pass of any size redraws and sees F12 exactly where single steps would;
// this size only bounds a pass when no ticks come.
constexpr uint32_t batch_size = 100'000;

bool done;
bool f6_was_down;
TI86_pacer pacer;

void start_pacing() { TI86_pacer_start(pacer, uint32_t(TI86_speed), timer_value); }

// What follows every batch: the redraw, the rate and F12, as in every plain
// run, and F6, which switches the way of running when it goes down.
void after_batch(uint32_t executed) {
    done = TI86_end_of_pass(int(executed), putscreen) != 0;
    const bool f6_down = keyboard_state[KEY_F6] != 0;
    if (f6_down && !f6_was_down) {
        TI86_paced = !TI86_paced;
        if (TI86_paced) start_pacing();
    }
    f6_was_down = f6_down;
}

// Nothing can happen to a halted processor before the next tick brings an
// interrupt (or, with interrupts disabled, before a window event ends the
// run): the host blocks until one of them comes.
void run_unthrottled() {
    while (!done && !TI86_paced) {
        const uint32_t executed = halted ? 0 : Z80_run(batch_size);
        if (halted) host_wait();
        after_batch(executed);
    }
}

// After each tick the grant of that tick is run, then the host blocks until
// the next one. A halted processor passes the rest of its grant at once,
// counting R as its halted passes would.
void run_paced() {
    while (!done && TI86_paced) {
        TI86_pacer_grant(pacer, timer_value);
        const uint32_t executed = TI86_pacer_run(pacer);
        if (halted || pacer.budget <= 0) host_wait();
        after_batch(executed);
    }
}

}  // namespace

uint32_t TI86_pacer_run(TI86_pacer& p) {
    const int32_t seen = timer_value;
    const int64_t budget = p.budget;
    uint32_t executed = 0;
    while (!halted && p.budget > 0) {
        p.budget -= Z80_tstep();
        executed++;
        if (timer_value != seen) break;
    }
    if (halted) _R = uint8_t(_R + TI86_pacer_idle(p));
    TI86_paced_tstates += uint64_t(budget - p.budget);
    return executed;
}

int run_ti86() {
    interrupts = 1;
    done = false;
    f6_was_down = keyboard_state[KEY_F6] != 0;
    if (TI86_paced) start_pacing();
    while (!done) {
        if (TI86_paced)
            run_paced();
        else
            run_unthrottled();
    }
    return 0;
}
