// A bare machine for processor tests: 64 KB of RAM in four writable 16 KB
// banks, port hooks that record what they are given, and registers cleared;
// and the one runner of every opcode page's tables of cases.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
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
    Z80_map_flat(ram);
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
                  fV = Z80_FLAG_PV, fN = Z80_FLAG_N, fC = Z80_FLAG_C, f53 = f5 | f3;

constexpr uint16_t af(uint8_t a, uint8_t f) { return uint16_t(a << 8 | f); }

// The register pairs, as whole-set cases give them. The code of a case is
// placed at pc, 0x8000 (bank 2) unless the case says otherwise.
struct Regs {
    uint16_t af = 0, bc = 0, de = 0, hl = 0, sp = 0, pc = 0x8000, ix = 0, iy = 0;
};

// A memory byte a case puts in place and the value it expects afterwards.
struct MemByte {
    uint16_t addr;
    uint8_t before, after;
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

// What a case puts in place before its steps and checks after them.
enum Field {
    A, F, B, C, D, E, H, L, IXH, IXL,  // byte registers
    AF, BC, DE, HL, IX, IY, SP, PC,    // register pairs
    R, I, IM, IFF1, IFF2, TMPV,        // the rest of the processor's state
    MEM,        // value: the byte; arg: its address
    FLAGS,      // value: bits that must be set; arg: bits that must be clear
    IN_VALUE,   // (before) what the first input reads; each later one reads 1 more
    INS,        // number of inputs
    IN_PORT,    // value: port of input number arg
    OUTS,       // number of outputs
    OUT_PORT,   // value: port of output number arg
    OUT_VALUE,  // value: value of output number arg
};
inline const char* const field_names[] = {
    "A", "F", "B", "C", "D", "E", "H", "L", "IXH", "IXL",
    "AF", "BC", "DE", "HL", "IX", "IY", "SP", "PC",
    "R", "I", "IM", "IFF1", "IFF2", "tmpv",
    "memory", "flags", "input value", "inputs", "input port", "outputs", "output port", "output value"};
static_assert(std::size(field_names) == OUT_VALUE + 1, "a name for every field");

struct Item {
    Field field;
    uint32_t value;
    uint32_t arg = 0;
};
inline Item mem(uint16_t addr, uint8_t v) { return {MEM, v, addr}; }
inline Item flags(uint8_t set, uint8_t clear) { return {FLAGS, set, clear}; }
inline Item in_port(uint32_t n, uint32_t port) { return {IN_PORT, port, n}; }
inline Item out(uint32_t n, uint32_t port) { return {OUT_PORT, port, n}; }

// A case: bytes placed where PC starts (0 unless `before` sets PC), the
// state put in place, the state expected after the steps. Registers that
// `after` does not name (FLAGS names F) must keep their value, and PC must
// end just past the code; R is left to the cases that name it.
struct Case {
    const char* what;
    std::vector<uint8_t> code;
    std::vector<Item> before;
    std::vector<Item> after;
    std::vector<int> refused_banks = {};  // banks made read-only for the case
    void (*prepare)() = nullptr;          // for a mapping the plain fixture lacks
    int steps = 1;
    std::vector<Field> unchecked = {};    // registers left out of the unchanged check
};

inline uint8_t* byte_of(Field f) {
    switch (f) {
        case A: return &_A;
        case F: return &_F;
        case B: return &_B;
        case C: return &_C;
        case D: return &_D;
        case E: return &_E;
        case H: return &_H;
        case L: return &_L;
        case IXH: return &__XH;
        case IXL: return &__XL;
        case R: return &_R;
        case I: return &_I;
        case IM: return &__IM;
        case IFF1: return &__IFF1;
        case IFF2: return &__IFF2;
        case TMPV: return &tmpv;
        default: return nullptr;
    }
}

inline uint16_t* word_of(Field f) {
    switch (f) {
        case AF: return &_AF;
        case BC: return &_BC;
        case DE: return &_DE;
        case HL: return &_HL;
        case IX: return &_IX;
        case IY: return &_IY;
        case SP: return &_SP;
        case PC: return &_PC;
        default: return nullptr;
    }
}

// Each input reads one more than the one before, so the order of the bytes
// an INIR stores shows.
inline uint32_t counting_in(uint32_t port) {
    ins.push_back(port);
    return in_value + uint32_t(ins.size() - 1);
}

inline void put(const Item& it) {
    if (it.field == MEM) ram[it.arg] = uint8_t(it.value);
    else if (it.field == IN_VALUE) in_value = it.value;
    else if (uint16_t* w = word_of(it.field)) *w = uint16_t(it.value);
    else if (uint8_t* b = byte_of(it.field)) *b = uint8_t(it.value);
    else ADD_FAILURE() << field_names[it.field] << " cannot be put in place";
}

inline uint32_t get(const Item& it) {
    switch (it.field) {
        case MEM: return ram[it.arg];
        case INS: return uint32_t(ins.size());
        case OUTS: return uint32_t(outs.size());
        case IN_PORT: return it.arg < ins.size() ? ins[it.arg] : ~0u;
        case OUT_PORT: return it.arg < outs.size() ? outs[it.arg].first : ~0u;
        case OUT_VALUE: return it.arg < outs.size() ? outs[it.arg].second : ~0u;
        default:
            if (uint16_t* w = word_of(it.field)) return *w;
            if (uint8_t* b = byte_of(it.field)) return *b;
            ADD_FAILURE() << field_names[it.field] << " cannot be read";
            return ~0u;
    }
}

inline void expect(const Item& it) {
    if (it.field == FLAGS) {
        EXPECT_EQ(_F & it.value, it.value) << std::hex << "flags 0x" << it.value << " should be set, F=0x" << int(_F);
        EXPECT_EQ(_F & it.arg, 0u) << std::hex << "flags 0x" << it.arg << " should be clear, F=0x" << int(_F);
        return;
    }
    uint32_t now = get(it);
    testing::Message what;
    what << field_names[it.field] << std::hex;
    if (it.field == MEM) what << " at " << it.arg;
    if (it.field == IN_PORT || it.field == OUT_PORT || it.field == OUT_VALUE) what << " of number " << it.arg;
    EXPECT_EQ(now, it.value) << what << ": 0x" << std::hex << now << ", expected 0x" << it.value << "\n  "
                             << show(get_regs());
}

// Whether an expectation on `named` already covers register f.
inline bool covers(Field named, Field f) {
    switch (named) {
        case FLAGS: return f == F;
        case AF: return f == A || f == F;
        case BC: return f == B || f == C;
        case DE: return f == D || f == E;
        case HL: return f == H || f == L;
        case IX: return f == IXH || f == IXL;
        default: return named == f;
    }
}

// The registers a case expects unchanged unless it names them (PC: just
// past the code). Pairs are kept by their halves, so that naming one half
// still checks the other.
inline constexpr Field kept[] = {A, F, B, C, D, E, H, L, IXH, IXL, IY, SP, PC, I, IM, IFF1, IFF2, TMPV};

// Runs one case on a fresh machine and compares what it names, then the
// registers it does not name.
inline void run_case(const Case& c) {
    SCOPED_TRACE(c.what);
    reset();
    Z80_inp = counting_in;
    uint16_t start = 0;
    for (const Item& it : c.before) {
        if (it.field == PC) start = uint16_t(it.value);
    }
    uint16_t at = start;
    for (uint8_t b : c.code) ram[at++] = b;
    for (const Item& it : c.before) put(it);
    for (int bank : c.refused_banks) refuse(bank);
    if (c.prepare) c.prepare();
    uint32_t was[std::size(kept)];
    for (size_t i = 0; i < std::size(kept); i++) was[i] = get({kept[i], 0});
    step(c.steps);
    for (const Item& it : c.after) expect(it);
    for (size_t i = 0; i < std::size(kept); i++) {
        bool named = false;
        for (const Item& it : c.after) named |= covers(it.field, kept[i]);
        for (Field f : c.unchecked) named |= f == kept[i];
        if (named) continue;
        if (kept[i] == PC) {
            EXPECT_EQ(_PC, uint16_t(start + c.code.size())) << "PC should end just past the code";
        } else {
            EXPECT_EQ(get({kept[i], 0}), was[i]) << field_names[kept[i]] << " should not change";
        }
    }
}

inline void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) run_case(c);
}

