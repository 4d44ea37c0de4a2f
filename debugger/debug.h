// The two debuggers and their line editors.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../text/str.h"

// The console debugger ("/xdebug") and the graphic-mode monitor ("/debug").
int run_ti86_xdebug();
void run_ti86_debug();

// Line editors: dgets on the frame buffer with the keyboard buffer, dgets2
// on the text console. dgets2 keeps the last 50 lines it read: Up and Down
// recall them, Left and Right move in the line, and a key typed inside it
// is inserted there.
void dgets(str* tmps, long len, long x, long y, long color, long ecolor);
void dgets2(str* tmps, long len);
// True when the last dgets2 line was longer than its limit: the keys past
// it are lost, and the caller refuses the line rather than carry out a
// part of it.
bool dgets2_too_long();
// Forgets the lines that Up and Down recall (for tests).
void dgets2_reset();

// ---- Shared by both debuggers --------------------------------------------
// A byte of Z80 memory through the bank table, without port hooks. Writes
// go straight into the bank's block, write-protected or not, so the
// debuggers can patch ROM pages. A bank without a block, or an unused bank
// under -exact, reads 0xFF and ignores writes.
uint8_t debug_peek(uint16_t addr);
void debug_poke(uint16_t addr, uint8_t value);
// The rows that the console dump and the monitor's panel share, without a
// line end: 0 "OP:" (the bytes at PC), 1 "Stack:", 2 PC SP R I, 3 A F AF
// AF', 4 to 6 the pairs BC, DE and HL with their halves, shadows and the
// byte they point at, 7 IX IY, 8 "(IX+):", 9 "(IY+):", 10 "Flags:" (the
// bits of F from bit 7 down as SZXHAPNC, upper case for a set bit).
constexpr int DEBUG_REGISTER_ROWS = 11;
void debug_register_row(int row, char* out, size_t size);
// The row below them in both debuggers: "ASM:   " and the disassembly of
// the instruction at PC.
void debug_asm_row(char* out, size_t size);
// Under -exact, a row more below those of the ports: the calculator's
// hardware as a TI-86 has it. "HW:", what port 3 reads (the sources that
// fired, bit 3 the ON key) and its enable bits (IE), the interrupt line
// (INT), the bytes that ports 5 and 6 read back, and whether the LCD is on;
// "OFF" ends it while the calculator is switched off.
void debug_hardware_row(char* out, size_t size);

// The registers that the two alter commands reach, each named once with
// the uses its name has.
enum : unsigned {
    DEBUG_REG_CONSOLE = 1,        // the console's register target: a hl 5
    DEBUG_REG_CONSOLE_BASE = 2,   // the console's memory base: a (hl) 5
    DEBUG_REG_MONITOR = 4,        // the monitor's prompt: hl 5
    DEBUG_REG_MONITOR_STEP = 8,   // the monitor's prompt: +hl 5, -hl 5
    DEBUG_REG_MONITOR_BASE = 16,  // the monitor's prompt: (hl) 5, (hl) 2 5
};
struct DebugRegister {
    const char* name;
    uint16_t* wide;   // a 16-bit register, or null
    uint8_t* narrow;  // an 8-bit register, or null
    unsigned uses;
};
// The register of that name that has this use, or null.
const DebugRegister* debug_register(const char* name, unsigned use);

// ---- Console debugger --------------------------------------------------------
// The twelve dump lines at the console's cursor (thirteen under -exact,
// with the hardware row); the last has no line end.
void xdebug_dump();
// The row below the command window: "ASM:   " and the instruction at PC.
constexpr int XDEBUG_ASM_ROW = 26;
// One command: args holds the aargc arguments of the line, lower-cased.
// Returns true when the user asked to quit.
bool xdebug_command(str* args);
// Forgets the breakpoints, the watches and where the listings stopped.
void xdebug_session_reset();

// ---- Graphic-mode monitor ------------------------------------------------------
constexpr int MONITOR_PANEL_LINES = 13;
// Line row (0 to 12) of the register panel, as drawn at y = 8 * row.
void monitor_panel_line(int row, char* out, size_t size);
// Clears the top 104 rows and draws the panel (sets interrupts to 0 first).
void monitor_draw_panel();
// Applies one line of the "ALT:" prompt; bad lines change nothing.
void monitor_alter(str line);
