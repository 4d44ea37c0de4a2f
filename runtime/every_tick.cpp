// The work of every tick of the 200 Hz clock, whichever clock and run mode
// the calculator runs in (runloop.h). What a module does once a tick (a
// sample of the LCD, a timeout of the link, the interrupt controller) is
// called from here, in this order.
#include "machine/link.h"
#include "machine/ti86.h"
#include "runtime/runloop.h"

void TI86_every_tick() {
    TI86_controller_tick();
    TI86_lcd_tick();
    TI86_link_tick();
}
