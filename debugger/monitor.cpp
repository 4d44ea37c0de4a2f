// The graphic-mode monitor: the calculator on the graphics screen with a
// register panel above the LCD. In step mode each key press is a command
// (Space steps, R runs, F12 leaves, D and O turn the panel on and off, I
// delivers an interrupt, A opens the "ALT:" prompt); in run mode the held
// keys are watched between instructions (Esc leaves, S stops, D and O as in
// step mode, I switches the periodic interrupt).
#include <cstdio>
#include <cstring>

#include "cpu/z80.h"
#include "debugger/debug.h"
#include "host/graphhl.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "machine/ti86.h"
#include "text/danx.h"

namespace {

constexpr int kPanelRows = 104;
constexpr int kRedrawTicks = 13;          // the LCD is redrawn after more than this many ticks
constexpr int kInterruptEvery = 10000;    // instructions between periodic interrupts
constexpr long kPromptChars = 76;         // x = 32 to the right edge of the screen

bool is(const str& s, const char* word) { return std::strcmp(reinterpret_cast<const char*>(s.value), word) == 0; }

// The two-word form: name and value.
void alter_two(const str& name, uint16_t v) {
    const uint8_t low = uint8_t(v);
    if (is(name, "sp")) _SP = v;
    else if (is(name, "+sp")) _SP = uint16_t(_SP + v);
    else if (is(name, "-sp")) _SP = uint16_t(_SP - v);
    else if (is(name, "(sp)")) debug_poke(_SP, low);
    else if (is(name, "pc")) _PC = v;
    else if (is(name, "+pc")) _PC = uint16_t(_PC + v);
    else if (is(name, "-pc")) _PC = uint16_t(_PC - v);
    else if (is(name, "(pc)")) debug_poke(_PC, low);
    else if (is(name, "ix")) _IX = v;
    else if (is(name, "iy")) _IY = v;
    else if (is(name, "bc")) _BC = v;
    else if (is(name, "de")) _DE = v;
    else if (is(name, "hl")) _HL = v;
    else if (is(name, "+hl")) _HL = uint16_t(_HL + v);
    else if (is(name, "-hl")) _HL = uint16_t(_HL - v);
    else if (is(name, "(hl)")) debug_poke(_HL, low);
    else if (is(name, "af")) _AF = v;
    else if (is(name, "a")) _A = low;
    else if (is(name, "f")) _F = low;
    else if (is(name, "b")) _B = low;
    else if (is(name, "c")) _C = low;
    else if (is(name, "d")) _D = low;
    else if (is(name, "e")) _E = low;
    else if (is(name, "h")) _H = low;
    else if (is(name, "l")) _L = low;
}

// The three-word form: a memory name, an offset and a value.
void alter_three(const str& name, uint16_t offset, uint16_t v) {
    uint16_t base;
    if (is(name, "(sp)")) base = _SP;
    else if (is(name, "(pc)")) base = _PC;
    else if (is(name, "(hl)")) base = _HL;
    else return;
    debug_poke(uint16_t(base + offset), uint8_t(v));
}

void alter_prompt() {
    putstr(0, max_y - 8, 1, "ALT:");
    putscreen();
    str tmps;
    dgets(&tmps, kPromptChars, 32, max_y - 8, 1, 0);
    monitor_alter(tmps);
    rect(0, max_y - 8, max_x, max_y, 0);
}

// KEY_I in run mode acts once per press: the monitor marks the key released
// itself. It runs on the main thread, as the keyboard handler does here, so
// the two never interleave.
void release_key(int code) {
    if (!keyboard_state[code]) return;
    keyboard_state[code] = 0;
    if (keys_active) keys_active--;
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
        const short v = datoi(reinterpret_cast<const char*>(aargv[1]));
        if (invalid) return;
        str name;
        name = aargv[0];
        alter_two(name.lower(), uint16_t(v));
    } else if (aargc == 3) {
        const short offset = datoi(reinterpret_cast<const char*>(aargv[1]));
        if (invalid) return;
        const short v = datoi(reinterpret_cast<const char*>(aargv[2]));
        if (invalid) return;
        str name;
        name = aargv[0];
        alter_three(name.lower(), uint16_t(offset), uint16_t(v));
    }
}

void run_ti86_debug() {
    int done = 0;
    int run = 0;
    int debugmode = 1;
    int exec_next;
    int t = 0;
    int inter = 0;

    while (!done) {
        if (run) {
            // F12 leaves here too, as everywhere else: the window's close
            // button presses it.
            if (keyboard_state[KEY_ESC] || keyboard_state[KEY_F12]) done = 1;
            if (keyboard_state[KEY_S]) run = 0;
            if (keyboard_state[KEY_D]) debugmode = 1;
            if (keyboard_state[KEY_O]) debugmode = 0;
            if (keyboard_state[KEY_I]) {
                inter ^= 1;
                release_key(KEY_I);
            }
        } else {
            exec_next = 0;
            while (!exec_next) {
                if (debugmode) {
                    monitor_draw_panel();
                    putscreen();
                }
                switch (read_rawkey()) {
                    case KEY_SPACE: exec_next = 1; break;
                    case KEY_R:
                        run = 1;
                        exec_next = 1;
                        break;
                    case KEY_F12:
                        done = 1;
                        exec_next = 1;
                        break;
                    case KEY_D: debugmode = 1; break;
                    case KEY_O: debugmode = 0; break;
                    case KEY_I: Z80_interrupt(); break;
                    case KEY_A: alter_prompt(); break;
                    default: break;
                }
            }
        }

        Z80_vProcessor();

        t2 = timer_value;
        if (t2 > t1 + kRedrawTicks) {
            draw_TI86_screen(windowx, windowy);
            if (!debugmode) {
                rect(0, 0, 320, 88, 0);
                gprintf(0, 0, 1, "%c,%8X,%i", interrupts ? '*' : ' ', unsigned(timer_value), frame_rate);
            }
            putscreen();
            t1 = timer_value;
        }

        nt = timer_value;
        if (nt >= lt + refresh_rate) {
            frame_rate = frm_rate;
            frm_rate = 0;
            lt = nt;
        } else {
            frm_rate++;
        }

        if (++t >= kInterruptEvery) {
            if (inter) Z80_interrupt();
            t = 0;
        }
    }
}
