// T-states, for running at a real Z80's pace: a paced run calls Z80_tstep
// in place of Z80_vProcessor; an unthrottled run pays nothing for counting.
#pragma once

#include <cstdint>

// One step and its T-states, an interrupt it accepted included (13, or 19
// in mode 2); a halted pass costs 4.
uint32_t Z80_tstep();
