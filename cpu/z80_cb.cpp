// The CB page. Rotates and shifts of a read-only (HL) still set their flags
// (through tmpv); RES and SET are plain guarded writes.
#include "z80_cb.h"

namespace {

template <bool X, int code>
struct cb_page {
    Z80_HANDLER(run) {
        constexpr int r = code & 7;
        if constexpr (r != rM) {
            cb_operation<X, code>(F, reg<r>(sel, A), reg<r>(sel, A));
        } else if constexpr (code < 0x40) {
            cb_operation<X, code>(F, *Z80_rmw(_HL), 0);
        } else {
            uint8_t v = Z80_rd8(_HL);
            cb_operation<X, code>(F, v, _WZ >> 8);
            if constexpr (code >= 0x80) Z80_wr8(_HL, v);
        }
    }
};

template <bool X, std::size_t... code>
constexpr Z80_page cb_table(std::index_sequence<code...>) {
    return {Z80_chain<cb_page<X, int(code)>::run>...};
}

}  // namespace

constexpr Z80_page cb_own = cb_table<false>(std::make_index_sequence<256>());
const Z80_page Z80_cb_pages[2] = {cb_own, cb_table<true>(std::make_index_sequence<256>())};
Z80_page Z80_aredirect = cb_own;

constexpr Z80_cost_page make_cb_costs() {
    Z80_cost_page p{};
    for (unsigned code = 0; code < 256; code++) {
        const bool memory = (code & 7) == 6, bit = (code & 0xC0) == 0x40;
        p[code] = memory ? (bit ? 12 : 15) : 8;
    }
    return p;
}
constexpr Z80_cost_page Z80_cb_costs = make_cb_costs();
