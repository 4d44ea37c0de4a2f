// One frame of the plain run: the LCD inside its border, the status band
// across the top 9 rows and the status line on it ("*" while ON is held,
// the instruction rate, and a short note when there is one). Drawn into the
// frame buffer only; the caller presents it.
#include "host/graphhl.h"
#include "host/graphics.h"
#include "machine/ti86.h"

void TI86_draw_frame() {
    draw_TI86_screen(windowx, windowy);
    hline(0, 0, 9 * max_x);
    gprintf(0, 0, 1, "%c CPS:%i", TI86_on_held() ? '*' : ' ', frame_rate);
    if (const char* note = TI86_status_note_text(); *note) gprintf(8 * 16, 0, 1, "%s", note);
}
