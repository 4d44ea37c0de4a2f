// T-state costs, one table per opcode page, and the counting step.
//
// The cost of an instruction is read from the bytes at PC before the step
// runs it. What decides between two costs is read from the state around
// the step: a condition from F (and B for DJNZ) before it, the number of
// passes of a block instruction from how far HL moved, an accepted
// interrupt from the acceptance count.
#include "cpu/z80_tstates.h"

#include <array>

#include "cpu/z80_internal.h"

namespace {

using page_costs = std::array<uint8_t, 256>;

// Unprefixed page. A conditional jump, call or return has its not-taken
// cost here (JP cc costs 10 either way); the prefix bytes CB, DD, ED and FD
// are 0, their pages hold the whole cost.
// clang-format off
constexpr page_costs main_page = {
    //       x0  x1  x2  x3  x4  x5  x6  x7  x8  x9  xA  xB  xC  xD  xE  xF
    /* 0x */  4, 10,  7,  6,  4,  4,  7,  4,  4, 11,  7,  6,  4,  4,  7,  4,
    /* 1x */  8, 10,  7,  6,  4,  4,  7,  4, 12, 11,  7,  6,  4,  4,  7,  4,
    /* 2x */  7, 10, 16,  6,  4,  4,  7,  4,  7, 11, 16,  6,  4,  4,  7,  4,
    /* 3x */  7, 10, 13,  6, 11, 11, 10,  4,  7, 11, 13,  6,  4,  4,  7,  4,
    /* 4x */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* 5x */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* 6x */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* 7x */  7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,
    /* 8x */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* 9x */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* Ax */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* Bx */  4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
    /* Cx */  5, 10, 10, 10, 10, 11,  7, 11,  5, 10, 10,  0, 10, 17,  7, 11,
    /* Dx */  5, 10, 10, 11, 10, 11,  7, 11,  5,  4, 10, 11, 10,  0,  7, 11,
    /* Ex */  5, 10, 10, 19, 10, 11,  7, 11,  5,  4, 10,  4, 10,  0,  7, 11,
    /* Fx */  5, 10, 10,  4, 10, 11,  7, 11,  5,  6, 10,  4, 10,  0,  7, 11,
};

// After ED, counting the ED byte. Bytes the page does not define cost what
// two NOPs do. A block instruction's entry is the cost of one pass that ends
// it; a repeating one costs 5 more for every pass that goes on.
constexpr page_costs ed_page = {
    //       x0  x1  x2  x3  x4  x5  x6  x7  x8  x9  xA  xB  xC  xD  xE  xF
    /* 0x */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* 1x */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* 2x */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* 3x */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* 4x */ 12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  8, 14,  8,  9,
    /* 5x */ 12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  8, 14,  8,  9,
    /* 6x */ 12, 12, 15, 20,  8, 14,  8, 18, 12, 12, 15, 20,  8, 14,  8, 18,
    /* 7x */ 12, 12, 15, 20,  8, 14,  8,  8, 12, 12, 15, 20,  8, 14,  8,  8,
    /* 8x */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* 9x */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* Ax */ 16, 16, 16, 16,  8,  8,  8,  8, 16, 16, 16, 16,  8,  8,  8,  8,
    /* Bx */ 16, 16, 16, 16,  8,  8,  8,  8, 16, 16, 16, 16,  8,  8,  8,  8,
    /* Cx */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* Dx */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* Ex */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    /* Fx */  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
};
// clang-format on

// After CB, counting the CB byte: 8 on a register; on (HL) 12 for BIT,
// which only reads, and 15 for the rest, which write back.
constexpr page_costs make_cb_page() {
    page_costs p{};
    for (unsigned op = 0; op < 256; op++) {
        bool memory = (op & 7) == 6, bit = (op & 0xC0) == 0x40;
        p[op] = memory ? (bit ? 12 : 15) : 8;
    }
    return p;
}
constexpr page_costs cb_page = make_cb_page();

// After one DD or FD, counting it: the prefix adds its own 4 to the main
// page's instruction, which then works on IX or IY (or their halves). The
// (IX+d) forms in place of (HL) cost more, for the displacement and the
// addition: 19 for a load or an accumulator operation, 23 for INC and DEC.
constexpr page_costs make_index_page() {
    page_costs p{};
    for (unsigned op = 0; op < 256; op++) p[op] = uint8_t(main_page[op] + 4);
    for (unsigned op = 0x40; op < 0xC0; op++) {
        bool memory = (op & 7) == 6 || (op >= 0x70 && op < 0x78);
        if (memory && op != 0x76) p[op] = 19;  // 76 stays HALT
    }
    p[0x34] = p[0x35] = 23;
    p[0x36] = 19;  // LD (IX+d),n
    return p;
}
constexpr page_costs index_page = make_index_page();

// DD CB d op and FD CB d op, counting the prefix: 20 for BIT, 23 for the
// rest, whatever register the op also names.
constexpr uint32_t ddcb_cost(uint8_t op) { return (op & 0xC0) == 0x40 ? 20 : 23; }

// Conditions 0 to 7: NZ, Z, NC, C, PO, PE, P, M; each pair tests one flag,
// the odd one for set.
constexpr uint8_t condition_flag[4] = {Z80_FLAG_Z, Z80_FLAG_C, Z80_FLAG_PV, Z80_FLAG_S};

// What a taken conditional jump, call or return costs more than the same
// instruction not taken, given F and B before it; 0 for any other opcode.
constexpr uint32_t taken_extra(uint8_t op, uint8_t f, uint8_t b) {
    auto holds = [f](unsigned cc) { return ((f & condition_flag[cc >> 1]) != 0) == ((cc & 1) != 0); };
    if (op == 0x10) return b != 1 ? 5 : 0;                           // DJNZ
    if ((op & 0xE7) == 0x20) return holds((op >> 3) & 3) ? 5 : 0;   // JR cc
    if ((op & 0xC7) == 0xC0) return holds((op >> 3) & 7) ? 6 : 0;   // RET cc
    if ((op & 0xC7) == 0xC4) return holds((op >> 3) & 7) ? 7 : 0;   // CALL cc
    return 0;
}

// The repeating block instructions: ED B0-B3 and B8-BB.
bool repeats(uint8_t ed_op) { return (ed_op & 0xF4) == 0xB0; }

// What the passes of a repeating block instruction cost beyond the one
// pass its table entry holds. Every pass moves HL by one, so the passes are
// how far HL went: none when the step refused the transfer (LDIR with BC =
// 0 or a read-only destination), except that a CPIR or CPDR always compares
// and 65536 comparisons bring HL back where it was.
uint32_t repeat_extra(uint8_t ed_op, uint16_t hl_before) {
    bool down = ed_op & 0x08, compare = (ed_op & 3) == 1;
    uint32_t passes = uint16_t(down ? hl_before - _HL : _HL - hl_before);
    if (passes == 0 && compare) passes = 0x10000;
    return passes > 1 ? 21 * (passes - 1) : 0;
}

// The bytes at PC and what they cost before the step: the cost so far, and
// the ED byte that follows, if any, for the repeat count.
struct instruction {
    uint32_t cost;
    int ed_op;  // -1 unless the instruction is on the ED page
};

// The opcodes of the main page whose cost its table alone does not give:
// the prefixes and the conditional jumps, calls and returns.
constexpr std::array<bool, 256> make_main_special() {
    std::array<bool, 256> special{};
    for (unsigned op = 0; op < 256; op++)
        special[op] = op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD || taken_extra(uint8_t(op), 0, 0) ||
                      taken_extra(uint8_t(op), 0xFF, 0);
    return special;
}
constexpr std::array<bool, 256> main_special = make_main_special();

instruction decode_special(uint16_t pc, uint8_t op) {
    auto at = [pc](unsigned k) { return Z80_rd8(uint16_t(pc + k)); };
    // A chain of DD and FD bytes: 4 for each but the last, whose cost its
    // page holds. The step cuts a longer chain after Z80_MAX_PREFIXES.
    unsigned prefixes = 0;
    while ((op == 0xDD || op == 0xFD) && prefixes < unsigned(Z80_MAX_PREFIXES)) op = at(++prefixes);
    if (op == 0xDD || op == 0xFD) return {4 * prefixes, -1};
    uint32_t chain = prefixes ? 4 * (prefixes - 1) : 0;
    if (op == 0xED) {
        // DD ED: the DD is a wasted fetch before the ED instruction.
        uint8_t ed_op = at(prefixes + 1);
        return {(prefixes ? chain + 4 : 0) + ed_page[ed_op], ed_op};
    }
    if (op == 0xCB) {
        if (prefixes) return {chain + ddcb_cost(at(prefixes + 2)), -1};
        return {cb_page[at(1)], -1};
    }
    uint32_t cost = prefixes ? chain + index_page[op] : main_page[op];
    return {cost + taken_extra(op, _F, _B), -1};
}

// Most instructions are a single byte looked up on the main page.
inline instruction decode(uint16_t pc) {
    const uint8_t op = Z80_rd8(pc);
    if (!main_special[op]) return {main_page[op], -1};
    return decode_special(pc, op);
}

uint32_t acceptance_cost() { return __IM == 2 ? 19 : 13; }

}  // namespace

uint32_t Z80_tstep() {
    const uint32_t accepted = Z80_accepted;
    uint32_t cost = 4;
    if (halted) {
        Z80_vProcessor();
    } else {
        const uint16_t hl = _HL;
        const instruction ins = decode(_PC);
        Z80_vProcessor();
        cost = ins.cost;
        if (ins.ed_op >= 0 && repeats(uint8_t(ins.ed_op))) cost += repeat_extra(uint8_t(ins.ed_op), hl);
    }
    if (Z80_accepted != accepted) cost += acceptance_cost();
    return cost;
}
