// The processor's mode: the emulator's own rules or a real Z80's.
#include "cpu/z80.h"

namespace {
bool exact_mode = false;
bool int_line = false;
}

void Z80_set_exact(int on) { exact_mode = on != 0; }
bool Z80_is_exact() { return exact_mode; }
void Z80_set_int_line(bool asserted) { int_line = asserted; }
bool Z80_int_line() { return int_line; }
