// Puts the machine and the run-time back as at program start, so that each
// test begins from the same state.
#include "cpu/z80.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "machine/ti86.h"
#include "runtime/link_files.h"
#include "runtime/pacer.h"
#include "runtime/run.h"
#include "runtime/scripted.h"

void TI86_runtime_reset() {
    TI86_reset();
    TI86_free_picture();
    lcdx = lcdy = 0;
    t1 = t2 = nt = lt = 0;
    frm_rate = frame_rate = 0;
    TI86_status_note_reset();
    TI86_speed_reset();
    TI86_scripted_reset();
    TI86_link_files_reset();
}

void TI86_program_reset() {
    TI86_runtime_reset();
    graphics_reset();
    keyboard_reset();
    timer_reset();
    host_vectors_reset();
    Z80_regs = Z80_regfile{};
    Z80_outp = nullptr;
    Z80_inp = nullptr;
}
