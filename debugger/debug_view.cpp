// What both debuggers show: Z80 memory read through the bank table, and the
// register rows that the console dump and the monitor's panel share.
#include <cstdio>

#include "cpu/z80.h"
#include "debugger/debug.h"
#include "debugger/disasm.h"
#include "machine/ti86.h"

namespace {

// A label and the eight bytes from addr on, wrapping at 64 KB.
void eight_bytes(char* out, size_t size, const char* label, uint16_t addr) {
    uint8_t b[8];
    for (int i = 0; i < 8; i++) b[i] = debug_peek(uint16_t(addr + i));
    std::snprintf(out, size, "%s%02X%02X%02X%02X%02X%02X%02X%02X", label, b[0], b[1], b[2], b[3], b[4], b[5], b[6],
                  b[7]);
}

// The bits of F from bit 7 down, upper case for a set bit.
void flag_letters(uint8_t f, char out[9]) {
    static const char letters[] = "SZXHAPNC";
    for (int bit = 7, i = 0; bit >= 0; bit--, i++) {
        const char c = letters[i];
        out[i] = (f >> bit) & 1 ? c : static_cast<char>(c - 'A' + 'a');
    }
    out[8] = 0;
}

}  // namespace

uint8_t debug_peek(uint16_t addr) { return Z80_peek(addr); }

// An unused bank (-exact) has nothing to store into: its page stands for
// every such bank and must keep reading 0xFF.
void debug_poke(uint16_t addr, uint8_t value) {
    if (!TI86_unused_bank(addr)) Z80_poke(addr, value);
}

void debug_hardware_row(char* out, size_t size) {
    std::snprintf(out, size, "HW:   P3:$%02X IE:$%02X INT:%d P5:$%02X P6:$%02X LCD:%s%s", TI86_controller_peek(),
                  onstate, Z80_int_line() ? 1 : 0, TI86_bank_port[0], TI86_bank_port[1], TI86_lcd_off() ? "off" : "on",
                  TI86_powered_off() ? " OFF" : "");
}

void debug_register_row(int row, char* out, size_t size) {
    char flags[9];
    switch (row) {
        case 0: eight_bytes(out, size, "OP:    ", _PC); break;
        case 1: eight_bytes(out, size, "Stack: ", _SP); break;
        case 2:
            // Under -exact the row names the mode and shows the address
            // register that BIT n,(HL) takes bits 5 and 3 from.
            if (Z80_is_exact())
                std::snprintf(out, size, "PC:$%04X SP:$%04X R:%02X I:%02X  EXACT WZ:$%04X", _PC, _SP, _R, _I, _WZ);
            else
                std::snprintf(out, size, "PC:$%04X SP:$%04X R:%02X I:%02X", _PC, _SP, _R, _I);
            break;
        case 3: std::snprintf(out, size, "A:$%02X F:$%02X AF:$%04X AF':$%04X", _A, _F, _AF, _AF_); break;
        case 4:
            std::snprintf(out, size, "B:$%02X C:$%02X BC:$%04X BC':$%04X (BC):$%02X", _B, _C, _BC, _BC_,
                          debug_peek(_BC));
            break;
        case 5:
            std::snprintf(out, size, "D:$%02X E:$%02X DE:$%04X DE':$%04X (DE):$%02X", _D, _E, _DE, _DE_,
                          debug_peek(_DE));
            break;
        case 6:
            std::snprintf(out, size, "H:$%02X L:$%02X HL:$%04X HL':$%04X (HL):$%02X", _H, _L, _HL, _HL_,
                          debug_peek(_HL));
            break;
        case 7: std::snprintf(out, size, "IX:$%04X IY:$%04X", _IX, _IY); break;
        case 8: eight_bytes(out, size, "(IX+): ", _IX); break;
        case 9: eight_bytes(out, size, "(IY+): ", _IY); break;
        case 10:
            flag_letters(_F, flags);
            std::snprintf(out, size, "Flags: %s", flags);
            break;
        default:
            if (size) out[0] = 0;
            break;
    }
}

void debug_asm_row(char* out, size_t size) {
    std::snprintf(out, size, "ASM:   %s", disassemble(_PC, debug_peek).text);
}
