// The counting step: the pages' costs of the instruction at PC, and what the
// handlers' own rules add (a branch that goes, repeated passes).
#include "cpu/z80_tstates.h"

#include "cpu/z80_internal.h"

uint32_t Z80_repeats = 0;

namespace {

// A block instruction's cost holds the pass that ends it; a pass that goes
// on costs per_repeat instead, and under -exact (one pass a step, PC back at
// the ED byte, `again`) it is the whole cost.
struct instruction {
    uint32_t cost, per_repeat = 0, last_pass = 0;
    uint16_t again = 0;
};

instruction prefixed(uint16_t pc, uint8_t code) {
    auto at = [pc](unsigned k) { return Z80_rd8(uint16_t(pc + k)); };
    // 4 for each DD or FD but the last, cut as the step cuts the chain.
    unsigned prefixes = 0;
    while ((code == 0xDD || code == 0xFD) && prefixes < unsigned(Z80_MAX_PREFIXES)) code = at(++prefixes);
    if (code == 0xDD || code == 0xFD) return {4 * prefixes};
    const uint32_t chain = prefixes ? 4 * (prefixes - 1) : 0;
    if (code == 0xED) {
        const uint8_t ed = at(prefixes + 1);  // a DD before ED is a wasted fetch
        return {(prefixes ? chain + 4 : 0) + Z80_ed_costs[ed], Z80_ed_repeat[ed], Z80_ed_costs[ed],
                uint16_t(pc + prefixes)};
    }
    if (code == 0xCB) return {prefixes ? chain + Z80_ddcb_cost(at(prefixes + 2)) : Z80_cb_costs[at(1)]};
    uint32_t cost = Z80_main_costs[code];
    if (prefixes) cost = chain + (Z80_index_costs[code] ? Z80_index_costs[code] : cost + 4);
    if (Z80_main_taken[code] && Z80_goes(code, _F)) cost += Z80_main_taken[code];
    return {cost};
}

// 0 where the main page's cost alone does not decide: one look-up for most.
const Z80_cost_page plain_costs = [] {
    Z80_cost_page p{};
    for (unsigned code = 0; code < 256; code++) p[code] = Z80_main_taken[code] ? 0 : Z80_main_costs[code];
    return p;
}();

inline instruction decode(uint16_t pc) {
    const uint8_t code = Z80_rd8(pc);
    if (const uint8_t cost = plain_costs[code]) return {cost};
    return prefixed(pc, code);
}

uint32_t acceptance_cost() { return __IM == 2 ? 19 : 13; }

}  // namespace

uint32_t Z80_tstep() {
    const uint32_t accepted = Z80_accepted;
    uint32_t cost = 4;  // a halted pass, as the NOPs a halted Z80 executes
    if (halted) {
        Z80_vProcessor();
    } else {
        const instruction ins = decode(_PC);
        Z80_repeats = 0;
        Z80_vProcessor();
        cost = ins.cost + ins.per_repeat * Z80_repeats;
        if (Z80_repeats && _PC == ins.again) cost -= ins.last_pass;
    }
    if (Z80_accepted != accepted) cost += acceptance_cost();
    return cost;
}
