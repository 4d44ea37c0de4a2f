// The disassembler: three 16 x 16 grids of instruction texts, one per opcode
// page (the DD and FD index page is the main grid read with IX or IY in
// place of HL, and the DDCB page the CB grid read on (IX+d)).
//
// Capital letters in a text are filled in while the operand bytes are read
// in order:
//   P  the index selector's pair: hl, ix or iy
//   H  its high byte: h, ixh or iyh     L  its low byte: l, ixl or iyl
//   M  the memory operand: (hl), or (ix+d) with the displacement byte
//   N  an immediate byte                W  an immediate word
//   R  a relative jump's displacement, shown as the target address
// Lower-case h, l and hl are the real registers, whatever the prefix.
#include "debugger/disasm.h"

#include <cstdio>
#include <cstring>

namespace {

// clang-format off
const char* const kMain[256] = {
    //       x0            x1            x2            x3            x4            x5            x6            x7            x8            x9            xA            xB            xC            xD            xE            xF
    /* 0x */ "nop",        "ld bc,W",    "ld (bc),a",  "inc bc",     "inc b",      "dec b",      "ld b,N",     "rlca",       "ex af,af'",  "add P,bc",   "ld a,(bc)",  "dec bc",     "inc c",      "dec c",      "ld c,N",     "rrca",
    /* 1x */ "djnz R",     "ld de,W",    "ld (de),a",  "inc de",     "inc d",      "dec d",      "ld d,N",     "rla",        "jr R",       "add P,de",   "ld a,(de)",  "dec de",     "inc e",      "dec e",      "ld e,N",     "rra",
    /* 2x */ "jr nz,R",    "ld P,W",     "ld (W),P",   "inc P",      "inc H",      "dec H",      "ld H,N",     "daa",        "jr z,R",     "add P,P",    "ld P,(W)",   "dec P",      "inc L",      "dec L",      "ld L,N",     "cpl",
    /* 3x */ "jr nc,R",    "ld sp,W",    "ld (W),a",   "inc sp",     "inc M",      "dec M",      "ld M,N",     "scf",        "jr c,R",     "add P,sp",   "ld a,(W)",   "dec sp",     "inc a",      "dec a",      "ld a,N",     "ccf",
    /* 4x */ "ld b,b",     "ld b,c",     "ld b,d",     "ld b,e",     "ld b,H",     "ld b,L",     "ld b,M",     "ld b,a",     "ld c,b",     "ld c,c",     "ld c,d",     "ld c,e",     "ld c,H",     "ld c,L",     "ld c,M",     "ld c,a",
    /* 5x */ "ld d,b",     "ld d,c",     "ld d,d",     "ld d,e",     "ld d,H",     "ld d,L",     "ld d,M",     "ld d,a",     "ld e,b",     "ld e,c",     "ld e,d",     "ld e,e",     "ld e,H",     "ld e,L",     "ld e,M",     "ld e,a",
    /* 6x */ "ld H,b",     "ld H,c",     "ld H,d",     "ld H,e",     "ld H,H",     "ld H,L",     "ld h,M",     "ld H,a",     "ld L,b",     "ld L,c",     "ld L,d",     "ld L,e",     "ld L,H",     "ld L,L",     "ld l,M",     "ld L,a",
    /* 7x */ "ld M,b",     "ld M,c",     "ld M,d",     "ld M,e",     "ld M,h",     "ld M,l",     "halt",       "ld M,a",     "ld a,b",     "ld a,c",     "ld a,d",     "ld a,e",     "ld a,H",     "ld a,L",     "ld a,M",     "ld a,a",
    /* 8x */ "add a,b",    "add a,c",    "add a,d",    "add a,e",    "add a,H",    "add a,L",    "add a,M",    "add a,a",    "adc a,b",    "adc a,c",    "adc a,d",    "adc a,e",    "adc a,H",    "adc a,L",    "adc a,M",    "adc a,a",
    /* 9x */ "sub b",      "sub c",      "sub d",      "sub e",      "sub H",      "sub L",      "sub M",      "sub a",      "sbc a,b",    "sbc a,c",    "sbc a,d",    "sbc a,e",    "sbc a,H",    "sbc a,L",    "sbc a,M",    "sbc a,a",
    /* Ax */ "and b",      "and c",      "and d",      "and e",      "and H",      "and L",      "and M",      "and a",      "xor b",      "xor c",      "xor d",      "xor e",      "xor H",      "xor L",      "xor M",      "xor a",
    /* Bx */ "or b",       "or c",       "or d",       "or e",       "or H",       "or L",       "or M",       "or a",       "cp b",       "cp c",       "cp d",       "cp e",       "cp H",       "cp L",       "cp M",       "cp a",
    /* Cx */ "ret nz",     "pop bc",     "jp nz,W",    "jp W",       "call nz,W",  "push bc",    "add a,N",    "rst $00",    "ret z",      "ret",        "jp z,W",     nullptr,      "call z,W",   "call W",     "adc a,N",    "rst $08",
    /* Dx */ "ret nc",     "pop de",     "jp nc,W",    "out (N),a",  "call nc,W",  "push de",    "sub N",      "rst $10",    "ret c",      "exx",        "jp c,W",     "in a,(N)",   "call c,W",   nullptr,      "sbc a,N",    "rst $18",
    /* Ex */ "ret po",     "pop P",      "jp po,W",    "ex (sp),P",  "call po,W",  "push P",     "and N",      "rst $20",    "ret pe",     "jp (P)",     "jp pe,W",    "ex de,P",    "call pe,W",  nullptr,      "xor N",      "rst $28",
    /* Fx */ "ret p",      "pop af",     "jp p,W",     "di",         "call p,W",   "push af",    "or N",       "rst $30",    "ret m",      "ld sp,P",    "jp m,W",     "ei",         "call m,W",   nullptr,      "cp N",       "rst $38",
};

const char* const kCB[256] = {
    //       x0          x1          x2          x3          x4          x5          x6          x7          x8          x9          xA          xB          xC          xD          xE          xF
    /* 0x */ "rlc b",    "rlc c",    "rlc d",    "rlc e",    "rlc h",    "rlc l",    "rlc M",    "rlc a",    "rrc b",    "rrc c",    "rrc d",    "rrc e",    "rrc h",    "rrc l",    "rrc M",    "rrc a",
    /* 1x */ "rl b",     "rl c",     "rl d",     "rl e",     "rl h",     "rl l",     "rl M",     "rl a",     "rr b",     "rr c",     "rr d",     "rr e",     "rr h",     "rr l",     "rr M",     "rr a",
    /* 2x */ "sla b",    "sla c",    "sla d",    "sla e",    "sla h",    "sla l",    "sla M",    "sla a",    "sra b",    "sra c",    "sra d",    "sra e",    "sra h",    "sra l",    "sra M",    "sra a",
    /* 3x */ "sll b",    "sll c",    "sll d",    "sll e",    "sll h",    "sll l",    "sll M",    "sll a",    "srl b",    "srl c",    "srl d",    "srl e",    "srl h",    "srl l",    "srl M",    "srl a",
    /* 4x */ "bit 0,b",  "bit 0,c",  "bit 0,d",  "bit 0,e",  "bit 0,h",  "bit 0,l",  "bit 0,M",  "bit 0,a",  "bit 1,b",  "bit 1,c",  "bit 1,d",  "bit 1,e",  "bit 1,h",  "bit 1,l",  "bit 1,M",  "bit 1,a",
    /* 5x */ "bit 2,b",  "bit 2,c",  "bit 2,d",  "bit 2,e",  "bit 2,h",  "bit 2,l",  "bit 2,M",  "bit 2,a",  "bit 3,b",  "bit 3,c",  "bit 3,d",  "bit 3,e",  "bit 3,h",  "bit 3,l",  "bit 3,M",  "bit 3,a",
    /* 6x */ "bit 4,b",  "bit 4,c",  "bit 4,d",  "bit 4,e",  "bit 4,h",  "bit 4,l",  "bit 4,M",  "bit 4,a",  "bit 5,b",  "bit 5,c",  "bit 5,d",  "bit 5,e",  "bit 5,h",  "bit 5,l",  "bit 5,M",  "bit 5,a",
    /* 7x */ "bit 6,b",  "bit 6,c",  "bit 6,d",  "bit 6,e",  "bit 6,h",  "bit 6,l",  "bit 6,M",  "bit 6,a",  "bit 7,b",  "bit 7,c",  "bit 7,d",  "bit 7,e",  "bit 7,h",  "bit 7,l",  "bit 7,M",  "bit 7,a",
    /* 8x */ "res 0,b",  "res 0,c",  "res 0,d",  "res 0,e",  "res 0,h",  "res 0,l",  "res 0,M",  "res 0,a",  "res 1,b",  "res 1,c",  "res 1,d",  "res 1,e",  "res 1,h",  "res 1,l",  "res 1,M",  "res 1,a",
    /* 9x */ "res 2,b",  "res 2,c",  "res 2,d",  "res 2,e",  "res 2,h",  "res 2,l",  "res 2,M",  "res 2,a",  "res 3,b",  "res 3,c",  "res 3,d",  "res 3,e",  "res 3,h",  "res 3,l",  "res 3,M",  "res 3,a",
    /* Ax */ "res 4,b",  "res 4,c",  "res 4,d",  "res 4,e",  "res 4,h",  "res 4,l",  "res 4,M",  "res 4,a",  "res 5,b",  "res 5,c",  "res 5,d",  "res 5,e",  "res 5,h",  "res 5,l",  "res 5,M",  "res 5,a",
    /* Bx */ "res 6,b",  "res 6,c",  "res 6,d",  "res 6,e",  "res 6,h",  "res 6,l",  "res 6,M",  "res 6,a",  "res 7,b",  "res 7,c",  "res 7,d",  "res 7,e",  "res 7,h",  "res 7,l",  "res 7,M",  "res 7,a",
    /* Cx */ "set 0,b",  "set 0,c",  "set 0,d",  "set 0,e",  "set 0,h",  "set 0,l",  "set 0,M",  "set 0,a",  "set 1,b",  "set 1,c",  "set 1,d",  "set 1,e",  "set 1,h",  "set 1,l",  "set 1,M",  "set 1,a",
    /* Dx */ "set 2,b",  "set 2,c",  "set 2,d",  "set 2,e",  "set 2,h",  "set 2,l",  "set 2,M",  "set 2,a",  "set 3,b",  "set 3,c",  "set 3,d",  "set 3,e",  "set 3,h",  "set 3,l",  "set 3,M",  "set 3,a",
    /* Ex */ "set 4,b",  "set 4,c",  "set 4,d",  "set 4,e",  "set 4,h",  "set 4,l",  "set 4,M",  "set 4,a",  "set 5,b",  "set 5,c",  "set 5,d",  "set 5,e",  "set 5,h",  "set 5,l",  "set 5,M",  "set 5,a",
    /* Fx */ "set 6,b",  "set 6,c",  "set 6,d",  "set 6,e",  "set 6,h",  "set 6,l",  "set 6,M",  "set 6,a",  "set 7,b",  "set 7,c",  "set 7,d",  "set 7,e",  "set 7,h",  "set 7,l",  "set 7,M",  "set 7,a",
};

// A null entry is a no-operation that takes both bytes. The selector forms
// (P, H, L) act on IX or IY after a DD or FD prefix.
const char* const kED[256] = {
    //       x0            x1            x2            x3            x4            x5            x6            x7            x8            x9            xA            xB            xC            xD            xE            xF
    /* 0x */ nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,
    /* 1x */ nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,
    /* 2x */ nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,
    /* 3x */ nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,
    /* 4x */ "in b,(c)",   "out (c),b",  "sbc P,bc",   "ld (W),bc",  "neg",        "retn",       "im 0",       "ld i,a",     "in c,(c)",   "out (c),c",  "adc P,bc",   "ld bc,(W)",  "neg",        "reti",       "im 0",       "ld r,a",
    /* 5x */ "in d,(c)",   "out (c),d",  "sbc P,de",   "ld (W),de",  "neg",        "ret",        "im 1",       "ld a,i",     "in e,(c)",   "out (c),e",  "adc P,de",   "ld de,(W)",  "neg",        "ret",        "im 2",       "ld a,r",
    /* 6x */ "in H,(c)",   "out (c),H",  "sbc P,P",    "ld (W),P",   "neg",        "ret",        "im 1",       "rrd",        "in L,(c)",   "out (c),L",  "adc P,P",    "ld P,(W)",   "neg",        "ret",        "im 0",       "rld",
    /* 7x */ "in (c)",     "out (c),0",  "sbc P,sp",   "ld (W),sp",  "neg",        "ret",        "im 1",       nullptr,      "in a,(c)",   "out (c),a",  "adc P,sp",   "ld sp,(W)",  "neg",        "ret",        "im 2",       nullptr,
    /* 8x */ nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,
    /* 9x */ nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,
    /* Ax */ "ldi",        "cpi",        "ini",        "outi",       nullptr,      nullptr,      nullptr,      nullptr,      "ldd",        "cpd",        "ind",        "outd",       nullptr,      nullptr,      nullptr,      nullptr,
    /* Bx */ "ldir",       "cpir",       "inir",       "otir",       nullptr,      nullptr,      nullptr,      nullptr,      "lddr",       "cpdr",       "indr",       "otdr",       nullptr,      nullptr,      nullptr,      nullptr,
    /* Cx */ nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,
    /* Dx */ nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,
    /* Ex */ nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,
    /* Fx */ nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,      nullptr,
};
// clang-format on

// The processor takes at most this many DD and FD bytes in one step; a
// longer run is cut there and the rest starts the next instruction.
constexpr unsigned kMaxPrefixes = 256;

const char* const kRegisterField[8] = {"b", "c", "d", "e", "h", "l", "", "a"};

// Reads the instruction's bytes in order and builds its text.
struct Decoder {
    Decoder(DisasmRead r, uint16_t at, char* text, size_t text_size) : read(r), start(at), out(text), size(text_size) {
        out[0] = 0;
    }

