// The graphic-mode monitor: the calculator on the graphics screen with a
// register panel above the LCD. In step mode each key press is a command
// (Space steps, R runs, F12 leaves, D and O turn the panel on and off, I
// delivers an interrupt, A opens the "ALT:" prompt); in run mode the held
// keys are watched between instructions (Esc leaves, S stops, D and O as in
// step mode, I switches the periodic interrupt). Under the panel a row
// shows the instruction at PC; in run mode it and the PC row follow the
// run, redrawn with the LCD.
#include <cstdio>
#include <cstring>

#include "cpu/z80.h"
#include "debugger/debug.h"
#include "host/graphhl.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "machine/ti86.h"
#include "runtime/run.h"
#include "runtime/runloop.h"
#include "text/danx.h"

namespace {

constexpr int kPanelRows = 104;
constexpr int kLineHeight = 8;
constexpr int kPcLine = 3;           // "PC:$%04X SP:$%04X R:%02X I:%02X"
constexpr int kAsmRowY = kPanelRows;      // the instruction at PC, under the panel
constexpr long kPromptChars = 76;         // x = 32 to the right edge of the screen

const char* text(const str& s) { return reinterpret_cast<const char*>(s.value); }

// "(sp)", "(pc)" or "(hl)": the register whose value is the address.
const DebugRegister* memory_base(const str& name) {
    if (name.length < 3 || name.value[0] != '(' || name.value[name.length - 1] != ')') return nullptr;
    char inner[4] = {};
    if (size_t(name.length - 2) >= sizeof inner) return nullptr;
    std::memcpy(inner, name.value + 1, name.length - 2);
    return debug_register(inner, DEBUG_REG_MONITOR_BASE);
}

// The two-word form: name and value.
void alter_two(const str& name, uint16_t v) {
    if (const DebugRegister* r = memory_base(name)) {
        debug_poke(*r->wide, uint8_t(v));
    } else if (name.value[0] == '+' || name.value[0] == '-') {
        if (const DebugRegister* s = debug_register(text(name) + 1, DEBUG_REG_MONITOR_STEP))
            *s->wide = uint16_t(name.value[0] == '+' ? *s->wide + v : *s->wide - v);
    } else if (const DebugRegister* t = debug_register(text(name), DEBUG_REG_MONITOR)) {
        if (t->wide)
            *t->wide = v;
        else
            *t->narrow = uint8_t(v);
    }
}

// The three-word form: a memory name, an offset and a value.
void alter_three(const str& name, uint16_t offset, uint16_t v) {
    if (const DebugRegister* r = memory_base(name)) debug_poke(uint16_t(*r->wide + offset), uint8_t(v));
}

void alter_prompt() {
    putstr(0, max_y - 8, 1, "ALT:");
    putscreen();
    str tmps;
    dgets(&tmps, kPromptChars, 32, max_y - 8, 1, 0);
    monitor_alter(tmps);
    rect(0, max_y - 8, max_x, max_y, 0);
}

// Clears one text line of the panel's width and draws the text there.
void panel_text(int y, const char* text) {
    hline(y * max_x, 0, kLineHeight * max_x);
    gprintf(0, y, 1, "%s", text);
}

// Under -exact the hardware row stands below it and follows the run too.
void draw_asm_row() {
    char line[96];
    debug_asm_row(line, sizeof line);
    panel_text(kAsmRowY, line);
    if (!Z80_is_exact()) return;
    debug_hardware_row(line, sizeof line);
    panel_text(kAsmRowY + kLineHeight, line);
}

// In run mode, with the LCD: the PC row and the instruction row follow the
// run while the rest of the panel keeps what step mode last showed.
void follow_run() {
    char line[128];
    monitor_panel_line(kPcLine, line, sizeof line);
    panel_text(kPcLine * kLineHeight, line);
    draw_asm_row();
}

// KEY_I in run mode acts once per press: the monitor marks the key released
// itself. It runs on the main thread, as the keyboard handler does here, so
// the two never interleave.
void release_key(int code) {
    if (!keyboard_state[code]) return;
    keyboard_state[code] = 0;
    if (keys_active) keys_active--;
}

// What run mode's redraws draw: the LCD, and the status line when the
// panel is off, or the rows that follow the run when it is on.
bool debugmode = true;
bool running = false;

void draw_run_frame() {
    draw_TI86_screen(windowx, windowy);
    if (!debugmode) {
        rect(0, 0, 320, 88, 0);
        gprintf(0, 0, 1, "%c,%8X,%i", interrupts ? '*' : ' ', unsigned(timer_value), frame_rate);
    } else if (running) {
        follow_run();
    }
}

}  // namespace

