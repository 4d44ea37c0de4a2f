// Maskable interrupts: one attempt per host tick, between two steps.
#include "cpu/z80_internal.h"
#include "host/vectors.h"

uint32_t Z80_accepted = 0;

namespace {

host_handler old_vector;

// A refused stack keeps SP lowered and PC where it was.
bool push_return_address() {
    _SP = uint16_t(_SP - 2);
    return Z80_wr16(_SP, _PC);
}

void accept() {
    if (!__IFF1) return;  // lost, not held: the next tick tries again
    Z80_accepted++;
    __IFF2 = __IFF1;
    __IFF1 = 0;
    halted = 0;
    switch (__IM) {
        case 1:
            if (push_return_address()) _PC = 0x0038;
            break;
        case 2: {
            // No device puts a byte on the bus: the vector's low byte is 0.
            uint16_t target = Z80_rd16(uint16_t(_I << 8));
            if (push_return_address()) _PC = target;
            break;
        }
        default:
            // Mode 0 takes no instruction from the bus: execution goes on
            // at PC, after a HALT with the instruction that follows it.
            break;
    }
}

// Nothing drives the TI-86's data bus in the acknowledgement (its notes say
// only that the byte can be anything): undriven it reads 0xFF, which mode 0
// executes as RST 38 and mode 2 takes as the vector's low byte.
void accept_exact() {
    Z80_accepted++;
    __IFF1 = __IFF2 = 0;
    halted = 0;
    _R = Z80_r_plus<true>(_R, 1);
    uint16_t target = 0x0038;
    if (__IM == 2) target = Z80_rd16(uint16_t(_I << 8 | 0xFF));
    Z80_push<true>(_PC);
    _PC = _WZ = target;
}

}  // namespace

bool Z80_exact_boundary() {
    if (Z80_regs.ei_delay) {
        Z80_regs.ei_delay = 0;
        return true;
    }
    if (Z80_line && __IFF1) accept_exact();
    return false;
}

void Z80_interrupt() {
    if (!Z80_exact_on)
        accept();
    else if (__IFF1)
        accept_exact();
}

void Z80_interrupthandler() {
    if (interrupts && !Z80_exact_on) accept();
    if (old_vector) old_vector();
}

int initZ80() {
    old_vector = host_get_vector(HOST_TIMER_VECTOR);
    host_set_vector(HOST_TIMER_VECTOR, Z80_interrupthandler);
    return 0;
}

void closeZ80() { host_set_vector(HOST_TIMER_VECTOR, old_vector); }
