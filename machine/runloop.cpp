// The plain run: the Z80 runs one instruction after another as fast as the
// host goes, with no throttling. Only two things follow real time, through
// the 200 Hz tick count: the LCD and status line are redrawn when the count
// has passed t1 (strictly, so redraws come 13 ticks apart), and every 200
// ticks the number of steps since the last publication becomes the
// status line's CPS figure. F12 leaves.
#include "cpu/z80.h"
#include "host/graphhl.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "machine/ti86.h"

// The LCD sits in the middle of the frame buffer as it starts, 640 x 480.
int windowx = (GRAPHICS_FRAME_WIDTH - 128) / 2;
int windowy = (GRAPHICS_FRAME_HEIGHT - 64) / 2;

long t1 = 0, t2 = 0, nt = 0, lt = 0;
int frm_rate = 0, frame_rate = 0;

int run_ti86() {
    interrupts = 1;
    int done = 0;
    while (!done) {
        Z80_vProcessor();
        if (timer_value > t1) {
            draw_TI86_screen(windowx, windowy);
            hline(0, 0, 9 * max_x);
            gprintf(0, 0, 1, "%c CPS:%i", TI86_on_held() ? '*' : ' ', frame_rate);
            if (const char* note = TI86_status_note_text(); *note) gprintf(8 * 16, 0, 1, "%s", note);
            putscreen();
            t1 = timer_value + 12;
        }
        frm_rate++;
        const long v = timer_value;
        if (v >= nt) {
            frame_rate = frm_rate;
            frm_rate = 0;
            nt = v + 200;
        }
        if (keyboard_state[KEY_F12]) done = 1;
    }
    return 0;
}
