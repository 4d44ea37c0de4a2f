// The host's stand-in for the PC's interrupt vectors and for "host
// interrupts disabled during a step".
//
// A tiny vector table holds one handler per vector (the timer and the
// keyboard). Installers read the handler they find, keep it to chain to,
// and put it back when they are removed. Nothing runs asynchronously: a
// tick thread only raises a count of pending ticks, and the main thread
// services them at safe points (the end of every instruction step and every
// wait), running the timer chain once per pending tick and then pumping the
// window's key events through the keyboard vector.
#pragma once

#include <atomic>
#include <cstdint>

using host_handler = void (*)();

enum { HOST_TIMER_VECTOR = 8, HOST_KEYBOARD_VECTOR = 9 };

// The handler at the end of every chain (the system's own, which does
// nothing here). Both vectors hold it at program start.
void host_end_of_chain();

host_handler host_get_vector(int vector);
void host_set_vector(int vector, host_handler handler);

// The byte that the keyboard handler reads, as it would read port 0x60.
extern uint8_t host_port60;
// Hands one scan-code set 1 byte to the keyboard vector.
void host_keyboard_byte(uint8_t byte);

// Ticks raised by the tick source and not yet serviced.
extern std::atomic<uint32_t> host_ticks_pending;
// Adds n pending ticks and wakes a waiter (the tick thread, or a test).
void host_raise_ticks(uint32_t n);

// Runs the timer chain once per pending tick, then pumps key events.
void host_service_pending();

// The safe point: one relaxed load when nothing is pending.
inline void host_safe_point() {
    if (host_ticks_pending.load(std::memory_order_relaxed)) host_service_pending();
}

// Blocks the main thread until a tick is pending or a few milliseconds have
// passed, then services what is pending and pumps key events. Every loop
// that waits for something calls this instead of spinning.
//
// Under the emulated clock no thread raises ticks, and a wait is where
// emulated time passes while nothing runs: a wait that finds no tick pending
// raises one. It blocks only while no scripted key or call is still to come,
// so a scripted run goes as fast as the host allows and an idle one does not
// spin; either way each such wait is one tick, whatever the host's pace.
void host_wait();

// Set by the window backend: turns the window's key events into
// host_keyboard_byte calls. Null when there is no window.
extern void (*host_event_pump)();

// A key script for headless runs and tests: the byte is handed to the
// keyboard vector at the first safe point at which timer_value >= tick.
void host_script_key(long tick, uint8_t byte);
// A call in the same script: fn(arg) runs at the first safe point at which
// timer_value >= tick, in order with the keys of that tick (a screenshot
// taken between two keys, for instance).
void host_script_call(long tick, void (*fn)(int), int arg);
void host_script_clear();
// Entries not yet delivered.
int host_script_pending();
// The tick of the next entry, or -1 when none is left.
long host_script_next_tick();

// Puts the table, the pending count and the script back as at program start
// (for tests). host_event_pump belongs to the window and is left alone.
void host_vectors_reset();
