// The tick timer: timer_value counts the ticks of the PC timer, about 200 a
// second once timer_program(5965) has run.
#pragma once

#include <cstdint>

extern int32_t timer_value;
extern void (*timer_proc)();
constexpr int refresh_rate = 200;

// Sets the tick source's divisor (input clock 1,193,182 Hz); only the low
// 16 bits count, 0 meaning 65536.
void timer_program(int rate);
// The divisor last programmed (for tests).
uint32_t timer_divisor();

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
