// The tick timer: timer_value counts the ticks of the PC timer, about 200 a
// second once timer_program(5965) has run.
#pragma once

#include <chrono>
#include <cstdint>

extern int32_t timer_value;
extern void (*timer_proc)();
constexpr int refresh_rate = 200;

// Sets the tick source's divisor (input clock 1,193,182 Hz); only the low
// 16 bits count, 0 meaning 65536.
void timer_program(int rate);
// The divisor last programmed (for tests).
uint32_t timer_divisor();

// While nothing needs the ticks one at a time (the calculator switched off)
// the tick thread may raise them n at a time: it and the main thread then
// wake once every n periods instead of every period. The count stays right;
// only when the ticks arrive changes. 1, the default, raises each tick at
// its deadline; going back to 1 raises at once the ticks already due.
void timer_coalesce(uint32_t n);
uint32_t timer_coalescing();

// Install the tick handler in front of the timer vector's handler, and
// remove it again. inittimer also starts the tick thread; closetimer stops it.
int inittimer();
void closetimer();

// Under the emulated clock the run loop raises the ticks itself, at
// boundaries of emulated time: inittimer then starts no tick thread, and
// nothing follows the host's clock. Set before inittimer.
void timer_follow_emulated_time(bool on);
bool timer_emulated_time();

// Puts timer_value, timer_proc, the divisor and the host clock back as at program start and
// stops the tick thread (for tests); in either order with host_vectors_reset.
void timer_reset();

// The tick thread's deadlines: one period of `divisor` input-clock cycles
// apart from `start`, kept exact (whole nanoseconds are added and the
// remainder carried), so the rate does not drift with rounding or with
// scheduling delays.
class timer_schedule {
public:
    using clock = std::chrono::steady_clock;
    // A schedule that falls this many periods behind (the machine slept, or
    // the process was stopped) starts afresh instead of raising the whole
    // backlog at once.
    static constexpr int max_backlog = 200;

    timer_schedule(clock::time_point start, uint32_t divisor);
    // The next deadline, one period after the one before.
    clock::time_point next();
    // Called after the tick of the last deadline was raised at `now`: a
    // schedule more than max_backlog periods behind goes on from now.
    void caught_up(clock::time_point now);

private:
    uint64_t step_ns_;        // divisor * 1e9: one period, in nanoseconds times the clock
    uint64_t remainder_ = 0;  // of the nanoseconds not yet added, times the clock
    clock::time_point deadline_;
};

// The divisor the tick thread's deadlines follow; 0 while no tick thread
// runs (for tests).
uint32_t timer_thread_divisor();
