// Puts the machine back as at program start, so that each test begins from
// the same state.
#include <unistd.h>

#include "machine/link_files.h"
#include "machine/pacer.h"
#include "machine/scripted.h"
#include "machine/ti86.h"

void TI86_reset() {
    DelMem();
    TI86_reset_pages();
    TI86_reset_ports();
    TI86_default_colours();
    romname[0] = '\0';
    TI86_data_folder[0] = '\0';
    TI86_rom_in_data_folder = true;
    TI86_fresh = false;
    TI86_state_unread = false;
    TI86_save_write = ::write;
    TI86_save_key_reset();
    lcdx = lcdy = 0;
    t1 = t2 = nt = lt = 0;
    frm_rate = frame_rate = 0;
    TI86_status_note_reset();
    TI86_speed_reset();
    TI86_scripted_reset();
    TI86_link_files_reset();
}
