// Memory and flag helpers that both debuggers share.
#include "cpu/z80.h"
#include "debugger/debug.h"

namespace {

uint8_t* host_byte(uint16_t addr) {
    uint8_t* block = Z80_mblocks[(addr >> 14) & 3];
    return block ? block + (addr & 0x3FFF) : nullptr;
}

}  // namespace

uint8_t debug_peek(uint16_t addr) {
    const uint8_t* p = host_byte(addr);
    return p ? *p : 0xFF;
}

void debug_poke(uint16_t addr, uint8_t value) {
    if (uint8_t* p = host_byte(addr)) *p = value;
}

void debug_flag_letters(uint8_t f, char out[9]) {
    static const char letters[] = "SZXHAPNC";
    for (int bit = 7, i = 0; bit >= 0; bit--, i++) {
        const char c = letters[i];
        out[i] = (f >> bit) & 1 ? c : static_cast<char>(c - 'A' + 'a');
    }
    out[8] = 0;
}
