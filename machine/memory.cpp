// Calculator memory and page switching.
//
// The TI-86 has 256 KB of ROM (pages 0 to 15) and 128 KB of RAM (pages 16
// to 23) behind the Z80's 64 KB address space, seen through four banks of
// 16 KB:
//
//   0x0000-0x3FFF  bank 0  ROM page 0, fixed, read-only
//   0x4000-0x7FFF  bank 1  chosen by port 5, writable when a RAM page
//   0x8000-0xBFFF  bank 2  chosen by port 6, writable when a RAM page
//   0xC000-0xFFFF  bank 3  RAM page 16, fixed, writable
//
// A page select byte with bit 6 set picks RAM page 16 + (v & 7), otherwise
// ROM page v & 0x0F. The page code kept in AcPgs holds the low four bits of
// the byte and 0x10 for RAM, so the ports read back bits 0 to 3 and bit 6
// of what was written, even where RAM used only bits 0 to 2.
//
// The whole memory is one block, so switching a page is one pointer store
// in the processor's bank table.
//
// As a TI-86 has it (-exact), the ports read back the whole byte written,
// bits 7-6 choose the bank (00 ROM, where bits 4-5 are unused so the 16
// pages repeat; 01 RAM, where bits 3-5 are unused; 10 and 11 nothing), and
// a bank of nothing reads 0xFF and ignores writes: its page lies behind the
// 24 pages of the block, and is never saved.
#include <algorithm>
#include <new>

#include "cpu/z80.h"
#include "machine/ti86.h"

namespace {

// The page codes at power-on: ROM page 0, ROM page 1, ROM page 0, RAM page 16.
constexpr uint8_t power_on_pages[4] = {0x00, 0x01, 0x00, 0x10};

// The processor takes every byte of a bank-crossing access through the
// bank table, but a reader that takes the byte after a page straight from
// host memory would step past the end of the last RAM page. A small zeroed
// tail behind page 23 keeps such a read inside the block.
constexpr uint32_t memory_guard = 16;

constexpr uint8_t open_bus_byte = 0xFF;  // what an unused bank reads

uint8_t* page_address(uint8_t code) {
    // Bit 4 of a page code marks RAM; RAM pages begin at page 16.
    const uint32_t page = (code & 0x10) ? 16 + (code & 0x07) : (code & 0x0F);
    return TI86_memory + page * TI86_PAGE_SIZE;
}

}  // namespace

uint8_t* TI86_memory = nullptr;
uint8_t AcPgs[4] = {power_on_pages[0], power_on_pages[1], power_on_pages[2], power_on_pages[3]};
uint8_t TI86_bank_port[2] = {power_on_pages[1], power_on_pages[2]};

void TI86_reset_pages() {
    for (int i = 0; i < 4; i++) AcPgs[i] = power_on_pages[i];
    TI86_bank_port[0] = power_on_pages[1];
    TI86_bank_port[1] = power_on_pages[2];
}

int InitMem() {
    TI86_memory = new (std::nothrow) uint8_t[TI86_MEMORY_SIZE + TI86_PAGE_SIZE + memory_guard]();
    if (!TI86_memory) return 1;
    std::fill_n(TI86_memory + TI86_OPEN_BUS_PAGE * TI86_PAGE_SIZE, TI86_PAGE_SIZE, open_bus_byte);
    for (int i = 0; i < 4; i++) Z80_mblocks[i] = page_address(AcPgs[i]);
    Z80_maccess[0] = 0;
    Z80_maccess[1] = 0;
    Z80_maccess[2] = 0;
    Z80_maccess[3] = 1;
    return 0;
}

void DelMem() {
    TI86_state_release();
    delete[] TI86_memory;
    TI86_memory = nullptr;
}

void TI86_setpage(int bank, uint8_t value) {
    const bool ram = value & 0x40;
    const uint8_t code = static_cast<uint8_t>((value & 0x0F) | (ram ? 0x10 : 0x00));
    AcPgs[bank] = code;
    Z80_mblocks[bank] = page_address(code);
    Z80_maccess[bank] = ram ? 1 : 0;
}

void TI86_setpage_exact(int bank, uint8_t value) {
    TI86_bank_port[bank - 1] = value;
    switch (value >> 6) {
        case 0: TI86_setpage(bank, value & 0x0F); break;
        case 1: TI86_setpage(bank, 0x40 | (value & 0x07)); break;
        default:
            // AcPgs keeps the ROM code of the low bits, for the saved fields.
            AcPgs[bank] = value & 0x0F;
            Z80_mblocks[bank] = TI86_memory + TI86_OPEN_BUS_PAGE * TI86_PAGE_SIZE;
            Z80_maccess[bank] = 0;
            break;
    }
}

bool TI86_unused_bank(uint16_t address) {
    return TI86_memory && Z80_mblocks[address >> 14] == TI86_memory + TI86_OPEN_BUS_PAGE * TI86_PAGE_SIZE;
}

uint8_t TI86_getpage(int bank) {
    const uint8_t code = AcPgs[bank];
    return static_cast<uint8_t>((code & 0x0F) | ((code & 0x10) ? 0x40 : 0x00));
}
