// The plain run: the Z80 runs one instruction after another as fast as the
// host goes, with no throttling. Only two things follow real time, through
// the 200 Hz tick count: the LCD and status line are redrawn when the count
// has passed t1 (strictly, so redraws come 13 ticks apart), and every 200
// ticks the number of steps since the last publication becomes the
// status line's CPS figure. F12 leaves.
#include "cpu/z80.h"
#include "host/graphics.h"
#include "machine/ti86.h"

// The LCD sits in the middle of the frame buffer as it starts, 640 x 480.
int windowx = (GRAPHICS_FRAME_WIDTH - 128) / 2;
int windowy = (GRAPHICS_FRAME_HEIGHT - 64) / 2;

long t1 = 0, t2 = 0, nt = 0, lt = 0;
int frm_rate = 0, frame_rate = 0;

namespace {

// Instructions per pass of the loop. Z80_run returns as soon as a tick has
// been serviced, and only then can the tick count or the keys change, so a
// pass of any size redraws and sees F12 exactly where single steps would;
// this size only bounds a pass when no ticks come.
constexpr uint32_t batch_size = 100'000;

}  // namespace

int run_ti86() {
    interrupts = 1;
    int done = 0;
    while (!done) done = TI86_end_of_pass(int(Z80_run(batch_size)), putscreen);
    return 0;
}
