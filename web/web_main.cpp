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

#include <cstdio>
#include <cstring>

#include "cpu/z80.h"
#include "cpu/z80_tstates.h"
#include "host/graphhl.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/pcx.h"
#include "host/set1_keys.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "machine/scripted.h"
#include "machine/ti86.h"
#include "web/canvas.h"

namespace {

constexpr double longest_frame_ms = 100;   // the most one frame catches up
constexpr double full_speed_share = 0.8;   // of a frame's time spent running at full speed
constexpr int steps_per_clock_check = 2048;
constexpr long halted_pass_tstates = 4;  // as Z80_tstep counts a halted pass
// A key lets go no sooner than this many ticks after it went down, so the
// calculator's keypad scan sees a click, a tap or a typed key that the
// browser reports as down and up at once.
constexpr long shortest_press_ticks = 5;

bool running = false;
bool full_speed = false;
double last_frame_ms = 0;
double tick_carry = 0;    // ticks due but not yet whole
long tstate_credit = 0;   // T-states left in the current tick (negative: overrun)
long redraw_due = 0;
long pressed_at[128];   // tick at which each key last went down
long release_due[128];  // tick at which a held-back release goes out, 0 for none
bool release_extended[128];  // that release comes with 0xE0 in front

// The status line as in the window: ON held, instructions in the last
// second, the speed, and a note.
void draw_status() {
    hline(0, 0, 9 * max_x);
    gprintf(0, 0, 1, "%c CPS:%i %s", TI86_on_held() ? '*' : ' ', frame_rate,
            full_speed ? "max" : "100%");
    if (const char* note = TI86_status_note_text(); *note) gprintf(8 * 24, 0, 1, "%s", note);
}

void redraw() {
    draw_TI86_screen(windowx, windowy);
    draw_status();
    putscreen();
}

// One step, counted for the status line's rate.
uint32_t step() {
    const uint32_t t = Z80_tstep();
    frm_rate++;
    return t;
}

// Presses and releases of one key, by its make code, keeping each press
// down for the shortest press.
void press(const set1_key& k) {
    pressed_at[k.make] = timer_value;
    release_due[k.make] = 0;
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

// One tick of the timer: the chain runs at the end of the next step, as a
// tick from the host clock would be taken.
void raise_tick() {
    send_due_releases();
    host_raise_ticks(1);
    const long v = timer_value;
    if (v >= nt) {
        frame_rate = frm_rate;
        frm_rate = 0;
        nt = v + refresh_rate;
    }
}

// Real speed: the T-states of the ticks that fell due. A halted processor
// changes nothing but R before the next tick, so the rest of its tick's
// halted passes are counted at once.
void run_paced(int ticks) {
    for (int i = 0; i < ticks; i++) {
        tstate_credit += vclock_tstates_per_tick;
        while (tstate_credit > 0) {
            if (halted && host_ticks_pending.load(std::memory_order_relaxed) == 0) {
                const long passes = (tstate_credit + halted_pass_tstates - 1) / halted_pass_tstates;
                _R = uint8_t(_R + passes);
                frm_rate += int(passes);
                tstate_credit -= halted_pass_tstates * passes;
                break;
            }
            tstate_credit -= long(step());
        }
        raise_tick();
    }
}

// Full speed: steps until the share of the frame is used, the due ticks
// spread evenly over it. A processor halted with interrupts on can do
// nothing before the next tick, so its slice ends there.
void run_unpaced(int ticks, double budget_ms) {
    const double start = emscripten_get_now();
    const int slices = ticks > 0 ? ticks : 1;
    for (int i = 0; i < slices; i++) {
        const double slice_end = start + budget_ms * (i + 1) / slices;
        while (!(halted && __IFF1)) {
            for (int n = 0; n < steps_per_clock_check; n++) step();
            if (emscripten_get_now() >= slice_end) break;
        }
        if (ticks > 0) raise_tick();
    }
    tstate_credit = 0;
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
    if (full_speed)
        run_unpaced(ticks, elapsed * full_speed_share);
    else
        run_paced(ticks);
    // The window's rhythm: the LCD and status line every 13 ticks.
    if (timer_value > redraw_due) {
        redraw();
        redraw_due = timer_value + 12;
    }
}

// ---- Keys ------------------------------------------------------------------

EM_BOOL key_event(int type, const EmscriptenKeyboardEvent* e, void*) {
    const set1_key* k = set1_find_code(e->code);
    if (!k || !running) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN)
        press(*k);
    else
        release(*k);
    // The browser keeps its own shortcuts (with Ctrl or the command key,
    // and F12 for its tools); every other key is the calculator's.
    return !(e->ctrlKey || e->metaKey || k->make == KEY_F12);
}

// A key let go while the page had no focus sends no release: let go of
// every held key when the focus leaves.
EM_BOOL focus_lost(int, const EmscriptenFocusEvent*, void*) {
    for (int code = 1; code < 128; code++) {
        release_due[code] = 0;
        if (keyboard_state[code]) host_keyboard_byte(uint8_t(code | 0x80));
    }
    return EM_FALSE;
}

// ---- Start and stop ----------------------------------------------------------

void stop() {
    if (!running) return;
    running = false;
    closetimer();
    closekeys();
    close_canvas();
    DelMem();
    closeZ80();
}

// Every module as at program start, so a restart begins afresh.
void reset_modules() {
    host_vectors_reset();
    timer_reset();
    keyboard_reset();
    graphics_reset();
    TI86_reset();
    Z80_regs = Z80_regfile{};
    for (int code = 0; code < 128; code++) pressed_at[code] = release_due[code] = 0;
}

// The program's start-up, with the page's in-memory folder for the files.
// 0 started; otherwise what failed, as the program's messages say.
int start(const char* rom) {
    stop();
    reset_modules();
    snprintf(romname, sizeof romname, "%s", rom);
    if (initZ80() != 0) return 1;
    Z80_outp = Voutp;
    Z80_inp = Vinp;
    if (InitMem() != 0) {
        DelMem();
        closeZ80();
        return 2;
    }
    if (const int r = LoadCalc()) {
        DelMem();
        closeZ80();
        return 2 + r;  // 3 ROM missing, 4 ROM or state invalid
    }
    // No tick thread: the frames raise the ticks.
    timer_follow_emulated_time(true);
    if (initkeys() != 0 || inittimer() != 0 || open_canvas() != 0) {
        closetimer();
        closekeys();
        DelMem();
        closeZ80();
        return 5;
    }
    TI86_default_colours();
    PCX_palette(&lcd_screen);
    setclr(1, &LCDBG);
    setclr(2, &LCDFG);
    timer_program(5965);
    clearscreen(0);
    PCX_put(&lcd_screen, lcdx, lcdy);
    nt = lt = t1 = t2 = timer_value;
    redraw();
    redraw_due = timer_value + 12;
    tick_carry = 0;
    tstate_credit = 0;
    last_frame_ms = emscripten_get_now();
    // As the plain run does: the timer's interrupt reaches the processor.
    interrupts = 1;
    running = true;
    return 0;
}

}  // namespace

