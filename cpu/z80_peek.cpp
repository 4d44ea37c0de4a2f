// Unlike the instructions' own accesses these check the bank table: before
// the calculator fills it every bank is null and the bank shift 0.
#include "cpu/z80.h"

namespace {

uint8_t* host_byte(uint16_t address) {
    const uint32_t bank = uint32_t(address) >> Z80_bpblock;
    if (bank >= 16 || !Z80_mblocks[bank]) return nullptr;
    return Z80_mblocks[bank] + (address & Z80_dmask);
}

}  // namespace

uint8_t Z80_peek(uint16_t address) {
    const uint8_t* p = host_byte(address);
    return p ? *p : 0xFF;
}

void Z80_poke(uint16_t address, uint8_t value) {
    if (uint8_t* p = host_byte(address)) *p = value;
}

void Z80_map_flat(uint8_t* memory) {
    for (int bank = 0; bank < 16; bank++) {
        Z80_mblocks[bank] = bank < 4 ? memory + bank * 0x4000 : nullptr;
        Z80_maccess[bank] = bank < 4 ? 1 : 0;
    }
}
