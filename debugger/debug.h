// The two debuggers and their line editors.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../text/str.h"

// The console debugger ("/xdebug") and the graphic-mode monitor ("/debug").
int run_ti86_xdebug();
void run_ti86_debug();

// Line editors: dgets on the frame buffer with the keyboard buffer, dgets2
// on the text console.
void dgets(str* tmps, long len, long x, long y, long color, long ecolor);
void dgets2(str* tmps, long len);

// ---- Shared by both debuggers --------------------------------------------
// A byte of Z80 memory through the bank table, without port hooks. Writes
// go straight into the bank's block, write-protected or not, so the
// debuggers can patch ROM pages. A bank without a block reads 0xFF and
// ignores writes.
uint8_t debug_peek(uint16_t addr);
void debug_poke(uint16_t addr, uint8_t value);
// The rows that the console dump and the monitor's panel share, without a
// line end: 0 "OP:" (the bytes at PC), 1 "Stack:", 2 PC SP R I, 3 A F AF
// AF', 4 to 6 the pairs BC, DE and HL with their halves, shadows and the
// byte they point at, 7 IX IY, 8 "(IX+):", 9 "(IY+):", 10 "Flags:" (the
// bits of F from bit 7 down as SZXHAPNC, upper case for a set bit).
constexpr int DEBUG_REGISTER_ROWS = 11;
void debug_register_row(int row, char* out, size_t size);

// ---- Console debugger --------------------------------------------------------
// The twelve dump lines at the console's cursor; the last has no line end.
void xdebug_dump();
// One command: args holds the aargc arguments of the line, lower-cased.
// Returns true when the user asked to quit.
bool xdebug_command(str* args);

// ---- Graphic-mode monitor ------------------------------------------------------
constexpr int MONITOR_PANEL_LINES = 13;
// Line row (0 to 12) of the register panel, as drawn at y = 8 * row.
void monitor_panel_line(int row, char* out, size_t size);
// Clears the top 104 rows and draws the panel (sets interrupts to 0 first).
void monitor_draw_panel();
// Applies one line of the "ALT:" prompt; bad lines change nothing.
void monitor_alter(str line);