void monitor_panel_line(int row, char* out, size_t size) {
    if (row == 0) {
        std::snprintf(out, size, "TV:$%08X FPS:$%6i", unsigned(timer_value), frame_rate);
    } else if (row <= DEBUG_REGISTER_ROWS) {
        debug_register_row(row - 1, out, size);
        if (row == DEBUG_REGISTER_ROWS) {  // the flags row also shows the keypad byte
            const size_t used = std::strlen(out);
            std::snprintf(out + used, size - used, " KEY:%02X", unsigned(Vinp(1) & 0xFF));
        }
    } else if (row == MONITOR_PANEL_LINES - 1) {
        const bool on_held = TI86_on_held();
        const unsigned os = on_held ? ((onstate | 0x80) & ~0x08u) : (onstate | 0x80u);
        std::snprintf(out, size,
                      "PORT: GP:$%04X KM:$%02X CL:$%02X OS:$%02X%c PM:%02X P1:$%02X P2:$%02X LP:$%02X,%02X",
                      TI86_graphwindow, TI86_keypadmask, contrast_level, os, on_held ? '*' : ' ', powermode,
                      AcPgs[1], AcPgs[2], linkout, ti86_ports::link);
    } else if (size) {
        out[0] = 0;
    }
}

void monitor_draw_panel() {
    interrupts = 0;
    hline(0, 0, kPanelRows * max_x);
    char line[128];
    for (int row = 0; row < MONITOR_PANEL_LINES; row++) {
        monitor_panel_line(row, line, sizeof line);
        gprintf(0, row * 8, 1, "%s", line);
    }
}

void monitor_alter(str line) {
    atoarg(line.value);
    if (aargc == 2) {
        const short v = datoi_typed(reinterpret_cast<const char*>(aargv[1]));
        if (invalid) return;
        str name;
        name = aargv[0];
        alter_two(name.lower(), uint16_t(v));
    } else if (aargc == 3) {
        const short offset = datoi_typed(reinterpret_cast<const char*>(aargv[1]));
        if (invalid) return;
        const short v = datoi_typed(reinterpret_cast<const char*>(aargv[2]));
        if (invalid) return;
        str name;
        name = aargv[0];
        alter_three(name.lower(), uint16_t(offset), uint16_t(v));
    }
}

// The monitor runs on the one run loop (runtime/runloop.h) in its own view:
// each pass of the loop below is one slice of it. Under the emulated clock
// ("-vclock") the monitor's instructions count their T-states and raise a
// tick each time 30,000 more have passed, as the plain run's do, and its
// waits for a key pass a tick each (host_wait): the same keys and script
// give the same run on any host. On the host clock a step is a plain step.
void run_ti86_debug() {
    int done = 0;
    int exec_next;
    TI86_run loop;
    loop.view = TI86_view::monitor;
    loop.clock = timer_emulated_time() ? TI86_clock::emulated : TI86_clock::host;
    loop.draw = draw_run_frame;
    loop.show = putscreen;
    TI86_run_start(loop);
    debugmode = true;
    running = false;

    while (!done) {
        // Only a pass that starts in run mode and stays in it runs a batch;
        // the pass that R starts, S stops or a leaving key ends runs one step.
        const bool run_pass = running;
        if (running) {
            // F12 leaves here too, as everywhere else: the window's close
            // button presses it.
            if (keyboard_state[KEY_ESC] || keyboard_state[KEY_F12]) done = 1;
            if (keyboard_state[KEY_S]) running = false;
            if (keyboard_state[KEY_D]) debugmode = true;
            if (keyboard_state[KEY_O]) debugmode = false;
            if (keyboard_state[KEY_I]) {
                loop.periodic_on = !loop.periodic_on;
                release_key(KEY_I);
            }
        } else {
            exec_next = 0;
            while (!exec_next) {
                if (debugmode) {
                    monitor_draw_panel();
                    draw_asm_row();
                    putscreen();
                }
                switch (read_rawkey()) {
                    case KEY_SPACE: exec_next = 1; break;
                    case KEY_R:
                        running = true;
                        exec_next = 1;
                        break;
                    case KEY_F12:
                        done = 1;
                        exec_next = 1;
                        break;
                    case KEY_D: debugmode = true; break;
                    case KEY_O: debugmode = false; break;
                    case KEY_I: Z80_interrupt(); break;
                    case KEY_A: alter_prompt(); break;
                    default: break;
                }
            }
        }

        // Run mode goes in batches that end at the next periodic interrupt.
        // A batch also ends at every serviced tick, the only time the tick
        // count and the keys change, so everything after it sees what single
        // steps would have seen.
        loop.single_step = !(run_pass && running && !done);
        TI86_run_slice(loop, uint32_t(TI86_PERIODIC_INSTRUCTIONS - loop.periodic_count));
    }
}
