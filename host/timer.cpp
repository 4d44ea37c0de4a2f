// The tick timer.
//
// The PC's interval timer divides a 1,193,182 Hz clock by a 16-bit divisor
// (0 meaning 65536) and interrupts once per period. Here a tick source
// stands in for it (tick_source.h): it raises pending ticks and touches
// nothing else; the main thread runs the tick handler at its next safe point
// (vectors.cpp).
//
// The tick handler sits on the timer vector in front of the handler it
// found there (the processor's, which start-up installs first) and passes
// every tick on to it after counting it.
#include "timer.h"

#include <atomic>

#include "tick_source.h"
#include "vectors.h"

int32_t timer_value = 0;
void (*timer_proc)() = nullptr;

namespace {

constexpr uint32_t standard_divisor = 65536;

std::atomic<uint32_t> divisor{standard_divisor};

host_handler old_vector = nullptr;
bool installed = false;

void tick_handler() {
    // After 2^31 ticks (about 124 days at 200 a second) the count wraps
    // instead of overflowing.
    timer_value = int32_t(uint32_t(timer_value) + 1u);
    if (timer_proc) timer_proc();
    if (old_vector) old_vector();
}

}  // namespace

void timer_program(int rate) {
    uint32_t d = uint32_t(rate) & 0xFFFF;
    if (d == 0) d = 65536;
    divisor.store(d, std::memory_order_relaxed);
    tick_source_retune();
}

uint32_t timer_divisor() { return divisor.load(std::memory_order_relaxed); }

int inittimer() {
    // Installing twice would chain the handler to itself.
    if (installed) return -1;
    old_vector = host_get_vector(HOST_TIMER_VECTOR);
    host_set_vector(HOST_TIMER_VECTOR, &tick_handler);
    installed = true;
    if (tick_source_start() != 0) {
        host_set_vector(HOST_TIMER_VECTOR, old_vector);
        installed = false;
        return -1;
    }
    return 0;
}

void closetimer() {
    tick_source_stop();
    if (!installed) return;
    host_set_vector(HOST_TIMER_VECTOR, old_vector);
    installed = false;
}

void timer_reset() {
    // The handler found is put back only while the tick handler is still on
    // the vector, so that resetting the vector table first or last makes no
    // difference.
    tick_source_stop();
    if (installed && host_get_vector(HOST_TIMER_VECTOR) == &tick_handler)
        host_set_vector(HOST_TIMER_VECTOR, old_vector);
    installed = false;
    timer_value = 0;
    timer_proc = nullptr;
    old_vector = nullptr;
    divisor.store(standard_divisor, std::memory_order_relaxed);
}
