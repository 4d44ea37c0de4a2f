// The batch entry: a series of chains of handlers that jump to each other.
// A chain is short because an unoptimised build makes those jumps calls,
// with a frame per instruction until the chain ends.
#include <algorithm>

#include "cpu/z80_internal.h"
#include "host/vectors.h"

uint8_t Z80_stop = 0;
uint32_t Z80_r_base = 0;
uint8_t Z80_q_before = 0;

void Z80_make_fetch_table() {
    for (unsigned k = 0; k < 16; k++) {
        const unsigned start = k << 12;
        Z80_fetch_base[k] = reinterpret_cast<uintptr_t>(Z80_mblocks[start >> Z80_bpblock]) + (start & Z80_dmask) - start;
    }
}

namespace {

constexpr uint32_t max_chain = 256;

uint32_t chain_unrun = 0;

void settle_r(uint32_t left) {
    if (Z80_exact_on)
        Z80_settle_r<true>(left);
    else
        Z80_settle_r<false>(left);
}

// A serviced tick ends the batch: its interrupt may have ended the halt.
uint32_t halted_passes(uint32_t n) {
    for (uint32_t pass = 1;; pass++) {
        _R = Z80_exact_on ? Z80_r_plus<true>(_R, 1) : uint8_t(_R + 1);
        if (host_ticks_pending.load(std::memory_order_relaxed)) {
            host_service_pending();
            return pass;
        }
        if (pass == n) return pass;
    }
}

void write_back(uint16_t pc, unsigned a, unsigned f) {
    _PC = pc;
    _A = uint8_t(a);
    _F = uint8_t(f);
}

// With PC, A and F written back and `left` instructions of the chain unrun.
void service_and_end(uint32_t left) {
    chain_unrun = left;
    settle_r(left);
    Z80_stop |= Z80_STOP_BATCH;
    host_service_pending();
}

}  // namespace

void Z80_end_batch() { Z80_stop |= Z80_STOP_BATCH; }

void Z80_end_chain(const uint8_t*, uint16_t pc, Z80_pair*, uint32_t left, unsigned a, unsigned f) {
    write_back(pc, a, f);
    chain_unrun = left;
}

void Z80_service_and_end_batch(const uint8_t*, uint16_t pc, Z80_pair*, uint32_t left, unsigned a, unsigned f) {
    write_back(pc, a, f);
    service_and_end(left);
}

void Z80_service_at_count_end() { service_and_end(0); }

namespace {

[[maybe_unused]] void start_chain(unsigned pc, uint32_t left) { Z80_start_instruction(pc, left); }

void start_loop(unsigned pc, uint32_t left) { Z80_loop_chains[Z80_exact_on](pc, left); }

// Under -exact each chain starts at a boundary where an interrupt may be
// accepted; a chain that ends EI's delay runs one instruction only.
template <void (&start)(unsigned pc, uint32_t left)>
uint32_t run_chains(uint32_t n) {
    uint32_t done = 0;
    Z80_stop = 0;
    Z80_make_fetch_table();
    while (done < n && !(Z80_stop & Z80_STOP_BATCH)) {
        uint32_t chain = std::min(n - done, max_chain);
        if (Z80_exact_on && Z80_exact_boundary()) chain = 1;
        // A tick pending before an instruction is serviced after it.
        if (host_ticks_pending.load(std::memory_order_relaxed)) chain = 1;
        Z80_stop = 0;
        if (halted) {
            done += halted_passes(n - done);
            break;
        }
        chain_unrun = 0;
        Z80_r_base = chain;  // so that the first instruction makes one started
        start(_PC, chain - 1);
        settle_r(chain_unrun);
        Z80_r_base = 0;
        done += chain - chain_unrun;
    }
    Z80_stop = 0;
    return done;
}

}  // namespace

uint32_t Z80_run(uint32_t n) {
#ifdef LORVANE_LOOP_DISPATCH
    return run_chains<start_loop>(n);
#else
    return run_chains<start_chain>(n);
#endif
}
uint32_t Z80_run_loop(uint32_t n) { return run_chains<start_loop>(n); }
