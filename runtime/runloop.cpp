// The one run loop (runloop.h) and the plain run on it. The plain run goes
// either as fast as the host goes or, paced, at a chosen share of a real
// TI-86's speed (pacer.h); F6 switches between the two. Only two things
// follow real time, through the 200 Hz tick count: the LCD and status line
// are redrawn when the count has passed t1 (strictly, so redraws come 13
// ticks apart), and every 200 ticks the number of instructions executed
// since the last publication becomes the status line's CPS figure. F12
// leaves.
//
// A slice ends when a tick has been serviced (or the processor halts), and
// the tick and key tests are done once a slice, so that a redraw or a key
// is seen right after the instruction at whose end its tick came. A halted
// processor executes nothing until an interrupt: instead of stepping it
// again and again, the slice waits on the host until the next tick or
// window event, so an idle calculator leaves the host idle.
#include "runtime/runloop.h"

#include "cpu/z80.h"
#include "cpu/z80_tstates.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "machine/ti86.h"
#include "runtime/pacer.h"
#include "runtime/run.h"
#include "runtime/scripted.h"

// The LCD sits in the middle of the frame buffer as it starts, 640 x 480.
int windowx = (GRAPHICS_FRAME_WIDTH - 128) / 2;
int windowy = (GRAPHICS_FRAME_HEIGHT - 64) / 2;

long t1 = 0, t2 = 0, nt = 0, lt = 0;
int frm_rate = 0, frame_rate = 0;

namespace {

// Instructions per slice of the plain run. Z80_run returns as soon as a
// tick has been serviced, and only then can the tick count or the keys
// change, so a slice of any size redraws and sees F12 exactly where single
// steps would; this size only bounds a slice when no ticks come.
constexpr uint32_t batch_size = 100'000;

// The monitor's redraws come once more than this many ticks have passed.
constexpr long monitor_redraw_ticks = 13;

// The most ticks one slice hands to TI86_every_tick; a count that jumps
// further (or back) is taken up from where it is.
constexpr int64_t most_ticks_per_slice = 60 * refresh_rate;

// ---- The clocks ----------------------------------------------------------------

// A halted processor that can take no interrupt now (TI86_sleeping) waits
// on the host for what can end the HALT. Switched
// off (-exact), only ON can, which the interrupt controller sees at a tick:
// the ticks then come a tenth of a second's worth at a time, so the host
// wakes 10 times a second instead of 200, and one at a time again once the
// calculator is on. A scripted key (-keys, the F12 of -ticks) is still seen
// at its own tick: a batch of ticks ends there.
constexpr uint32_t ticks_at_once_while_off = 20;

uint32_t ticks_at_once() {
    if (!TI86_powered_off()) return 1;
    const long due = host_script_next_tick();
    if (due < 0 || due - timer_value >= long(ticks_at_once_while_off)) return ticks_at_once_while_off;
    return due > timer_value ? uint32_t(due - timer_value) : 1;
}

void wait_halted() {
    timer_coalesce(ticks_at_once());
    host_wait();
    if (!TI86_powered_off()) timer_coalesce(1);
}

uint32_t host_slice(const TI86_run& run, uint32_t limit) {
    if (limit == 0) return 0;
    const uint32_t executed = TI86_sleeping() ? 0 : Z80_run(limit);
    if (TI86_sleeping() && run.waits) wait_halted();
    return executed;
}

// The grant of the ticks since the last, then the host waits for the next
// one. A halted processor passes the rest of its grant at once, counting R
// as its halted passes would.
uint32_t paced_slice(TI86_run& run) {
    TI86_pacer_grant(run.pacer, timer_value);
    const uint32_t executed = TI86_pacer_run(run.pacer);
    if (run.waits && TI86_sleeping())
        wait_halted();
    else if (run.waits && run.pacer.budget <= 0)
        host_wait();
    return executed;
}

// A tick for every TI86_TSTATES_PER_TICK in `since`; true when one was
// raised. A long block instruction can span several ticks.
bool raise_emulated_ticks(uint32_t& since) {
    if (since < TI86_TSTATES_PER_TICK) return false;
    host_raise_ticks(since / TI86_TSTATES_PER_TICK);
    since %= TI86_TSTATES_PER_TICK;
    return true;
}

// The emulated clock: steps up to the next tick, each raised once its
// T-states have passed and serviced by the next step's safe point (which
// counts an accepted interrupt's cost in that step). A halted processor
// changes nothing but R until the next tick, so its halted passes up to the
// tick are taken at once: R and the T-states move exactly as if each pass
// had run. Ends at the serviced tick or after `limit` passes; returns the
// executed instructions, which the rate counts.
uint32_t emulated_slice(uint32_t limit) {
    uint32_t since = vclock_phase;
    const int32_t seen = timer_value;
    uint32_t steps = 0;
    for (uint32_t pass = 1;; pass++) {
        if (TI86_sleeping() && host_ticks_pending.load(std::memory_order_relaxed) == 0) {
            const uint32_t passes =
                (TI86_TSTATES_PER_TICK - since + TI86_HALTED_PASS_TSTATES - 1) / TI86_HALTED_PASS_TSTATES;
            _R = uint8_t(_R + passes);
            since += passes * TI86_HALTED_PASS_TSTATES;
        } else {
            // A halted pass counts only when it took an interrupt, as the
            // plain run counts: switched off, no instruction runs at all.
            const bool passing = halted;
            const uint32_t accepted = Z80_accepted;
            since += Z80_tstep();
            if (!passing || Z80_accepted != accepted) steps++;
        }
        if (raise_emulated_ticks(since)) TI86_record_poll();
        if (timer_value != seen || pass == limit) break;
    }
    vclock_phase = since;  // for a save at the end of the slice
    return steps;
}

// The monitor's step under the emulated clock: the T-states kept in
// vclock_phase itself, a tick raised each time 30,000 more have passed.
void emulated_step() {
    vclock_phase += Z80_tstep();
    raise_emulated_ticks(vclock_phase);
}

// The monitor's run-mode batch under the emulated clock: up to n steps,
// ending early after a HALT or after the step that serviced a tick.
uint32_t emulated_batch(uint32_t n) {
    const int32_t seen = timer_value;
    uint32_t ran = 0;
    while (ran < n) {
        emulated_step();
        ran++;
        if (halted || timer_value != seen) break;
    }
    return ran;
}

// The monitor's slice: one step in step mode; in run mode a batch that
// ends at the next periodic interrupt, at a HALT or at a serviced tick. A
// halted processor executes nothing until an interrupt, so the host waits
// for what can bring one (a tick or a key) instead of stepping. With the
// periodic interrupt on, its count of halted passes runs out at the next
// tick, R counted as those passes would: the calculator sees the same
// instructions and interrupts, and an idle calculator leaves the host idle.
uint32_t monitor_slice(TI86_run& run, uint32_t limit) {
    const bool emulated = run.clock == TI86_clock::emulated;
    if (run.single_step) {
        if (emulated)
            emulated_step();
        else
            Z80_vProcessor();
        return 1;
    }
    if (TI86_sleeping()) {
        const int32_t seen = timer_value;
        host_wait();
        if (__IFF1 && run.periodic_on && timer_value != seen) {
            _R = uint8_t(_R + (TI86_PERIODIC_INSTRUCTIONS - run.periodic_count));
            run.periodic_count = TI86_PERIODIC_INSTRUCTIONS;
        }
        return 0;
    }
    return emulated ? emulated_batch(limit) : Z80_run(limit);
}

// ---- Between slices ------------------------------------------------------------

void pass_ticks(TI86_run& run) {
    const int64_t passed = int64_t(timer_value) - run.ticks_seen;
    if (passed < 0 || passed > most_ticks_per_slice) {
        run.ticks_seen = timer_value;
        return;
    }
    for (int64_t i = 0; i < passed; i++) {
        run.ticks_seen++;
        TI86_every_tick();
    }
}

// The plain run's frame, rate and F12, and F6, which switches the clock
// when it goes down.
void plain_after_slice(TI86_run& run, uint32_t executed) {
    run.leave = TI86_end_of_pass(int(executed), run.show) != 0;
    if (!run.speed_key) return;
    // Every press switches, however short.
    while (keyboard_take_press(KEY_F6)) {
        TI86_run_set_paced(run, !TI86_paced);
        if (run.speed_changed) run.speed_changed();
    }
}

// The monitor's: a redraw once more than 13 ticks have passed since the
// last, with the recording's look at the LCD; the rate of the last 200
// ticks, without the step that saw the tick; the periodic interrupt.
void monitor_after_slice(TI86_run& run, uint32_t executed) {
    const int ran = int(executed);
    t2 = timer_value;
    if (t2 > t1 + monitor_redraw_ticks) {
        if (run.draw) run.draw();
        if (run.show) run.show();
        TI86_record_poll();
        t1 = timer_value;
    }
    nt = timer_value;
    if (nt >= lt + refresh_rate) {
        frame_rate = frm_rate + (ran > 0 ? ran - 1 : 0);
        frm_rate = 0;
        lt = nt;
    } else {
        frm_rate += ran;
    }
    run.periodic_count += ran;
    if (run.periodic_count >= TI86_PERIODIC_INSTRUCTIONS) {
        if (run.periodic_on) Z80_interrupt();
        run.periodic_count = 0;
    }
}

}  // namespace

