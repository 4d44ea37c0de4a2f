// What each instruction costs on a real Z80, in T-states (clock cycles of
// the 6 MHz processor), for running the calculator at its real pace.
//
// Counting is separate from the step: a paced run calls Z80_tstep in place
// of Z80_vProcessor and adds up what it returns; an unthrottled run calls
// the step itself and pays nothing for the counting.
//
//     uint64_t spent = 0;
//     while (spent < budget) spent += Z80_tstep();
#pragma once

#include <cstdint>

// Runs one Z80_vProcessor step and returns the T-states it took. A
// conditional jump, call or return costs more when taken; a repeating block
// instruction (LDIR, CPIR, INIR, OTIR and their D forms), which the step
// runs to its end, costs 21 for every pass but the last and 16 for the last.
// A halted pass costs 4, as the NOPs a halted Z80 executes. An interrupt
// accepted at the step's safe point adds its acceptance: 13 in modes 0 and 1
// (an RST), 19 in mode 2.
uint32_t Z80_tstep();
