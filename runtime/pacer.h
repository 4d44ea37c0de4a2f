// Pacing: the calculator at a chosen share of a real TI-86's speed.
//
// A real TI-86 clocks its Z80 at 6 MHz: 30,000 T-states in each of the
// 200 ticks of a second. After every tick the pacer grants what that tick
// is worth at the chosen percentage; the run loop spends the grant with
// Z80_tstep and then waits for the next tick. The instruction that spends
// the last of a grant may run over (a long LDIR does); the overrun is paid
// back from the next grants. A grant the host could not spend in time (it
// was slow, or stopped) carries over, but only up to a few ticks' worth, so
// a stall is followed by a short burst, never by minutes of catching up.
//
// The pacer only counts: it reads no clock. The caller hands it the tick
// count, so tests drive it with ticks of their own.
#pragma once

#include <cstdint>

#include "machine/ti86.h"  // TI86_TSTATES_PER_TICK

// What one pass of a halted processor costs: the NOP it executes.
constexpr uint32_t TI86_HALTED_PASS_TSTATES = 4;
constexpr int TI86_SPEED_MIN = 1, TI86_SPEED_MAX = 10000;  // percent
// The most ticks' worth of grant the pacer holds at once.
constexpr int64_t TI86_CATCH_UP_TICKS = 10;

struct TI86_pacer {
    uint32_t percent = 100;
    long last_tick = 0;  // the tick count of the last grant
    int64_t budget = 0;  // T-states still to run; below 0 after an overrun
};

// What one tick grants at percent.
constexpr int64_t TI86_tick_grant(uint32_t percent) { return int64_t(TI86_TSTATES_PER_TICK) * percent / 100; }

// Starts pacing at percent from tick `now`, with nothing granted yet.
void TI86_pacer_start(TI86_pacer& p, uint32_t percent, long now);
// Grants every tick from the last grant up to `now`, within the catch-up
// bound, and returns the budget.
int64_t TI86_pacer_grant(TI86_pacer& p, long now);
// A halted processor passes the rest of its grant doing nothing, one
// TI86_HALTED_PASS_TSTATES a pass: takes that time out of the budget and
// returns the number of passes.
uint32_t TI86_pacer_idle(TI86_pacer& p);

// Spends the grant in p (the plain run's loop, runloop.cpp): instructions
// until it is spent, a tick has been serviced at the end of one, or the
// processor halts; a halted processor then passes the rest at once,
// counting R as its halted passes would. Returns the instructions run.
uint32_t TI86_pacer_run(TI86_pacer& p);

// The speed of the plain run: TI86_speed percent of a real TI-86 ("-speed
// N", 100 without it) while TI86_paced is set, else as fast as the host
// goes. F6 switches TI86_paced.
extern int TI86_speed;
extern bool TI86_paced;
// T-states the paced run has run since program start (for the benchmark).
extern uint64_t TI86_paced_tstates;
// Puts the three back as at program start (for tests).
void TI86_speed_reset();
// The speed as the status line shows it: "100%", or "max" unthrottled.
const char* TI86_speed_text();
