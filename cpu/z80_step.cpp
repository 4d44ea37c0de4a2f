// The processor's state, and the step that runs one instruction.
//
// A step counts R, fetches the opcode through the bank table, works out the
// operand position (the host address of the byte after the opcode) and calls
// the handler that the main page's table holds, with HL as the index
// selector. Prefix bytes are handlers of their own: CB and ED fetch one more
// byte and dispatch through their page; DD and FD switch the selector to IX
// or IY and dispatch through the index page.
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
// host stack, so the run is followed in a loop and cut after this many
// prefixes; the rest are taken up by the next step.
constexpr int max_prefixes_per_step = 256;

void run_index_prefixes(Z80_pair* sel) {
    for (int count = 1;; count++) {
        _R = uint8_t(_R + 1);  // every DD or FD byte refreshes once more
        uint16_t pc = _PC;
        uint8_t opcode = Z80_rd8(pc);
        Z80_handler handler = Z80_iredirect[opcode];
        if (handler == _DD || handler == _FD) {
            if (count == max_prefixes_per_step) return;
            sel = handler == _DD ? &Z80_regs.IX : &Z80_regs.IY;
            _PC = uint16_t(pc + 1);
            continue;
        }
        pc = uint16_t(pc + 1);
        _PC = pc;
        handler(Z80_host(pc), sel);
        return;
    }
}

}  // namespace

__attribute__((hot)) void Z80_vProcessor() {
    _R = uint8_t(_R + 1);
    if (!halted) {
        uint16_t pc = _PC;
        uint8_t opcode = Z80_rd8(pc);
        pc = uint16_t(pc + 1);
        _PC = pc;
        Z80_redirect[opcode](Z80_host(pc), &Z80_regs.HL);
    }
    // Ticks are serviced here, between two instructions, never inside one.
    host_safe_point();
}

// CB: the selector stays HL (DD CB has its own handler on the index page).
void _CB(const uint8_t* op, Z80_pair*) {
    uint8_t opcode = Z80_imm8(op);
    Z80_aredirect[opcode](Z80_host(_PC), &Z80_regs.HL);
}

// ED keeps the selector, so DD ED 42 is SBC IX,BC.
void _ED(const uint8_t* op, Z80_pair* sel) {
    uint8_t opcode = Z80_imm8(op);
    Z80_xredirect[opcode](Z80_host(_PC), sel);
}

void _DD(const uint8_t*, Z80_pair*) { run_index_prefixes(&Z80_regs.IX); }

void _FD(const uint8_t*, Z80_pair*) { run_index_prefixes(&Z80_regs.IY); }
