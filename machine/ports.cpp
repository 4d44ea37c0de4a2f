// The TI-86 port map, reached by the Z80's IN and OUT instructions. Only
// the low byte of the port number counts; the high byte that the Z80 puts
// on the address bus is not decoded.
//
//   port  OUT                                  IN
//   0     LCD memory at 0xC000 + (v & 0x3F)*256   0
//   1     keypad group mask                    keypad matrix byte
//   2     contrast (v & 0x1F)                  0
//   3     ON latch (v & 0x0F)                  latch, bit 3 = 0 while ON is held
//   4     power mode                           power mode
//   5, 6  page of bank 1, bank 2               page read-back
//   7     link wires (link.h)                  link wires
//   42    LCD colour select (0, 1; 2 resets)   42
//   43    LCD colour component (r, g, b)       43
//   other nothing                              the port number
//
// Ports 42 and 43 colour the LCD on the PC screen: select the background
// (0) or the pixels (1) on port 42, then write red, green and blue as 8-bit
// intensities to port 43; the palette entry changes with the third one.
//
// As a TI-86 has it (-exact), port 3 is the interrupt controller
// (interrupt_controller.cpp), ports 5 and 6 read back the byte written and
// choose the bank by bits 7-6 (memory.cpp), and ports with nothing behind
// them, write-only ports 0 and 2 among them, read what the data bus holds:
// for IN A,(n) the instruction's last byte, the port number. Writes to them
// do nothing, ports 42 and 43 included.
#include "cpu/z80.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "machine/link.h"
#include "machine/ti86.h"

namespace {

// The latches at power-on.
constexpr uint16_t power_on_graphwindow = 0;
constexpr uint8_t power_on_keypadmask = 0xFF;
constexpr uint8_t power_on_contrast = 0xFF;
constexpr uint8_t power_on_onstate = 0xFF;
constexpr uint8_t power_on_powermode = 0xFF;
constexpr uint8_t power_on_linkout = 0xFF;
constexpr uint8_t power_on_link = 0x00;
constexpr int no_component = 3;  // port 43 sets nothing until port 42 picks a colour
constexpr int power_on_target = 0;

}  // namespace

uint16_t TI86_graphwindow = power_on_graphwindow;
uint8_t TI86_keypadmask = power_on_keypadmask;
uint8_t contrast_level = power_on_contrast;
uint8_t onstate = power_on_onstate;
uint8_t powermode = power_on_powermode;
uint8_t linkout = power_on_linkout;
uint8_t ti86_ports::link = power_on_link;

namespace {

int clr_count = no_component;      // next component port 43 sets: 0 red, 1 green, 2 blue, 3 none
int clr_target = power_on_target;  // 0 LCDBG (palette entry 1), 1 LCDFG (palette entry 2)

void colour_select(uint8_t v) {
    if (v == 2) {
        TI86_default_colours();
        setclr(1, &LCDBG);
        setclr(2, &LCDFG);
    } else if (v == 0 || v == 1) {
        clr_target = v;
        clr_count = 0;
    }
}

void colour_component(uint8_t v) {
    RGB_color& colour = clr_target ? LCDFG : LCDBG;
    const uint8_t level = static_cast<uint8_t>(v >> 2);
    switch (clr_count) {
        case 0: colour.r = level; clr_count++; break;
        case 1: colour.g = level; clr_count++; break;
        case 2: colour.b = level; clr_count++; break;
        default: break;
    }
    if (clr_count == no_component) setclr(clr_target ? 2 : 1, &colour);
}

void select_page(bool exact, int bank, uint8_t v) {
    if (exact)
        TI86_setpage_exact(bank, v);
    else
        TI86_setpage(bank, v);
    Z80_end_batch();
}

}  // namespace

void Voutp(uint32_t port, uint32_t val) {
    const uint8_t v = static_cast<uint8_t>(val);
    const bool exact = Z80_is_exact();
    switch (port & 0xFF) {
        case 0: {
            const uint16_t window = static_cast<uint16_t>(0xC000 + (v & 0x3F) * 0x100);
            // The panel showed the old picture up to now.
            if (TI86_gray && window != TI86_graphwindow) TI86_lcd_sample();
            TI86_graphwindow = window;
            break;
        }
        case 1: TI86_keypadmask = v; break;
        case 2: contrast_level = v & 0x1F; break;
        case 3:
            if (exact)
                TI86_controller_write(v);
            else
                onstate = v & 0x0F;
            break;
        case 4: powermode = v; break;
        // A page switch ends a running batch with this instruction, so the
        // batch keeps nothing of the old mapping.
        case 5: select_page(exact, 1, v); break;
        case 6: select_page(exact, 2, v); break;
        case 7: TI86_link_write(v); break;
        case 42:
            if (!exact) colour_select(v);
            break;
        case 43:
            if (!exact) colour_component(v);
            break;
        default: break;
    }
}

uint32_t Vinp(uint32_t port) {
    const uint32_t p = port & 0xFF;
    const bool exact = Z80_is_exact();
    switch (p) {
        case 0: return 0;
        case 1: return TI86_keypad();
        case 2: return exact ? p : 0;
        case 3:
            if (exact) return TI86_controller_read();
            return TI86_on_read() ? (onstate & ~0x08u) : (onstate | 0x08u);
        case 4: return powermode;
        case 5: return exact ? TI86_bank_port[0] : TI86_getpage(1);
        case 6: return exact ? TI86_bank_port[1] : TI86_getpage(2);
        case 7: return TI86_link_read();
        default: return p;
    }
}

void TI86_reset_ports() {
    TI86_graphwindow = power_on_graphwindow;
    TI86_keypadmask = power_on_keypadmask;
    contrast_level = power_on_contrast;
    onstate = power_on_onstate;
    powermode = power_on_powermode;
    linkout = power_on_linkout;
    link = power_on_link;
    TI86_link_reset();
    clr_count = no_component;
    clr_target = power_on_target;
    TI86_controller_reset();
}
