// The program's tick source: a thread that sleeps to absolute deadlines one
// period apart, so the rate does not drift with scheduling delays, and at
// each deadline raises one pending tick.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "tick_source.h"
#include "timer.h"
#include "vectors.h"

namespace {

constexpr uint64_t pit_clock_hz = 1193182;
// A tick thread that falls this many periods behind (the machine slept, or
// the process was stopped) starts counting afresh from now instead of
// raising the whole backlog at once.
constexpr int max_backlog = 200;

std::thread tick_thread;
std::mutex tick_mutex;
std::condition_variable tick_wake;
bool tick_stop = false;       // guarded by tick_mutex
bool divisor_changed = false; // guarded by tick_mutex

void tick_loop() {
    using clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(tick_mutex);
    for (;;) {
        const uint64_t d = timer_divisor();
        divisor_changed = false;
        // Deadlines are kept exactly: whole nanoseconds are added and the
        // remainder of d * 1e9 / clock carried to the next period.
        const uint64_t step_ns = d * 1000000000ull;
        uint64_t remainder = 0;
        auto deadline = clock::now();
        for (;;) {
            remainder += step_ns;
            deadline += std::chrono::nanoseconds(remainder / pit_clock_hz);
            remainder %= pit_clock_hz;
            tick_wake.wait_until(lock, deadline, [] { return tick_stop || divisor_changed; });
            if (tick_stop) return;
            if (divisor_changed) break;
            lock.unlock();
            host_raise_ticks(1);
            lock.lock();
            const auto now = clock::now();
            if (now - deadline > std::chrono::nanoseconds(step_ns / pit_clock_hz) * max_backlog) {
                deadline = now;
                remainder = 0;
            }
        }
    }
}

}  // namespace

int tick_source_start() {
    if (tick_thread.joinable()) return 0;
    try {
        tick_thread = std::thread(tick_loop);
    } catch (const std::system_error&) {
        return -1;
    }
    return 0;
}

void tick_source_stop() {
    if (!tick_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(tick_mutex);
        tick_stop = true;
    }
    tick_wake.notify_all();
    tick_thread.join();
    tick_stop = false;
}

void tick_source_retune() {
    {
        std::lock_guard<std::mutex> lock(tick_mutex);
        divisor_changed = true;
    }
    tick_wake.notify_all();
}
