// The page's tick source: nothing runs beside the page, so there is nothing
// to start or stop. The frame callback (web_main.cpp) raises the ticks from
// the time that passed.
#include "host/tick_source.h"

int tick_source_start() { return 0; }
void tick_source_stop() {}
void tick_source_retune() {}
