// The processor's mode: the emulator's own rules or a real Z80's.
#include "cpu/z80.h"

namespace {
bool exact_mode = false;
}

void Z80_set_exact(int on) { exact_mode = on != 0; }
bool Z80_is_exact() { return exact_mode; }