    DisasmRead read;
    uint16_t start;
    unsigned taken = 0;
    char index = 0;  // the index selector: 0 for HL, 'x' or 'y' after DD or FD
    bool have_disp = false;  // DDCB: the displacement came before the opcode
    int8_t disp = 0;
    char* out;
    size_t size;  // of out, its terminator included
    size_t used = 0;

    uint8_t next() { return read(uint16_t(start + taken++)); }

    void put(const char* s) {
        const size_t n = std::strlen(s);
        const size_t room = size - 1 - used;
        const size_t k = n < room ? n : room;
        std::memcpy(out + used, s, k);
        used += k;
        out[used] = 0;
    }
    void put(char c) {
        const char s[2] = {c, 0};
        put(s);
    }

    void hex(const char* fmt, unsigned v) {
        char b[8];
        std::snprintf(b, sizeof b, fmt, v);
        put(b);
    }

    void memory_operand() {
        if (!index) {
            put("(hl)");
            return;
        }
        const int8_t d = have_disp ? disp : int8_t(next());
        put(index == 'x' ? "(ix" : "(iy");
        put(d < 0 ? '-' : '+');
        hex("$%02X", unsigned(d < 0 ? -d : d));
        put(')');
    }

    void text(const char* t) {
        for (; *t; t++) {
            switch (*t) {
                case 'P': put(!index ? "hl" : index == 'x' ? "ix" : "iy"); break;
                case 'H': put(!index ? "h" : index == 'x' ? "ixh" : "iyh"); break;
                case 'L': put(!index ? "l" : index == 'x' ? "ixl" : "iyl"); break;
                case 'M': memory_operand(); break;
                case 'N': hex("$%02X", next()); break;
                case 'W': {
                    const unsigned lo = next();
                    hex("$%04X", lo | unsigned(next()) << 8);
                    break;
                }
                case 'R': {
                    const int8_t e = int8_t(next());
                    hex("$%04X", uint16_t(start + taken + e));
                    break;
                }
                default: put(*t); break;
            }
        }
    }
};

// CALL, CALL cc and RST on the main page; the repeating block forms on ED.
bool main_steps_over(uint8_t op) { return op == 0xCD || (op & 0xC7) == 0xC4 || (op & 0xC7) == 0xC7; }
bool ed_steps_over(uint8_t op) { return (op & 0xF4) == 0xB0; }

}  // namespace

