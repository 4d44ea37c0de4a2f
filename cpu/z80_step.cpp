// The processor's state, and the step that runs one instruction.
//
// A step counts R, fetches the opcode through the bank table, works out the
// operand position (the host address of the byte after the opcode) and hands
// over to the handler that the main page's table holds, with HL as the index
// selector; the handler ends the step with the safe point (z80_internal.h).
// Prefix bytes are handlers of their own: CB and ED fetch one more byte and
// dispatch through their page; DD and FD switch the selector to IX or IY and
// dispatch through the index page.
#include "cpu/z80_internal.h"
#include "host/vectors.h"

Z80_regfile Z80_regs;

// No usable mapping until the calculator fills the table before the first
// instruction: every bank null and read-only.
uint32_t Z80_bpblock = 0;
uint32_t Z80_dmask = 0xFFFF;
uint8_t* Z80_mblocks[16];
uint32_t Z80_maccess[16];

void (*Z80_outp)(uint32_t port, uint32_t val);
uint32_t (*Z80_inp)(uint32_t port);

namespace {

// A run of DD and FD bytes is one instruction whose last prefix picks the
// register. Memory full of prefixes must neither hang a step nor grow the
// host stack, so the run is followed in a loop and cut after
// Z80_MAX_PREFIXES; the rest are taken up by the next step.
[[gnu::noinline]] void run_index_prefixes(const uint8_t* at_pc, uint16_t pc, Z80_pair* sel, uint32_t left) {
    for (int count = 1;; count++) {
        _R = uint8_t(_R + 1);  // every DD or FD byte refreshes once more
        Z80_handler handler = Z80_iredirect[*at_pc];
        if (handler != _DD && handler != _FD) break;
        if (count == Z80_MAX_PREFIXES) {  // no handler ends the instruction
            const uint16_t next_pc = _PC;
            if (!Z80_end_instruction(left)) return;
            const Z80_next next = Z80_next_instruction({at_pc, pc}, next_pc, left);
            Z80_JUMP_NEXT(next);
        }
        sel = handler == _DD ? &Z80_regs.IX : &Z80_regs.IY;
        _PC = uint16_t(pc + 1);
        at_pc = Z80_operand_position(at_pc, pc);
        pc = uint16_t(pc + 1);
    }
    Z80_JUMP Z80_iredirect[*at_pc](Z80_operand_position(at_pc, pc), uint16_t(pc + 1), sel, left);
}

// Almost every prefix is a single one: its instruction goes on at once, and
// only a second prefix takes the loop above.
[[gnu::always_inline]] inline void run_index_prefix(const uint8_t* at_pc, uint16_t pc, Z80_pair* sel, uint32_t left) {
    const Z80_handler handler = Z80_iredirect[*at_pc];
    if (handler == _DD || handler == _FD) Z80_JUMP run_index_prefixes(at_pc, pc, sel, left);
    const uint16_t next = uint16_t(pc + 1);
    _R = uint8_t(_R + 1);
    Z80_JUMP handler(Z80_operand_position(at_pc, pc), next, sel, left);
}

}  // namespace

__attribute__((hot)) void Z80_vProcessor() {
    _R = uint8_t(_R + 1);
    if (halted) {
        host_safe_point();
        return;
    }
    // The handler ends the step with the safe point, so ticks are serviced
    // between two instructions, never inside one; this is a jump to it.
    uint16_t pc = _PC;
    Z80_run_byte(Z80_host(pc), pc, Z80_redirect, &Z80_regs.HL, 0);
}

// The prefixes take the byte at their operand position as the next opcode.
// CB: the selector stays HL (DD CB has its own handler on the index page).
void _CB(const uint8_t* at, uint16_t pc, Z80_pair*, uint32_t left) {
    Z80_JUMP Z80_aredirect[*at](Z80_operand_position(at, pc), uint16_t(pc + 1), &Z80_regs.HL, left);
}

// ED keeps the selector, so DD ED 42 is SBC IX,BC.
void _ED(const uint8_t* at, uint16_t pc, Z80_pair* sel, uint32_t left) {
    Z80_JUMP Z80_xredirect[*at](Z80_operand_position(at, pc), uint16_t(pc + 1), sel, left);
}

void _DD(const uint8_t* at, uint16_t pc, Z80_pair*, uint32_t left) {
    Z80_JUMP run_index_prefix(at, pc, &Z80_regs.IX, left);
}

void _FD(const uint8_t* at, uint16_t pc, Z80_pair*, uint32_t left) {
    Z80_JUMP run_index_prefix(at, pc, &Z80_regs.IY, left);
}