// ---- What the page calls -------------------------------------------------------

extern "C" {

// (Re)starts the calculator from "ti86.sta" when the page put one in the
// file system, otherwise from the ROM image of that name.
EMSCRIPTEN_KEEPALIVE int web_start(const char* rom) { return start(rom); }

// A key of the picture, by its make code.
EMSCRIPTEN_KEEPALIVE void web_key(int make, int down) {
    if (!running || make <= 0 || make >= 128) return;
    const set1_key k = {0, "", uint8_t(make), false};
    if (down)
        press(k);
    else
        release(k);
}

EMSCRIPTEN_KEEPALIVE void web_set_full_speed(int on) {
    full_speed = on != 0;
    tick_carry = 0;
    tstate_credit = 0;
    if (running) redraw();
}

// Writes "ti86.sta" into the file system: 0 written, as SaveCalc says.
EMSCRIPTEN_KEEPALIVE int web_save_state() {
    if (!running) return 2;
    return SaveCalc();
}

// What the last start or save found wrong, one line per problem, or "".
EMSCRIPTEN_KEEPALIVE const char* web_problem() { return TI86_file_problem(); }

EMSCRIPTEN_KEEPALIVE void web_note(const char* text) {
    if (running) TI86_status_note(text);
}

// For the page's tests and figures: ticks so far, the last second's
// instruction count, and the number of redraws.
EMSCRIPTEN_KEEPALIVE int web_ticks() { return timer_value; }
EMSCRIPTEN_KEEPALIVE int web_cps() { return frame_rate; }

}  // extern "C"

int main() {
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
