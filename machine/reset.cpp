// Puts the machine back as at program start, so that each test begins from
// the same state.
#include <unistd.h>

#include "machine/ti86.h"

void TI86_reset() {
    DelMem();
    TI86_reset_pages();
    TI86_reset_ports();
    TI86_keypad_reset();
    TI86_default_colours();
    TI86_gray = false;
    TI86_lcd_panel_reset();
    romname[0] = '\0';
    TI86_data_folder[0] = '\0';
    TI86_state_folder[0] = '\0';
    TI86_rom_in_data_folder = true;
    TI86_fresh = false;
    TI86_state_unread = false;
    TI86_state_name[0] = '\0';
    TI86_state_in_use = false;
    TI86_save_write = ::write;
    vclock_phase = 0;
}
