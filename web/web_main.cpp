// The browser front end: the calculator on a web page.
//
// A page has no threads and must never block, so nothing here waits: the
// browser calls run_frame once per animation frame, and each frame runs the
// calculator for the time that passed since the one before. At real speed
// that time becomes T-states of a 6 MHz Z80, and one 200 Hz tick is raised
// after every 30,000 of them, so the calculator's clock and its instructions
// keep the same pace as a real TI-86. At full speed the ticks follow the
// page's clock, as they follow the host clock in the window, and the
// calculator runs for most of each frame. A hidden tab gets no animation
// frames and so stops where it is; the first frame after it runs no more
// than a tenth of a second, never the minutes it was away.
//
// Files live in the page's in-memory file system: the built-in ROM and
// picture are placed there by the build, and the page writes "ti86.sta" or
// a ROM of the user's there before it (re)starts the calculator, so the
// machine reads and writes them as the program does in its folder.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/sequence.h"
#include "cpu/z80.h"
#include "host/compose.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/set1_keys.h"
#include "host/timer.h"
#include "host/typed_keys.h"
#include "host/vectors.h"
#include "machine/keypad_table.h"
#include "machine/ti86.h"
#include "runtime/keyscript.h"
#include "runtime/link_files.h"
#include "runtime/pacer.h"
#include "runtime/run.h"
#include "runtime/runloop.h"
#include "web/canvas.h"

namespace {

constexpr double longest_frame_ms = 100;   // the most one frame catches up
constexpr double full_speed_share = 0.9;   // of a frame's time spent running at full speed
// Instructions between looks at the clock: a look costs about as much as
// fifty instructions, and this many take a few tenths of a millisecond.
constexpr uint32_t full_speed_batch = 32768;
// A key lets go no sooner than this many ticks after it went down, so the
// calculator's keypad scan sees a click, a tap or a typed key that the
// browser reports as down and up at once.
constexpr long shortest_press_ticks = 5;

bool running = false;
std::string start_warnings;  // what the last start had to say, one line each
bool paced = true;  // the page's choice, kept across restarts
bool big_lcd = false;  // the page's "Big LCD": the LCD view, kept across restarts
bool exact = false;    // the page's "Exact": -exact, kept across restarts
double last_frame_ms = 0;
double tick_carry = 0;  // ticks due but not yet whole
TI86_run loop;          // the page's run on the one run loop; it never waits
long pressed_at[128];   // tick at which each key last went down
long release_due[128];  // tick at which a held-back release goes out, 0 for none
bool release_extended[128];  // that release comes with 0xE0 in front

// Tells the page whether the calculator runs at its real pace.
EM_JS(void, show_speed, (int on), {
    if (Module.speedChanged) Module.speedChanged(on !== 0);
});

// A variable the calculator sent, written to the in-memory folder: the page
// offers it as a download.
EM_JS(void, offer_received, (const char* name), {
    if (Module.received) Module.received(UTF8ToString(name));
});
void received(const std::string& name) { offer_received(name.c_str()); }

// After a switch of the speed, by F6 or by the page.
void speed_changed() {
    paced = TI86_paced;
    tick_carry = 0;
    show_speed(paced);
}

void set_paced(bool on) {
    TI86_run_set_paced(loop, on);
    speed_changed();
}

// Presses and releases of one key, by its make code, keeping each press
// down for the shortest press.
void press(const set1_key& k) {
    // A press that comes while the one before is still held back lets that
    // one go first, so that it counts as a press of its own.
    if (release_due[k.make]) {
        release_due[k.make] = 0;
        set1_send(set1_key{0, "", k.make, release_extended[k.make]}, false);
    }
    pressed_at[k.make] = timer_value;
    set1_send(k, true);
}

void release(const set1_key& k) {
    const long due = pressed_at[k.make] + shortest_press_ticks;
    if (timer_value >= due) {
        release_due[k.make] = 0;
        set1_send(k, false);
    } else {
        release_due[k.make] = due;
        release_extended[k.make] = k.extended;
    }
}

void send_due_releases() {
    for (int code = 1; code < 128; code++)
        if (release_due[code] && timer_value >= release_due[code]) {
            release_due[code] = 0;
            set1_send(set1_key{0, "", uint8_t(code), release_extended[code]}, false);
        }
}

// One tick of the page's clock, between two instructions, as the program
// services a tick after its wait.
void tick() {
    send_due_releases();
    host_raise_ticks(1);
    host_service_pending();
}

// Real speed: each tick that fell due, then a slice of the T-states it
// grants. A halted processor passes the rest of its grant at once, counting
// R as its halted passes would. Every slice is followed, as in the window,
// by the redraw, the rate and the emulator's keys, and F6, which switches
// between real and full speed.
void run_paced(int ticks) {
    for (int i = 0; i < ticks && TI86_paced; i++) {
        tick();
        TI86_run_slice(loop, 0);  // the paced clock runs the tick's grant
    }
}

// Full speed: batches of instructions until the share of the frame is
// used, with the ticks that fell due spread evenly over it, as the host
// clock would raise them. A halted processor can do nothing before the
// next tick, so its slice ends there.
void run_unpaced(int ticks, double budget_ms) {
    const double start = emscripten_get_now();
    const int slices = ticks > 0 ? ticks : 1;
    for (int i = 0; i < slices && !TI86_paced; i++) {
        const double slice_end = start + budget_ms * (i + 1) / slices;
        while (!TI86_sleeping() && !TI86_paced && emscripten_get_now() < slice_end)
            TI86_run_slice(loop, full_speed_batch);
        if (i < ticks) {
            tick();
            TI86_run_slice(loop, 0);  // what follows the tick, without instructions
        }
    }
}

void run_frame() {
    const double now = emscripten_get_now();
    double elapsed = now - last_frame_ms;
    last_frame_ms = now;
    if (elapsed < 0) elapsed = 0;
    if (elapsed > longest_frame_ms) elapsed = longest_frame_ms;
    tick_carry += elapsed * refresh_rate / 1000.0;
    const int ticks = int(tick_carry);
    tick_carry -= ticks;
    if (TI86_paced)
        run_paced(ticks);
    else
        run_unpaced(ticks, elapsed * full_speed_share);
}

void redraw() {
    TI86_draw_frame();
    putscreen();
}

// ---- Keys ------------------------------------------------------------------

// A key by its position, and the character it types (KeyboardEvent.key)
// for the calculator key that the character names (host/typed_keys.h).
EM_BOOL key_event(int type, const EmscriptenKeyboardEvent* e, void*) {
    const set1_key* k = set1_find_code(e->code);
    if (!k || !running) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        typed_keys_down(*k, k->usage, e->repeat != 0);
        typed_keys_text(e->key);
    } else {
        typed_keys_up(*k, k->usage);
    }
    // The browser keeps its own shortcuts (with Ctrl or the command key,
    // and F12 for its tools); every other key that comes here is the
    // calculator's (page.js keeps the page's own keys before they do).
    return !(e->ctrlKey || e->metaKey || k->make == KEY_F12);
}

