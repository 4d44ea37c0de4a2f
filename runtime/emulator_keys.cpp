// The emulator's own keys in the plain run, beside F12 (leave): F10 writes
// what the window shows to lorvane-NNNN.png, Scroll Lock starts and stops a
// recording to lorvane-NNNN.gif. NNNN is the lowest number from 0001 whose
// file does not exist yet in the current folder. F11 saves the state
// (TI86_save_key). None of these keys is part of
// the keypad matrix, so the calculator never sees them. They are looked at
// once per redraw, and each press counts, however short, and however many
// came since the last look: the keyboard counts them.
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
    while (keyboard_take_press(KEY_F10)) screenshot();
    while (keyboard_take_press(KEY_SCROLL)) toggle_recording();
    TI86_save_key();
}

void TI86_scripted_reset() {
    run_vclock = false;
    TI86_recorder_reset();
    TI86_key_script_reset();
}
