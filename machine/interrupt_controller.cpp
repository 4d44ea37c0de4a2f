// The calculator's interrupt controller behind port 3, as a TI-86 has it
// (under -exact; without it port 3 is the plain latch of ports.cpp).
//
//   write  bit 0  1 enables the ON key's interrupt, 0 disables and acknowledges it
//          bit 1  the same for the periodic interrupt (the LCD controller's, 200 Hz)
//          bit 2  the same for the external interrupt (no source on a TI-86)
//          bit 3  0 turns the LCD off: a blank screen and no periodic interrupt
//   read   bit 0  the ON key has interrupted
//          bit 1  the periodic source has interrupted
//          bit 3  0 while ON is held
//
// The enable bits are the port 3 latch `onstate`. A source that fires sets
// its status bit, and the processor's interrupt line stays asserted while any
// status bit is set, so an interrupt that meets IFF1 = 0 waits instead of
// being lost. The sources are looked at on every tick of the 200 Hz clock
// (the run loop's work of every tick), while the run lets interrupts reach
// the processor: the periodic one fires, and ON fires when it went down
// since the tick before. ON is read as the keypad reads its keys, so a
// press shorter than a tick is still seen. The debuggers, which deliver interrupts
// themselves, see no source fire.
//
// Switched off is the documented power-down: the LCD off and the processor
// halted, so that only an interrupt (from ON, the one source still enabled)
// wakes it.
#include "cpu/z80.h"
#include "machine/ti86.h"

uint8_t TI86_int_status = 0;
bool TI86_on_seen = false;

namespace {

constexpr uint8_t source_on = 0x01;
constexpr uint8_t source_periodic = 0x02;
constexpr uint8_t all_sources = 0x07;
constexpr uint8_t lcd_on = 0x08;  // written
constexpr uint8_t on_up = 0x08;   // read: ON is not held

void drive_line() { Z80_set_int_line(TI86_int_status != 0); }

uint8_t port3(bool on_down) { return static_cast<uint8_t>((TI86_int_status & all_sources) | (on_down ? 0 : on_up)); }

}  // namespace

uint8_t TI86_controller_read() { return port3(TI86_on_read()); }

uint8_t TI86_controller_peek() { return port3(TI86_on_held()); }

void TI86_controller_write(uint8_t v) {
    onstate = v & 0x0F;
    TI86_int_status &= v;  // a 0 in an enable bit acknowledges that source
    drive_line();
}

void TI86_controller_tick() {
    if (!Z80_is_exact() || !interrupts) return;
    const bool held = TI86_on_read();  // a press shorter than a tick still counts
    if (held && !TI86_on_seen && (onstate & source_on)) TI86_int_status |= source_on;
    TI86_on_seen = held;
    if ((onstate & (source_periodic | lcd_on)) == (source_periodic | lcd_on)) TI86_int_status |= source_periodic;
    drive_line();
}

void TI86_controller_restore(uint8_t status, bool on_seen) {
    TI86_int_status = status;
    TI86_on_seen = on_seen;
    drive_line();
}

bool TI86_lcd_off() { return Z80_is_exact() && !(onstate & lcd_on); }

bool TI86_powered_off() { return TI86_lcd_off() && halted; }

bool TI86_sleeping() { return halted && !(Z80_is_exact() && Z80_int_line() && __IFF1); }

void TI86_controller_reset() {
    TI86_int_status = 0;
    TI86_on_seen = false;
    Z80_set_int_line(false);
}
