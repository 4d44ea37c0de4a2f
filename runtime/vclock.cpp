// The plain run under the emulated clock (TI86_clock::emulated of the one
// run loop). The tick counter follows the processor instead of the host:
// the calculator's interrupt, the scripted keys, the redraws and the
// instruction rate fall at the same instruction on every run, however fast
// or loaded the host is. There is no tick thread (start-up sets the timer
// to emulated time).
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
#include "host/graphics.h"
#include "machine/ti86.h"
#include "runtime/run.h"
#include "runtime/runloop.h"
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
    TI86_run run;
    run.clock = TI86_clock::emulated;
    run.show = show_when_due;
    TI86_run_start(run);
    // The tick count, the keys and so everything between two slices change
    // only when a tick is serviced: a slice ends there, as if it had ended
    // after every step. The first slice ends after one step, as in the
    // plain run.
    for (uint32_t limit = 1; !run.leave; limit = UINT32_MAX) TI86_run_slice(run, limit);
    // The last redraw is the picture the run ends on ("-shot").
    if (frame_not_presented) graphics_capture_presented();
    frame_not_presented = false;
    return 0;
}
