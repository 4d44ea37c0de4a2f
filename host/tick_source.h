// What raises the timer's ticks: the tick thread in the program
// (timer_thread.cpp); in a browser page, the page's frames. The timer
// module starts and stops it and tells it of a new divisor; the source only
// calls host_raise_ticks.
#pragma once

// 0 when the source runs (or needs nothing to run).
int tick_source_start();
void tick_source_stop();
// The divisor changed: the period begins afresh at the new rate.
void tick_source_retune();
