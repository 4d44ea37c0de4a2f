// The emulator's own keys in the plain run, beside F12 (leave): F10 writes
// what the window shows to lorvane-NNNN.png, Scroll Lock starts and stops a
// recording to lorvane-NNNN.gif. NNNN is the lowest number from 0001 whose
// file does not exist yet in the current folder. F11 saves the state
// (TI86_save_key). None of these keys is part of
// the keypad matrix, so the calculator never sees them. A key counts when
// it is seen down after being seen up, once per redraw.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/keyboard.h"
#include "host/screenshot.h"
#include "machine/keyscript.h"
#include "machine/scripted.h"
#include "machine/ti86.h"

namespace {

bool f10_was_down = false;
bool scroll_was_down = false;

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

// True on the redraw at which the key goes down.
bool pressed(int key, bool& was_down) {
    const bool down = keyboard_state[key] != 0;
    const bool now = down && !was_down;
    was_down = down;
    return now;
}

void note(const std::string& text) { TI86_status_note(text.c_str()); }

void screenshot() {
    const std::string name = next_free("png");
    if (name.empty() || save_png(name.c_str()) != 0)
        note("cannot write " + (name.empty() ? std::string("lorvane-NNNN.png") : name));
    else
        note(name + " written");
}

void toggle_recording() {
    if (TI86_recording()) {
        const std::string name = TI86_record_name();
        note(TI86_record_stop() == 0 ? name + " written" : "cannot write " + name);
        return;
    }
    const std::string name = next_free("gif");
    if (name.empty() || TI86_record_start(name.c_str()) != 0)
        note("cannot write " + (name.empty() ? std::string("lorvane-NNNN.gif") : name));
    else
        note("recording " + name);
}

}  // namespace

void TI86_emulator_keys() {
    if (pressed(KEY_F10, f10_was_down)) screenshot();
    if (pressed(KEY_SCROLL, scroll_was_down)) toggle_recording();
    TI86_save_key();
    TI86_record_poll();
}

void TI86_scripted_reset() {
    f10_was_down = scroll_was_down = false;
    run_vclock = false;
    TI86_recorder_reset();
    TI86_key_script_reset();
}
