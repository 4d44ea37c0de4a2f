// The console debugger: a dump of the processor and the calculator's ports
// in the upper twelve rows of the text screen (thirteen under -exact, with
// the calculator's hardware as a TI-86 has it), a scrolling command area
// below it in which one command is typed per line, and a last row with the
// instruction at PC. The calculator runs only
// while a command makes it run; interrupts come only by command.
#include "cpu/z80.h"
#include "debugger/debug.h"
#include "host/conio.h"
#include "machine/ti86.h"
#include "text/danx.h"

namespace {

constexpr int kArgs = 128;
constexpr int kLastColumn = 79;
constexpr int kDumpRows = 12;

int dump_rows() { return kDumpRows + (Z80_is_exact() ? 1 : 0); }
void select_dump_window() { window(1, 1, kLastColumn, dump_rows()); }
void select_command_window() { window(1, dump_rows() + 1, kLastColumn, XDEBUG_ASM_ROW - 1); }

void draw_asm_row() {
    char line[80];
    debug_asm_row(line, sizeof line);
    window(1, XDEBUG_ASM_ROW, kLastColumn, XDEBUG_ASM_ROW);
    clrscr();
    cprintf("%s", line);  // no line end: the row never scrolls
}

}  // namespace

unsigned xdebug_screenful() { return unsigned(XDEBUG_ASM_ROW - 2 - dump_rows()); }

void xdebug_dump() {
    char line[80];
    for (int row = 0; row < DEBUG_REGISTER_ROWS; row++) {
        debug_register_row(row, line, sizeof line);
        cprintf("%s\n\r", line);
    }
    cprintf("PORT: 0:$%04X 1:$%02X 2:$%02X 3:$%02X 4:$%02X 5:$%02X 6:$%02X 7:$%02X,%02X", TI86_graphwindow,
            TI86_keypadmask, contrast_level, onstate, powermode, AcPgs[1], AcPgs[2], linkout, ti86_ports::link);
    if (Z80_is_exact()) {
        debug_hardware_row(line, sizeof line);
        cprintf("\n\r%s", line);
    }
}

int run_ti86_xdebug() {
    str cmd_line;
    str last_ret;
    static str args[kArgs];  // 64 KB: kept out of the stack
    int cx, cy;

    xdebug_session_reset();
    conio_open();
    window(1, 1, CONIO_COLUMNS, CONIO_ROWS);
    clrscr();
    select_command_window();
    gotoxy(1, 1);

    for (;;) {
        interrupts = 0;
        cx = wherex();
        cy = wherey();
        select_dump_window();
        gotoxy(1, 1);
        xdebug_dump();
        draw_asm_row();
        select_command_window();
        gotoxy(cx, cy);
        cprintf(">");
        dgets2(&cmd_line, 255);
        // Once the keys have run out an empty line leaves, as quit would.
        if (cmd_line.length == 0 && conio_input_ended()) break;
        if (dgets2_too_long()) {
            cprintf("*** LINE TOO LONG: 255 CHARACTERS AT MOST\n\r");
            continue;
        }
        if (cmd_line.length == 0) {
            cmd_line = last_ret;
            gotoxy(1, wherey() - 1);
        }
        last_ret = cmd_line;
        if (cmd_line.length == 0) continue;
        for (str& a : args) a = "";
        atoarg(cmd_line.value);
        if (aargc == 0) continue;
        // An argument cut to fit would be carried out as something else.
        if (aarg_cut) {
            cprintf("*** ARGUMENT TOO LONG: 127 CHARACTERS AT MOST\n\r");
            continue;
        }
        for (unsigned i = 0; i < aargc; i++) {
            args[i] = aargv[i];
            args[i] = args[i].lower();
        }
        if (xdebug_command(args)) break;
    }
    conio_close();
    return 0;
}
