// The processor's state, the step and the prefix handlers.
#include "cpu/z80_internal.h"
#include "host/vectors.h"

Z80_regfile Z80_regs;

uint32_t Z80_bpblock = 0;
uint32_t Z80_dmask = 0xFFFF;
uint8_t* Z80_mblocks[16];
uint32_t Z80_maccess[16];

void (*Z80_outp)(uint32_t port, uint32_t val);
uint32_t (*Z80_inp)(uint32_t port);

namespace {

// Memory full of prefixes must neither hang a step nor grow the host
// stack: a run of them is followed in a loop and cut after Z80_MAX_PREFIXES.
[[gnu::noinline]] void run_index_prefixes(const uint8_t* at_pc, uint16_t pc, Z80_pair* sel, uint32_t left) {
    for (int count = 1;; count++) {
        _R = uint8_t(_R + 1);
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
    uint16_t pc = _PC;
    Z80_run_byte(Z80_host(pc), pc, Z80_redirect, &Z80_regs.HL, 0);
}

void _CB(const uint8_t* at, uint16_t pc, Z80_pair*, uint32_t left) {
    Z80_JUMP Z80_aredirect[*at](Z80_operand_position(at, pc), uint16_t(pc + 1), &Z80_regs.HL, left);
}

void _ED(const uint8_t* at, uint16_t pc, Z80_pair* sel, uint32_t left) {
    Z80_JUMP Z80_xredirect[*at](Z80_operand_position(at, pc), uint16_t(pc + 1), sel, left);
}

void _DD(const uint8_t* at, uint16_t pc, Z80_pair*, uint32_t left) {
    Z80_JUMP run_index_prefix(at, pc, &Z80_regs.IX, left);
}

void _FD(const uint8_t* at, uint16_t pc, Z80_pair*, uint32_t left) {
    Z80_JUMP run_index_prefix(at, pc, &Z80_regs.IY, left);
}