DisasmLine disassemble(uint16_t addr, DisasmRead read) {
    DisasmLine line{};
    Decoder d(read, addr, line.text, sizeof line.text);
    uint8_t op = d.next();
    // A run of prefixes: the last one picks the register.
    unsigned prefixes = 0;
    while (op == 0xDD || op == 0xFD) {
        if (prefixes == kMaxPrefixes) {
            d.taken--;  // the step ends before this prefix
            d.put("nop");
            line.length = d.taken;
            return line;
        }
        prefixes++;
        d.index = op == 0xDD ? 'x' : 'y';
        op = d.next();
    }
    if (op == 0xCB) {
        if (d.index) {
            // DD CB d op: the displacement stands before the operation.
            d.disp = int8_t(d.next());
            d.have_disp = true;
            op = d.next();
            d.text(kCB[(op & 0xF8) | 6]);
            if ((op & 7) != 6) {
                d.put(',');
                d.put(kRegisterField[op & 7]);
            }
        } else {
            d.text(kCB[d.next()]);
        }
    } else if (op == 0xED) {
        op = d.next();
        d.text(kED[op] ? kED[op] : "nop");
        line.steps_over = ed_steps_over(op);
    } else {
        d.text(kMain[op]);
        line.steps_over = main_steps_over(op);
    }
    line.length = d.taken;
    return line;
}
