// One frame of the plain run: the LCD inside its border, the status band
// across the top 9 rows and the status line on it ("*" while ON is held,
// the instruction rate, the speed, and a short note when there is one, or
// "OFF" while the calculator is switched off; "EXACT" at the right under
// -exact). And what the plain run does between passes of instruction
// steps, whichever clock it follows: redraws 13 ticks apart (the test on t1
// is strict), or 60 times a second of that clock with greyscale, the frames
// of a recording, the number of steps of the last 200 ticks as the
// instruction rate, and F12.
#include "cpu/z80.h"
#include "host/graphhl.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "machine/ti86.h"
#include "runtime/pacer.h"
#include "runtime/run.h"
#include "runtime/scripted.h"

namespace {

constexpr long gray_frames_per_second = 60;

// The tick after which the next redraw falls, from the redraw at tick v:
// 12 ticks on, or with greyscale the last tick before the next 1/60 s.
long next_redraw_after(long v) {
    if (!TI86_gray) return v + 12;
    const long frame = v * gray_frames_per_second / refresh_rate + 1;
    return (frame * refresh_rate + gray_frames_per_second - 1) / gray_frames_per_second - 1;
}

}  // namespace

void TI86_draw_frame() {
    draw_TI86_screen(windowx, windowy);
    hline(0, 0, 9 * max_x);
    gprintf(0, 0, 1, "%c CPS:%i %s", TI86_on_held() ? '*' : ' ', frame_rate, TI86_speed_text());
    // After room for a rate of ten digits and the widest speed; a calculator
    // switched off says so there while no note is shown.
    const char* note = TI86_status_note_text();
    if (!*note && TI86_powered_off()) note = "OFF";
    if (*note) gprintf(8 * 24, 0, 1, "%s", note);
    // The mode at the right end, clear of the rate, the speed and the notes.
    if (Z80_is_exact()) gprintf(max_x - 8 * 5, 0, 1, "EXACT");
}

int TI86_end_of_pass(int steps, void (*show)()) {
    if (timer_value > t1) {
        TI86_draw_frame();
        show();
        TI86_emulator_keys();
        t1 = next_redraw_after(timer_value);
    }
    // A recording looks at the LCD at every pass, so at every tick.
    TI86_record_poll();
    frm_rate += steps;
    const long v = timer_value;
    if (v >= nt) {
        frame_rate = frm_rate;
        frm_rate = 0;
        nt = v + 200;
    }
    // A press of F12 leaves however short it was.
    return keyboard_take_press(KEY_F12) || keyboard_state[KEY_F12] ? 1 : 0;
}
