// A bare machine for processor tests: 64 KB of RAM in four writable 16 KB
// banks, port hooks that record what they are given, and registers cleared.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "cpu/z80.h"

namespace z80test {

inline uint8_t ram[0x10000];
// A page of its own that a test can map into a bank, so that the host
// byte behind one bank differs from the first byte of the next bank.
inline uint8_t spare[0x4000];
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
    std::memset(spare, 0, sizeof spare);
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

// ---- Instruction tests as data ----------------------------------------------

// Flag bits, short for the tables.
constexpr uint8_t fS = Z80_FLAG_S, fZ = Z80_FLAG_Z, f5 = Z80_FLAG_5, fH = Z80_FLAG_H, f3 = Z80_FLAG_3,
                  fV = Z80_FLAG_PV, fN = Z80_FLAG_N, fC = Z80_FLAG_C;

constexpr uint16_t af(uint8_t a, uint8_t f) { return uint16_t(a << 8 | f); }

// The registers a case sets and checks. The code of a case is placed at pc,
// 0x8000 (bank 2) unless the case says otherwise.
struct Regs {
    uint16_t af = 0, bc = 0, de = 0, hl = 0, sp = 0, pc = 0x8000, ix = 0, iy = 0;
};

// A memory byte a case puts in place and the value it expects afterwards.
struct MemByte {
    uint16_t addr;
    uint8_t before, after;
};

struct Case {
    const char* name;
    std::vector<uint8_t> code;
    Regs in, out;
    std::vector<MemByte> mem = {};
    int refused_bank = -1;  // a bank made read-only for the case
    int steps = 1;
};

inline void set_regs(const Regs& r) {
    _AF = r.af, _BC = r.bc, _DE = r.de, _HL = r.hl;
    _SP = r.sp, _PC = r.pc, _IX = r.ix, _IY = r.iy;
}

inline Regs get_regs() { return Regs{_AF, _BC, _DE, _HL, _SP, _PC, _IX, _IY}; }

// Hex text of the registers, so a failing case shows all of them at once.
inline std::string show(const Regs& r) {
    char text[96];
    std::snprintf(text, sizeof text, "AF=%04X BC=%04X DE=%04X HL=%04X SP=%04X PC=%04X IX=%04X IY=%04X",
                  r.af, r.bc, r.de, r.hl, r.sp, r.pc, r.ix, r.iy);
    return text;
}

// Runs every case on a fresh machine and compares registers and memory.
inline void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        uint16_t at = c.in.pc;
        for (uint8_t b : c.code) ram[at++] = b;
        for (const MemByte& m : c.mem) ram[m.addr] = m.before;
        if (c.refused_bank >= 0) refuse(c.refused_bank);
        set_regs(c.in);
        step(c.steps);
        EXPECT_EQ(show(c.out), show(get_regs()));
        for (const MemByte& m : c.mem) EXPECT_EQ(m.after, ram[m.addr]) << "at " << std::hex << m.addr;
    }
}

}  // namespace z80test
