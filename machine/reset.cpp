// Puts the machine back as at program start, so that each test begins from
// the same state.
#include "machine/pacer.h"
#include "machine/ti86.h"

void TI86_reset() {
    DelMem();
    AcPgs[0] = 0x00;
    AcPgs[1] = 0x01;
    AcPgs[2] = 0x00;
    AcPgs[3] = 0x10;
    TI86_reset_ports();
    TI86_default_colours();
    romname[0] = '\0';
    lcdx = lcdy = 0;
    t1 = t2 = nt = lt = 0;
    frm_rate = frame_rate = 0;
    TI86_status_note_reset();
    TI86_speed_reset();
}
