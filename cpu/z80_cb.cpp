// The CB page's tables.
#include "z80_cb.h"

const Z80_page Z80_cb_pages[2] = {Z80_chain_page<false, Z80_cb_steps<false>>(),
                                  Z80_chain_page<true, Z80_cb_steps<true>>()};
Z80_page Z80_aredirect = Z80_cb_pages[0];

constexpr Z80_cost_page make_cb_costs() {
    Z80_cost_page p{};
    for (unsigned code = 0; code < 256; code++) {
        const bool memory = (code & 7) == 6, bit = (code & 0xC0) == 0x40;
        p[code] = memory ? (bit ? 12 : 15) : 8;
    }
    return p;
}
constexpr Z80_cost_page Z80_cb_costs = make_cb_costs();
