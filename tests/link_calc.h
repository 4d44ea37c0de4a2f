// The calculator of the link tests (fixtures/link_calc.asm) in 64 KB of
// flat RAM, its port 7 wired to the link port, run on emulated time: one
// tick of the 200 Hz clock per 30,000 T-states, passed on to the cable.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "cpu/z80_tstates.h"
#include "machine/link.h"
#include "machine/link_packet.h"
#include "tests/z80_fixture.h"

namespace linktest {

// Its configuration bytes and areas, as link_calc.asm places them.
constexpr uint16_t mode = 0x8000, idle = 0x8001, refuse = 0x8002, corrupt = 0x8003, eots = 0x8004, always_err = 0x8005,
                   log_ptr = 0x8006, var_pkt = 0x8100, data_pkt = 0x8200, log = 0x9000;
constexpr uint32_t tstates_per_tick = 30000;

inline void port_out(uint32_t port, uint32_t value) {
    if ((port & 0xFF) == 7) TI86_link_write(uint8_t(value));
}
inline uint32_t port_in(uint32_t port) { return (port & 0xFF) == 7 ? TI86_link_read() : 0xFF; }

// Flat RAM with the fixture at 0 and the port hooks on the link.
inline void load_calculator() {
    z80test::reset();
    FILE* f = fopen(LORVANE_LINK_CALC, "rb");
    ASSERT_NE(f, nullptr) << LORVANE_LINK_CALC;
    const size_t n = fread(z80test::ram, 1, 0x8000, f);
    fclose(f);
    ASSERT_GT(n, 0u);
    Z80_outp = port_out;
    Z80_inp = port_in;
}

// Runs until `done` holds (looked at once per tick) or `ticks` have passed;
// the emulated T-states it took.
inline uint64_t run(long ticks, const std::function<bool()>& done) {
    uint64_t spent = 0;
    uint32_t since_tick = 0;
    for (long t = 0; t < ticks;) {
        since_tick += Z80_tstep();
        if (since_tick >= tstates_per_tick) {
            since_tick -= tstates_per_tick;
            spent += tstates_per_tick;
            TI86_link_tick();
            t++;
            if (done()) break;
        }
    }
    return spent + since_tick;
}

// What the fixture received, from the log.
inline std::vector<uint8_t> logged() {
    const uint16_t end = z80test::word(log_ptr);
    return std::vector<uint8_t>(z80test::ram + log, z80test::ram + end);
}

// Puts a packet without its checksum at `addr`, as the fixture sends from.
inline void place_packet(uint16_t addr, uint8_t command, const std::vector<uint8_t>& data) {
    const uint8_t head[] = {0x86, command, uint8_t(data.size()), uint8_t(data.size() >> 8)};
    for (uint8_t b : head) z80test::ram[addr++] = b;
    for (uint8_t b : data) z80test::ram[addr++] = b;
}

}  // namespace linktest
