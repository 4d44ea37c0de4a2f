// The one run loop. Every way of running the calculator (the plain run,
// "-vclock", the monitor's run mode, the page and the benchmark) runs it in
// slices through TI86_run_slice, which runs the processor by a clock and
// then does what comes between two slices: the work of every tick
// (TI86_every_tick), the redraws, the recording, the emulator's keys and
// the instruction rate, and the monitor's periodic interrupt. A slice ends
// at the instruction at whose end a tick was serviced, so all of that falls
// where single steps would have put it. Key scripts reach the calculator
// through the ticks (host_script_key).
#pragma once

#include <cstdint>

#include "runtime/pacer.h"

// Where the ticks come from and how a slice runs.
enum class TI86_clock : uint8_t {
    // The host's 200 Hz ticks (the tick thread, or the page's frames): a
    // batch of Z80_run. A halted processor runs nothing; the slice waits
    // on the host for the next tick or window event.
    host,
    // "-vclock": the steps count their T-states and raise a tick each time
    // TI86_TSTATES_PER_TICK more have passed.
    emulated,
    // "-speed": the host's ticks, each granting the T-states it is worth at
    // the chosen speed (pacer.h); with the grant spent the slice waits.
    paced,
};

// What the run mode does between slices.
enum class TI86_view : uint8_t {
    // The frame and status line (TI86_end_of_pass): redraws 13 ticks apart,
    // the emulator's keys after each, the recording after every slice, the
    // steps of every 200 ticks as the rate, F12 to leave.
    plain,
    // The graphic-mode monitor's: a redraw once more than 13 ticks passed
    // since the last (t1), the recording at the redraws, the rate without
    // the step that saw its 200th tick, and the periodic interrupt.
    monitor,
};

struct TI86_run {
    TI86_clock clock = TI86_clock::host;
    TI86_view view = TI86_view::plain;
    bool waits = true;                  // false: a slice never blocks (the page)
    bool speed_key = false;             // F6 switches between the paced and the host clock
    void (*speed_changed)() = nullptr;  // told after F6 switched (the page shows it)
    void (*show)() = nullptr;           // presents a redrawn frame
    // The monitor: draws its frame (the LCD and the panel's rows) before show.
    void (*draw)() = nullptr;
    // The monitor: one step in place of a slice (step mode), and the
    // periodic interrupt of run mode, every TI86_PERIODIC_INSTRUCTIONS.
    bool single_step = false;
    bool periodic_on = false;
    int periodic_count = 0;  // instructions since the last periodic interrupt
    bool leave = false;      // the plain view: F12 was held after the last slice

    TI86_pacer pacer;
    int32_t ticks_seen = 0;  // the ticks handed to TI86_every_tick up to here
};

constexpr int TI86_PERIODIC_INSTRUCTIONS = 10000;

// Starts a run from now: the tick count seen, pacing from this tick when
// the clock is paced, F6 as it is held.
void TI86_run_start(TI86_run& run);
// Chooses the paced clock (pacing from this tick on) or the host clock, and
// TI86_paced with it: start-up, F6, the page's speed switch.
void TI86_run_set_paced(TI86_run& run, bool paced);
// Runs the calculator for one slice of at most `limit` instructions (the
// plain run's emulated clock: at most `limit` passes, halted ones too, up to
// its next tick; the paced clock: the grant, whatever the limit) and does
// the between-slice work. A limit of 0 on the host clock runs nothing
// and does only that work (the page after it raised a tick). Returns the
// instructions executed.
uint32_t TI86_run_slice(TI86_run& run, uint32_t limit);

// The work of every tick of the 200 Hz clock: called once for each tick,
// in order, after the instruction at whose end the tick was serviced and
// before the redraw of that slice, on every clock and in every run mode.
void TI86_every_tick();
