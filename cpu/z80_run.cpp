// The batch entry: up to n instructions in one call, for the plain run.
//
// A batch is a series of chains. Each chain starts with an ordinary step;
// its handler, instead of returning, starts the next instruction itself
// (z80_internal.h) until the chain has run its length, so the instructions
// of a chain follow each other without a return or a loop in between. The
// handlers jump to each other as tail calls. Where a compiler makes them
// plain calls (an unoptimised build), every instruction of a chain keeps a
// frame on the host stack until the chain ends, which is why a chain is
// short; in an optimised build the return at its end is one in hundreds of
// instructions.
//
// A batch ends early, always between two instructions: after HALT, after an
// instruction at whose end pending ticks were serviced, and after an
// instruction during which a port hook called Z80_end_batch. Halted passes
// count R and service ticks exactly as halted steps do.
#include <algorithm>

#include "cpu/z80_internal.h"
#include "host/vectors.h"

uint32_t Z80_chain_left = 0;

namespace {

constexpr uint32_t max_chain = 256;

// What Z80_end_batch took from the running chain, and whether the batch
// is over.
uint32_t chain_dropped = 0;
bool batch_ended = false;

// Halted steps, up to n of them: each counts R and is a safe point, where a
// serviced tick ends the batch (its interrupt may have ended the halt).
uint32_t halted_passes(uint32_t n) {
    for (uint32_t pass = 1;; pass++) {
        _R = uint8_t(_R + 1);
        if (host_ticks_pending.load(std::memory_order_relaxed)) {
            host_service_pending();
            return pass;
        }
        if (pass == n) return pass;
    }
}

}  // namespace

void Z80_end_batch() {
    chain_dropped += Z80_chain_left;
    Z80_chain_left = 0;
    batch_ended = true;
}

void Z80_service_and_end_batch() {
    host_service_pending();
    Z80_end_batch();
}

uint32_t Z80_run(uint32_t n) {
    uint32_t done = 0;
    batch_ended = false;
    while (done < n && !batch_ended) {
        if (halted) return done + halted_passes(n - done);
        const uint32_t chain = std::min(n - done, max_chain);
        Z80_chain_left = chain - 1;
        chain_dropped = 0;
        Z80_vProcessor();
        done += chain - Z80_chain_left - chain_dropped;
        Z80_chain_left = 0;
    }
    return done;
}
