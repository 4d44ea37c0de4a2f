// The processor's mode: the emulator's own rules or a real Z80's.
#include "cpu/z80_internal.h"

bool Z80_exact_on = false;
bool Z80_line = false;

void Z80_set_exact(int on) {
    Z80_exact_on = on != 0;
    Z80_redirect = Z80_main_pages[Z80_exact_on];
    Z80_iredirect = Z80_index_pages[Z80_exact_on];
    Z80_aredirect = Z80_cb_pages[Z80_exact_on];
    Z80_xredirect = Z80_ed_pages[Z80_exact_on];
    Z80_vProcessor = Z80_steps[Z80_exact_on];
}

bool Z80_is_exact() { return Z80_exact_on; }

void Z80_set_int_line(bool asserted) {
    Z80_line = asserted;
    if (asserted && Z80_exact_on) Z80_cut_chain();
}

bool Z80_int_line() { return Z80_line; }
