// Where the instruction at PC is about to write memory, worked out from
// its bytes and the registers before it runs, as this processor executes
// it. The watches use it to see a write that leaves a byte as it was,
// which comparing the bytes cannot. Only the watched runs ("g" and "n")
// ask, so the processor's own writes pay nothing for it.
//
// A write through a read-only bank is refused by the processor and is no
// write; a block transfer is guarded once, at its first byte.
#include "cpu/z80.h"
#include "debugger/console.h"
#include "debugger/debug.h"

namespace {

bool writable(uint16_t addr) { return Z80_maccess[addr >> 14] != 0; }

struct Reader {
    uint16_t at;
    uint8_t next() { return debug_peek(at++); }
    uint16_t word() {
        const uint8_t lo = next();
        return uint16_t(lo | next() << 8);
    }
};

// Condition field cc of the conditional calls: NZ Z NC C PO PE P M.
bool condition(unsigned cc) {
    static const uint8_t flag[4] = {Z80_FLAG_Z, Z80_FLAG_C, Z80_FLAG_PV, Z80_FLAG_S};
    const bool set = (_F & flag[cc >> 1]) != 0;
    return (cc & 1) ? set : !set;
}

struct Spans {
    XdebugSpan* out;
    unsigned n = 0;
    // One span, refused when the bank of `guard` (its first byte written)
    // is read-only.
    void add(uint16_t addr, uint32_t length, uint16_t guard) {
        if (length && writable(guard)) out[n++] = {addr, length};
    }
    void add(uint16_t addr, uint32_t length) { add(addr, length, addr); }
};

void ed_page(Reader& r, Spans& s) {
    const uint8_t op = r.next();
    const uint32_t bc = _BC;
    const uint32_t b = _B ? _B : 256;
    switch (op) {
        case 0x43:
        case 0x53:
        case 0x63:
        case 0x73: s.add(r.word(), 2); break;  // ld (nn),rr
        case 0x67:
        case 0x6F: s.add(_HL, 1); break;  // rrd, rld
        case 0xA0:
        case 0xA8: s.add(_DE, 1); break;                           // ldi, ldd
        case 0xB0: s.add(_DE, bc); break;                          // ldir
        case 0xB8: s.add(uint16_t(_DE - bc + 1), bc, _DE); break;  // lddr
        case 0xA2:
        case 0xAA: s.add(_HL, 1); break;                         // ini, ind
        case 0xB2: s.add(_HL, b); break;                         // inir
        case 0xBA: s.add(uint16_t(_HL - b + 1), b, _HL); break;  // indr
        default: break;
    }
}

}  // namespace

unsigned xdebug_writes_at_pc(XdebugSpan out[2]) {
    Spans s{out};
    if (halted) return 0;  // a halted step only counts R
    Reader r{_PC};
    uint8_t op = r.next();
    uint16_t index = 0;
    bool indexed = false;
    for (unsigned prefixes = 0; (op == 0xDD || op == 0xFD) && prefixes < 256; prefixes++) {
        indexed = true;
        index = op == 0xDD ? _IX : _IY;
        op = r.next();
    }
    if (op == 0xDD || op == 0xFD) return 0;  // a run of prefixes cut short
    if (op == 0xED) {
        ed_page(r, s);
        return s.n;
    }
    // The memory operand: (HL), or (IX+d) with the displacement next.
    auto memory = [&]() -> uint16_t { return indexed ? uint16_t(index + int8_t(r.next())) : _HL; };
    if (op == 0xCB) {
        const uint16_t addr = memory();
        const uint8_t cb = r.next();
        // Only the memory forms write, and BIT never does; the DDCB forms
        // with a register leave memory alone.
        if ((cb & 7) == 6 && (cb & 0xC0) != 0x40) s.add(addr, 1);
        return s.n;
    }
    const uint16_t pushed = uint16_t(_SP - 2);
    switch (op) {
        case 0x02: s.add(_BC, 1); break;       // ld (bc),a
        case 0x12: s.add(_DE, 1); break;       // ld (de),a
        case 0x22: s.add(r.word(), 2); break;  // ld (nn),hl
        case 0x32: s.add(r.word(), 1); break;  // ld (nn),a
        case 0x34:
        case 0x35:
        case 0x36: s.add(memory(), 1); break;  // inc, dec, ld (hl),n
        case 0x70:
        case 0x71:
        case 0x72:
        case 0x73:
        case 0x74:
        case 0x75:
        case 0x77:
            s.add(memory(), 1);  // ld (hl),r
            break;
        case 0xE3: s.add(_SP, 2); break;  // ex (sp),hl
        case 0xCD: s.add(pushed, 2); break;
        default:
            if ((op & 0xCF) == 0xC5 || (op & 0xC7) == 0xC7)
                s.add(pushed, 2);  // push, rst
            else if ((op & 0xC7) == 0xC4 && condition((op >> 3) & 7))
                s.add(pushed, 2);  // call cc
            break;
    }
    return s.n;
}
