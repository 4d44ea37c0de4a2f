// The processor's state, the step and the prefix handlers.
#include "cpu/z80_internal.h"
#include "host/vectors.h"

Z80_regfile Z80_regs;

void (*Z80_outp)(uint32_t port, uint32_t val);
uint32_t (*Z80_inp)(uint32_t port);

namespace {

// Memory full of prefixes must neither hang a step nor grow the host
// stack: a run of them is followed in a loop and cut after Z80_MAX_PREFIXES.
template <bool X>
[[gnu::noinline]] void run_index_prefixes(const uint8_t* at_pc, uint16_t pc, Z80_pair* sel, uint32_t left, unsigned a,
                                        unsigned f) {
    for (int count = 1;; count++) {
        _R = Z80_r_plus<X>(_R, 1);
        Z80_handler handler = Z80_iredirect[*at_pc];
        if (handler != Z80_prefix_dd<X> && handler != Z80_prefix_fd<X>) break;
        if (count == Z80_MAX_PREFIXES) {  // no handler ends the instruction
            const uint16_t next_pc = _PC;
            if (!Z80_end_instruction(at_pc, next_pc, sel, left, a, f)) return;
            const Z80_next next = Z80_next_instruction({at_pc, uint16_t(pc + 1)}, next_pc, left);
            Z80_JUMP_NEXT(next, a, f);
        }
        sel = handler == Z80_prefix_dd<X> ? &Z80_regs.IX : &Z80_regs.IY;
        _PC = uint16_t(pc + 1);
        at_pc = Z80_byte_after(at_pc, uint16_t(pc + 1));
        pc = uint16_t(pc + 1);
    }
    Z80_JUMP Z80_iredirect[*at_pc](at_pc, uint16_t(pc + 1), sel, left, a, f);
}

template <bool X>
[[gnu::always_inline]] inline void run_index_prefix(const uint8_t* at_pc, uint16_t pc, Z80_pair* sel, uint32_t left,
                                                    unsigned a, unsigned f) {
    const Z80_handler handler = Z80_iredirect[*at_pc];
    if (handler == Z80_prefix_dd<X> || handler == Z80_prefix_fd<X>)
        Z80_JUMP run_index_prefixes<X>(at_pc, pc, sel, left, a, f);
    const uint16_t next = uint16_t(pc + 1);
    _R = Z80_r_plus<X>(_R, 1);
    Z80_JUMP handler(at_pc, next, sel, left, a, f);
}

// Z80_set_exact chooses the step of its mode, so that neither tests the mode.
template <bool X>
__attribute__((hot)) void step() {
    if constexpr (X)
        if (__builtin_expect(Z80_regs.ei_delay | Z80_line, 0)) Z80_exact_boundary();
    _R = Z80_r_plus<X>(_R, 1);
    if (halted) {
        host_safe_point();
        return;
    }
    uint16_t pc = _PC;
    Z80_run_byte(Z80_host(pc), pc, Z80_redirect, &Z80_regs.HL, 0);
}

}  // namespace

void (*Z80_vProcessor)() = step<false>;
void (*const Z80_steps[2])() = {step<false>, step<true>};

// A real Z80 refreshes once more for the byte after CB or ED, and ignores a
// DD or FD before ED.
template <bool X>
void Z80_prefix_cb(const uint8_t* at, uint16_t pc, Z80_pair*, uint32_t left, unsigned a, unsigned f) {
    if constexpr (X) _R = Z80_r_plus<X>(_R, 1);
    const uint8_t* code = Z80_byte_after(at, pc);
    Z80_JUMP Z80_aredirect[*code](code, uint16_t(pc + 1), &Z80_regs.HL, left, a, f);
}

template <bool X>
void Z80_prefix_ed(const uint8_t* at, uint16_t pc, Z80_pair* sel, uint32_t left, unsigned a, unsigned f) {
    if constexpr (X) _R = Z80_r_plus<X>(_R, 1);
    const uint8_t* code = Z80_byte_after(at, pc);
    Z80_JUMP Z80_xredirect[*code](code, uint16_t(pc + 1), X ? &Z80_regs.HL : sel, left, a, f);
}

template <bool X>
void Z80_prefix_dd(const uint8_t* at, uint16_t pc, Z80_pair*, uint32_t left, unsigned a, unsigned f) {
    Z80_JUMP run_index_prefix<X>(Z80_byte_after(at, pc), pc, &Z80_regs.IX, left, a, f);
}

template <bool X>
void Z80_prefix_fd(const uint8_t* at, uint16_t pc, Z80_pair*, uint32_t left, unsigned a, unsigned f) {
    Z80_JUMP run_index_prefix<X>(Z80_byte_after(at, pc), pc, &Z80_regs.IY, left, a, f);
}

#define Z80_BOTH_MODES(name)                     \
    template void name<false>(Z80_HANDLER_ARGS); \
    template void name<true>(Z80_HANDLER_ARGS);
Z80_BOTH_MODES(Z80_prefix_cb)
Z80_BOTH_MODES(Z80_prefix_ed)
Z80_BOTH_MODES(Z80_prefix_dd)
Z80_BOTH_MODES(Z80_prefix_fd)