void TI86_run_start(TI86_run& run) {
    run.ticks_seen = timer_value;
    while (keyboard_take_press(KEY_F6)) {}  // presses from before the run are not for it
    if (run.clock == TI86_clock::paced) TI86_pacer_start(run.pacer, uint32_t(TI86_speed), timer_value);
}

void TI86_run_set_paced(TI86_run& run, bool paced) {
    TI86_paced = paced;
    run.clock = paced ? TI86_clock::paced : TI86_clock::host;
    if (paced) TI86_pacer_start(run.pacer, uint32_t(TI86_speed), timer_value);
}

uint32_t TI86_run_slice(TI86_run& run, uint32_t limit) {
    uint32_t executed = 0;
    if (run.view == TI86_view::monitor)
        executed = monitor_slice(run, limit);
    else if (run.clock == TI86_clock::host)
        executed = host_slice(run, limit);
    else if (run.clock == TI86_clock::paced)
        executed = paced_slice(run);
    else
        executed = emulated_slice(limit);
    pass_ticks(run);
    if (run.view == TI86_view::monitor)
        monitor_after_slice(run, executed);
    else
        plain_after_slice(run, executed);
    return executed;
}

uint32_t TI86_pacer_run(TI86_pacer& p) {
    const int32_t seen = timer_value;
    const int64_t budget = p.budget;
    uint32_t executed = 0;
    while (!TI86_sleeping() && p.budget > 0) {
        p.budget -= Z80_tstep();
        executed++;
        if (timer_value != seen) break;
    }
    if (TI86_sleeping()) _R = uint8_t(_R + TI86_pacer_idle(p));
    TI86_paced_tstates += uint64_t(budget - p.budget);
    return executed;
}

int run_ti86() {
    interrupts = 1;
    TI86_run run;
    run.speed_key = true;
    run.show = putscreen;
    run.clock = TI86_paced ? TI86_clock::paced : TI86_clock::host;
    TI86_run_start(run);
    while (!run.leave) TI86_run_slice(run, batch_size);
    timer_coalesce(1);
    return 0;
}
