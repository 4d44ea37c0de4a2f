// The index page's tables.
#include "z80_index.h"


// The main page's tables are constant from the start, so these may copy
// them before main runs.
const Z80_page Z80_index_pages[2] = {index_page<false>::make(), index_page<true>::make()};
Z80_page Z80_iredirect = Z80_index_pages[0];

// 0: the main page's cost and the prefix's 4.
constexpr Z80_cost_page make_index_costs() {
    Z80_cost_page p{};
    for (unsigned code = 0x40; code < 0xC0; code++) {
        const bool memory = (code & 7) == 6 || (code >= 0x70 && code < 0x78);
        if (memory && code != 0x76) p[code] = 19;
    }
    p[0x34] = p[0x35] = 23;
    p[0x36] = 19;
    return p;
}
constexpr Z80_cost_page Z80_index_costs = make_index_costs();

uint32_t Z80_ddcb_cost(uint8_t code) { return (code & 0xC0) == 0x40 ? 20 : 23; }
