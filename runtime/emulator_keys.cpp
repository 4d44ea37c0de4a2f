// The emulator's own keys in the plain run, beside F12 (leave): F10 writes
// what the window shows to lorvane-NNNN.png, Scroll Lock starts and stops a
// recording to lorvane-NNNN.gif. NNNN is the lowest number from 0001 whose
// file does not exist yet in the current folder. F11 saves the state
// (TI86_save_key). None of these keys is part of
// the keypad matrix, so the calculator never sees them. They are looked at
// once per redraw, and a press shorter than the time between two redraws
// still counts: F10 by its entry in the key buffer, which the plain run
// leaves unread, and Scroll Lock by the lock bit that each press flips.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/screenshot.h"
#include "host/write_error.h"
#include "machine/ti86.h"
#include "runtime/keyscript.h"
#include "runtime/run.h"
#include "runtime/scripted.h"

namespace {

uint32_t buffer_seen = 0;  // key_buffer entries up to here were looked at
bool scroll_lock_seen = false;

constexpr uint16_t scroll_lock_bit = 0x10;  // of shift_status

// "lorvane-NNNN.ext" with the lowest free number, or "" when all are taken.
std::string next_free(const char* ext) {
    for (int n = 1; n <= 9999; n++) {
        char name[32];
        snprintf(name, sizeof name, "lorvane-%04d.%s", n, ext);
        std::error_code ec;
        if (!std::filesystem::exists(name, ec) && !ec) return name;
    }
    return "";
}

// True when `key` was pressed since the last look. The buffer holds the
// last 16 presses; more between two redraws would lose the oldest.
bool pressed_since(uint8_t key) {
    bool found = false;
    for (; buffer_seen != key_buf_wr; buffer_seen = (buffer_seen + 1) & 15)
        found |= key_buffer[buffer_seen] == key;
    return found;
}

// True when Scroll Lock was pressed (an odd number of times) since the last
// look.
bool scroll_lock_pressed() {
    const bool lock = (shift_status & scroll_lock_bit) != 0;
    const bool changed = lock != scroll_lock_seen;
    scroll_lock_seen = lock;
    return changed;
}

void note(const std::string& text) { TI86_status_note(text.c_str()); }

// The frame just drawn, which the emulated clock's run may not have
// presented yet.
void screenshot() {
    graphics_capture_presented();
    const std::string name = next_free("png");
    errno = 0;
    if (name.empty() || save_png(name.c_str()) != 0)
        note("cannot write " + host_write_failure(name.empty() ? std::string("lorvane-NNNN.png") : name));
    else
        note(name + " written");
}

void toggle_recording() {
    if (TI86_recording()) {
        const std::string name = TI86_record_name();
        errno = 0;
        note(TI86_record_stop() == 0 ? name + " written" : "cannot write " + host_write_failure(name));
        return;
    }
    const std::string name = next_free("gif");
    errno = 0;
    if (name.empty() || TI86_record_start(name.c_str()) != 0)
        note("cannot write " + host_write_failure(name.empty() ? std::string("lorvane-NNNN.gif") : name));
    else
        note("recording " + name);
}

}  // namespace

void TI86_emulator_keys() {
    if (pressed_since(KEY_F10)) screenshot();
    if (scroll_lock_pressed()) toggle_recording();
    TI86_save_key();
}

void TI86_scripted_reset() {
    buffer_seen = 0;
    scroll_lock_seen = false;
    run_vclock = false;
    TI86_recorder_reset();
    TI86_key_script_reset();
}
