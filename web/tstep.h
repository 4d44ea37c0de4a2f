// Stand-in until the processor reports T-states: one step at the average
// cost of the calculator's instructions.
#pragma once

#include <cstdint>

#include "cpu/z80.h"

inline uint32_t Z80_tstep() {
    Z80_vProcessor();
    return 8;
}
