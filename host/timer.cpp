// The tick timer.
//
// The PC's interval timer divides a 1,193,182 Hz clock by a 16-bit divisor
// (0 meaning 65536) and interrupts once per period. Here a thread stands in
// for it: it sleeps to absolute deadlines one period apart (timer_schedule),
// so the rate does not drift with scheduling delays, and at each deadline it
// raises one pending tick. It touches nothing else; the main thread runs the
// tick handler at its next safe point (vectors.cpp).
//
// The tick handler sits on the timer vector in front of the handler it
// found there (the processor's, which start-up installs first) and passes
// every tick on to it after counting it.
#include "timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "vectors.h"

int32_t timer_value = 0;
void (*timer_proc)() = nullptr;

namespace {

constexpr uint64_t pit_clock_hz = 1193182;
constexpr uint32_t standard_divisor = 65536;

std::atomic<uint32_t> divisor{standard_divisor};
std::atomic<uint32_t> thread_divisor{0};  // what the running tick thread follows
std::atomic<uint32_t> coalescing{1};      // ticks raised at once

host_handler old_vector = nullptr;
bool installed = false;
bool emulated_time = false;

std::thread tick_thread;
std::mutex tick_mutex;
std::condition_variable tick_wake;
bool tick_stop = false;       // guarded by tick_mutex
bool divisor_changed = false; // guarded by tick_mutex
bool coalescing_changed = false;  // guarded by tick_mutex

void tick_handler() {
    // After 2^31 ticks (about 124 days at 200 a second) the count wraps
    // instead of overflowing.
    timer_value = int32_t(uint32_t(timer_value) + 1u);
    if (timer_proc) timer_proc();
    if (old_vector) old_vector();
}

void tick_loop() {
    std::unique_lock<std::mutex> lock(tick_mutex);
    for (;;) {
        const uint32_t d = divisor.load(std::memory_order_relaxed);
        divisor_changed = false;
        thread_divisor.store(d, std::memory_order_relaxed);
        timer_schedule schedule(timer_schedule::clock::now(), d);
        for (;;) {
            // The deadline of the n-th tick from here; the schedule moves on
            // only by the ticks raised.
            const uint32_t n = coalescing.load(std::memory_order_relaxed);
            timer_schedule ahead = schedule;
            timer_schedule::clock::time_point deadline;
            for (uint32_t i = 0; i < n; i++) deadline = ahead.next();
            coalescing_changed = false;
            tick_wake.wait_until(lock, deadline, [] { return tick_stop || divisor_changed || coalescing_changed; });
            if (tick_stop) return;
            if (divisor_changed) break;
            const auto now = timer_schedule::clock::now();
            uint32_t due = n;
            if (coalescing_changed) {
                due = 0;  // only the ticks whose deadlines have passed
                for (;;) {
                    timer_schedule probe = schedule;
                    if (probe.next() > now) break;
                    schedule = probe;
                    due++;
                }
            } else {
                schedule = ahead;
            }
            if (due == 0) continue;
            lock.unlock();
            host_raise_ticks(due);
            lock.lock();
            schedule.caught_up(now);
        }
    }
}

void stop_tick_thread() {
    if (!tick_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(tick_mutex);
        tick_stop = true;
    }
    tick_wake.notify_all();
    tick_thread.join();
    tick_stop = false;
    thread_divisor.store(0, std::memory_order_relaxed);
}

}  // namespace

timer_schedule::timer_schedule(clock::time_point start, uint32_t divisor)
    : step_ns_(uint64_t(divisor) * 1000000000ull), deadline_(start) {}

timer_schedule::clock::time_point timer_schedule::next() {
    remainder_ += step_ns_;
    deadline_ += std::chrono::nanoseconds(remainder_ / pit_clock_hz);
    remainder_ %= pit_clock_hz;
    return deadline_;
}

void timer_schedule::caught_up(clock::time_point now) {
    if (now - deadline_ > std::chrono::nanoseconds(step_ns_ / pit_clock_hz) * max_backlog) {
        deadline_ = now;
        remainder_ = 0;
    }
}

uint32_t timer_thread_divisor() { return thread_divisor.load(std::memory_order_relaxed); }

void timer_program(int rate) {
    uint32_t d = uint32_t(rate) & 0xFFFF;
    if (d == 0) d = 65536;
    divisor.store(d, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(tick_mutex);
        divisor_changed = true;
    }
    tick_wake.notify_all();
}

uint32_t timer_divisor() { return divisor.load(std::memory_order_relaxed); }

void timer_coalesce(uint32_t n) {
    if (n == 0) n = 1;
    if (coalescing.exchange(n, std::memory_order_relaxed) == n) return;
    {
        std::lock_guard<std::mutex> lock(tick_mutex);
        coalescing_changed = true;
    }
    tick_wake.notify_all();
}

uint32_t timer_coalescing() { return coalescing.load(std::memory_order_relaxed); }

int inittimer() {
    // Installing twice would chain the handler to itself.
    if (installed) return -1;
    old_vector = host_get_vector(HOST_TIMER_VECTOR);
    host_set_vector(HOST_TIMER_VECTOR, &tick_handler);
    installed = true;
    if (emulated_time) return 0;
    try {
        tick_thread = std::thread(tick_loop);
    } catch (const std::system_error&) {
        host_set_vector(HOST_TIMER_VECTOR, old_vector);
        installed = false;
        return -1;
    }
    return 0;
}

void timer_follow_emulated_time(bool on) { emulated_time = on; }

bool timer_emulated_time() { return emulated_time; }

void closetimer() {
    stop_tick_thread();
    if (!installed) return;
    host_set_vector(HOST_TIMER_VECTOR, old_vector);
    installed = false;
}

void timer_reset() {
    // The handler found is put back only while the tick handler is still on
    // the vector, so that resetting the vector table first or last makes no
    // difference.
    stop_tick_thread();
    if (installed && host_get_vector(HOST_TIMER_VECTOR) == &tick_handler)
        host_set_vector(HOST_TIMER_VECTOR, old_vector);
    installed = false;
    timer_value = 0;
    timer_proc = nullptr;
    old_vector = nullptr;
    emulated_time = false;
    divisor.store(standard_divisor, std::memory_order_relaxed);
    coalescing.store(1, std::memory_order_relaxed);
}