// A key let go while the page had no focus sends no release: let go of
// every held key when the focus leaves.
EM_BOOL focus_lost(int, const EmscriptenFocusEvent*, void*) {
    typed_keys_reset();
    for (int code = 1; code < 128; code++) {
        release_due[code] = 0;
        if (keyboard_state[code]) host_keyboard_byte(uint8_t(code | 0x80));
    }
    return EM_FALSE;
}

// ---- Start and stop ----------------------------------------------------------

constexpr TI86_window_backend canvas_window = {open_canvas, close_canvas, nullptr};

void shut_down() {
    running = false;
    TI86_take_down();
}

// Every module as at program start, so a restart begins afresh.
void reset_modules() {
    TI86_program_reset();  // the speed and the status line's counters too
    // The page shows the panel's greyscale, redrawn 60 times a second, and
    // keeps its choice of view.
    TI86_gray = true;
    graphics_view = big_lcd ? GRAPHICS_VIEW_LCD : GRAPHICS_VIEW_PICTURE;
    for (int code = 0; code < 128; code++) pressed_at[code] = release_due[code] = 0;
}

// Why a start failed, in the page's words: the step that failed and what
// it returned (0: whatever it returned). The last entry stands for every
// other step (the keyboard, the timer, the canvas). web_start returns the
// entry's position from 1, and the page asks for its text.
struct start_failure {
    int (*set_up)();
    int result;
    const char* text;
};
const start_failure start_failures[] = {
    {initZ80, 0, "the processor could not be set up"},
    {TI86_init_memory, 0, "out of memory, or the calculator picture is missing"},
    {LoadCalc, 1, "the ROM image is missing"},
    {LoadCalc, 2, "not a ROM image or saved state"},
    {nullptr, 0, "the keyboard, timer or screen could not be set up"},
};
constexpr int start_failure_count = int(sizeof start_failures / sizeof start_failures[0]);

int failure_code(const TI86_start_failure& failure) {
    for (int i = 0; i + 1 < start_failure_count; i++) {
        const start_failure& f = start_failures[i];
        if (f.set_up == failure.set_up && (f.result == 0 || f.result == failure.result)) return i + 1;
    }
    return start_failure_count;
}

// The program's start-up (the sequence of app/sequence.h with the
// canvas for the window), with the page's in-memory folder for the files:
// 0 started, otherwise the failure's code (start_failures).
int start(const char* rom) {
    shut_down();
    reset_modules();
    Z80_set_exact(exact);  // as -exact before the state loads, which may turn it on
    snprintf(romname, sizeof romname, "%s", rom);
    TI86_window = &canvas_window;
    // No tick thread: the frames raise the ticks.
    timer_follow_emulated_time(true);
    TI86_start_failure failure;
    start_warnings.clear();
    const auto warn = [](const std::string& text) { start_warnings += (start_warnings.empty() ? "" : "\n") + text; };
    if (!TI86_start_up(false, warn, &failure)) return failure_code(failure);
    TI86_received_hook = received;
    nt = lt = t1 = t2 = timer_value;
    loop = TI86_run{};
    loop.waits = false;
    loop.speed_key = true;
    loop.speed_changed = speed_changed;
    loop.show = putscreen;
    TI86_run_start(loop);
    set_paced(paced);
    redraw();
    last_frame_ms = emscripten_get_now();
    // As the plain run does: the timer's interrupt reaches the processor.
    interrupts = 1;
    exact = Z80_is_exact();
    running = true;
    return 0;
}

}  // namespace