// ---- Cases as whole register sets -------------------------------------------

// A case that gives every register pair before and after, for tables where
// most instructions touch several of them.
struct RegsCase {
    const char* name;
    std::vector<uint8_t> code;
    Regs in, out;
    std::vector<MemByte> mem = {};
    int refused_bank = -1;  // a bank made read-only for the case
    int steps = 1;
};

inline std::vector<Item> items_of(const Regs& r) {
    return {{AF, r.af}, {BC, r.bc}, {DE, r.de}, {HL, r.hl}, {SP, r.sp}, {PC, r.pc}, {IX, r.ix}, {IY, r.iy}};
}

// Runs whole-set cases through the same runner as the named ones. Regs has
// no place for tmpv, where a refused read-modify-write leaves its result,
// so these cases leave it to the named ones.
inline void run_regs_cases(const std::vector<RegsCase>& cases) {
    for (const RegsCase& c : cases) {
        Case named{c.name, c.code, items_of(c.in), items_of(c.out)};
        named.unchecked = {TMPV};
        for (const MemByte& m : c.mem) {
            named.before.push_back(mem(m.addr, m.before));
            named.after.push_back(mem(m.addr, m.after));
        }
        if (c.refused_bank >= 0) named.refused_banks.push_back(c.refused_bank);
        named.steps = c.steps;
        run_case(named);
    }
}

// ---- The CB page's operations -----------------------------------------------

// The result of the operation a CB byte names (also after DD CB d or FD CB
// d), on v with carry c in. BIT leaves v.
inline uint8_t cb_result(uint8_t op, uint8_t v, bool c) {
    uint8_t bit = uint8_t(1 << ((op >> 3) & 7));
    switch (op >> 6) {
        case 1: return v;
        case 2: return uint8_t(v & ~bit);
        case 3: return uint8_t(v | bit);
    }
    switch (op >> 3) {
        case 0: return uint8_t(v << 1 | v >> 7);
        case 1: return uint8_t(v >> 1 | v << 7);
        case 2: return uint8_t(v << 1 | c);
        case 3: return uint8_t(v >> 1 | c << 7);
        case 4: return uint8_t(v << 1);
        case 5: return uint8_t(v >> 1 | (v & 0x80));
        case 6: return uint8_t(v << 1 | 1);
        default: return uint8_t(v >> 1);
    }
}

}  // namespace z80test
