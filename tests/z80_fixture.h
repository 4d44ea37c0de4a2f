// A bare machine for processor tests: 64 KB of RAM in four writable 16 KB
// banks, port hooks that record what they are given, and registers cleared.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "cpu/z80.h"

namespace z80test {

inline uint8_t ram[0x10000];
inline std::vector<std::pair<uint32_t, uint32_t>> outs;  // (port, value) of every OUT
inline std::vector<uint32_t> ins;                         // port of every IN
inline uint32_t in_value = 0xFF;                          // what every IN reads

inline void record_out(uint32_t port, uint32_t val) { outs.emplace_back(port, val); }
inline uint32_t record_in(uint32_t port) {
    ins.push_back(port);
    return in_value;
}

// Clears registers, memory and port records; maps the 64 KB flat, writable.
inline void reset() {
    std::memset(&Z80_regs, 0, sizeof Z80_regs);
    std::memset(ram, 0, sizeof ram);
    Z80_bpblock = 14;
    Z80_dmask = 0x3FFF;
    for (int i = 0; i < 16; i++) {
        Z80_mblocks[i] = i < 4 ? ram + i * 0x4000 : nullptr;
        Z80_maccess[i] = i < 4 ? 1 : 0;
    }
    Z80_outp = record_out;
    Z80_inp = record_in;
    outs.clear();
    ins.clear();
    in_value = 0xFF;
}

// Makes a bank refuse writes.
inline void refuse(int bank) { Z80_maccess[bank] = 0; }

// Puts bytes into memory from addr on (wrapping at 64 KB).
inline void load(uint16_t addr, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) ram[addr++] = b;
}

inline uint16_t word(uint16_t addr) { return uint16_t(ram[addr] | ram[uint16_t(addr + 1)] << 8); }

// Runs n instruction steps.
inline void step(int n = 1) {
    while (n-- > 0) Z80_vProcessor();
}

}  // namespace z80test