// ---- What the page calls -------------------------------------------------------

extern "C" {

// (Re)starts the calculator from "ti86.sta" when the page put one in the
// file system, otherwise from the ROM image of that name.
EMSCRIPTEN_KEEPALIVE int web_start(const char* rom) { return start(rom); }

// The words for a code that web_start returned, or "" for none.
EMSCRIPTEN_KEEPALIVE const char* web_start_failure(int code) {
    return code >= 1 && code <= start_failure_count ? start_failures[code - 1].text : "";
}

// A key of the picture, by its make code.
EMSCRIPTEN_KEEPALIVE void web_key(int make, int down) {
    if (!running || make <= 0 || make >= 128) return;
    const set1_key k = {0, "", uint8_t(make), false};
    if (down)
        press(k);
    else
        release(k);
}

// The page's paste: the text typed as keys; the status line says what came
// of it.
EMSCRIPTEN_KEEPALIVE void web_paste(const char* text) {
    if (running) TI86_paste(text);
}

EMSCRIPTEN_KEEPALIVE void web_set_full_speed(int on) {
    paced = on == 0;
    if (running) {
        set_paced(paced);
        redraw();
    }
}

// The LCD alone (lcd 1) in a room of width x height canvas pixels, or the
// picture (lcd 0).
EMSCRIPTEN_KEEPALIVE void web_set_view(int lcd, int width, int height) {
    big_lcd = lcd != 0;
    canvas_room(width, height);
    graphics_view = big_lcd ? GRAPHICS_VIEW_LCD : GRAPHICS_VIEW_PICTURE;
    if (running) redraw();
}

// The processor's mode (the page's checkbox), at once and for the starts
// that follow.
EMSCRIPTEN_KEEPALIVE void web_set_exact(int on) {
    exact = on != 0;
    if (running) Z80_set_exact(exact);
}
EMSCRIPTEN_KEEPALIVE int web_exact() { return Z80_is_exact(); }

// Writes "ti86.sta" into the file system: 0 written, as SaveCalc says.
// The old file goes first: this emscripten's in-memory file system, when
// a rename replaces a file, keeps the replaced one under the same name in
// its table of names, and a later open of "ti86.sta" after the page has
// removed the new one would find the old one again. In memory nothing is
// at risk meanwhile: the page keeps the state in the browser's storage.
EMSCRIPTEN_KEEPALIVE int web_save_state() {
    if (!running) return 2;
    unlink(TI86_state_file().c_str());
    return SaveCalc();
}

// What the last failed start or save found wrong, one line per problem, or "".
EMSCRIPTEN_KEEPALIVE const char* web_problem() { return TI86_file_problem(); }

// The warnings of the last start that succeeded (a ROM image of another
// size, a damaged resume record), as the program prints them, or "".
EMSCRIPTEN_KEEPALIVE const char* web_start_warnings() { return start_warnings.c_str(); }

// Sends the variable file the page put at `path`: "" when it waits for its
// turn, otherwise the refusal ("A.86n: wrong checksum"), which the status
// line shows too.
EMSCRIPTEN_KEEPALIVE const char* web_send(const char* path) {
    static std::string refusal;
    refusal.clear();
    if (running) TI86_send_file(path, &refusal);
    return refusal.c_str();
}

EMSCRIPTEN_KEEPALIVE void web_note(const char* text) {
    if (running) TI86_status_note(text);
}

// For the page's tests and figures: ticks so far, and the instruction rate
// of the status line.
EMSCRIPTEN_KEEPALIVE int web_ticks() { return timer_value; }
EMSCRIPTEN_KEEPALIVE int web_cps() { return frame_rate; }

}  // extern "C"

int main() {
    // This C library starts with every permission bit masked, so the
    // first ti86.sta written would be one that no one may read back; the
    // mask a shell gives instead.
    umask(022);
    typed_keys_character = TI86_character_key;
    typed_keys_send = [](const set1_key& k, bool down) { down ? press(k) : release(k); };
    // A state that cannot be used points to the page's button.
    TI86_fresh_hint = "press \"Start afresh\" to use the built-in ROM";
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, key_event);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, key_event);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, focus_lost);
    // The page starts the calculator once its files are in place; the
    // frames run from now on and do nothing until then.
    emscripten_set_main_loop([] {
        if (running) run_frame();
    }, 0, 0);
    return 0;
}
