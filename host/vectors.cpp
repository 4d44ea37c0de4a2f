// The vector table and the safe points.
//
// On a PC the timer and the keyboard interrupt the program at any moment.
// Here nothing interrupts the main thread: the tick thread (timer.cpp) only
// adds to host_ticks_pending and wakes a waiter, and the main thread runs
// the handlers itself, at the end of an instruction step or while it waits.
// That keeps every handler on the thread that owns the emulator state, and
// keeps the order of a real interrupt chain: the handler on the vector runs
// first and passes the tick on to the handler it found.
#include "vectors.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "timer.h"

std::atomic<uint32_t> host_ticks_pending{0};
uint8_t host_port60 = 0;
void (*host_event_pump)() = nullptr;

namespace {

constexpr int vector_count = 256;
// How long host_wait sleeps at most when nothing wakes it. While the 200 Hz
// tick runs, a tick wakes the waiter every 5 ms and window events are
// pumped with it; a slice longer than that never ends first, so an idle
// run wakes once a tick and not twice. Without ticks it bounds how late a
// window event is seen.
constexpr auto wait_slice = std::chrono::milliseconds(8);

struct vector_table {
    host_handler entry[vector_count];
    vector_table() { clear(); }
    void clear() { std::fill(entry, entry + vector_count, &host_end_of_chain); }
};

vector_table& table() {
    static vector_table t;
    return t;
}

std::mutex wake_mutex;
std::condition_variable wake;

struct script_entry {
    long tick;
    uint8_t byte;
    void (*call)(int);  // when set, called with arg in place of the byte
    int arg;
};
std::deque<script_entry> key_script;  // ordered by tick, then by arrival

// A handler that waits (and so services) must not start a second round of
// servicing inside the first one.
bool servicing = false;

void deliver_due_script_keys() {
    while (!key_script.empty() && timer_value >= key_script.front().tick) {
        const script_entry e = key_script.front();
        key_script.pop_front();
        if (e.call)
            e.call(e.arg);
        else
            host_keyboard_byte(e.byte);
    }
}

}  // namespace

void host_end_of_chain() {}

host_handler host_get_vector(int vector) {
    if (vector < 0 || vector >= vector_count) return nullptr;
    return table().entry[vector];
}

void host_set_vector(int vector, host_handler handler) {
    if (vector < 0 || vector >= vector_count) return;
    table().entry[vector] = handler ? handler : &host_end_of_chain;
}

void host_keyboard_byte(uint8_t byte) {
    host_port60 = byte;
    host_handler h = table().entry[HOST_KEYBOARD_VECTOR];
    if (h) h();
}

void host_raise_ticks(uint32_t n) {
    if (n == 0) return;
    {
        std::lock_guard<std::mutex> lock(wake_mutex);
        host_ticks_pending.fetch_add(n, std::memory_order_relaxed);
    }
    wake.notify_all();
}

void host_service_pending() {
    if (servicing) return;
    servicing = true;
    // Take the ticks one at a time, so that ticks raised meanwhile are run
    // as well and none is merged with another.
    uint32_t pending = host_ticks_pending.load(std::memory_order_relaxed);
    while (pending != 0) {
        if (!host_ticks_pending.compare_exchange_weak(pending, pending - 1,
                                                      std::memory_order_relaxed))
            continue;
        host_handler h = table().entry[HOST_TIMER_VECTOR];
        if (h) h();
        deliver_due_script_keys();
        pending = host_ticks_pending.load(std::memory_order_relaxed);
    }
    deliver_due_script_keys();
    if (host_event_pump) host_event_pump();
    servicing = false;
}

void host_wait() {
    const bool emulated = timer_emulated_time();
    if (!emulated || key_script.empty()) {
        std::unique_lock<std::mutex> lock(wake_mutex);
        // Ticks raised several at a time come as many slices apart.
        wake.wait_for(lock, wait_slice * timer_coalescing(),
                      [] { return host_ticks_pending.load(std::memory_order_relaxed) != 0; });
    }
    if (emulated && host_ticks_pending.load(std::memory_order_relaxed) == 0) host_raise_ticks(1);
    host_service_pending();
}

namespace {

void add_to_script(const script_entry& entry) {
    auto at = std::upper_bound(key_script.begin(), key_script.end(), entry.tick,
                               [](long t, const script_entry& e) { return t < e.tick; });
    key_script.insert(at, entry);
}

}  // namespace

void host_script_key(long tick, uint8_t byte) { add_to_script({tick, byte, nullptr, 0}); }

void host_script_call(long tick, void (*fn)(int), int arg) {
    if (fn) add_to_script({tick, 0, fn, arg});
}

void host_script_clear() { key_script.clear(); }

int host_script_pending() { return int(key_script.size()); }

long host_script_next_tick() { return key_script.empty() ? -1 : key_script.front().tick; }

void host_vectors_reset() {
    table().clear();
    host_ticks_pending.store(0, std::memory_order_relaxed);
    host_port60 = 0;
    key_script.clear();
    servicing = false;
}
