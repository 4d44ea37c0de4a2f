// Port 7 and the two wires of the cable (link.h).
#include "cpu/z80.h"
#include "machine/link.h"
#include "machine/ti86.h"

namespace {

constexpr uint8_t red_driver = 0x04;    // of the byte written: pull the red wire low
constexpr uint8_t white_driver = 0x08;  // pull the white wire low

TI86_cable_end* other_end = nullptr;
uint8_t other_pulls = 0;

uint8_t pulls_of(uint8_t written) {
    return uint8_t(((written & red_driver) ? TI86_LINK_RED : 0) | ((written & white_driver) ? TI86_LINK_WHITE : 0));
}

void update_input() {
    if (Z80_is_exact()) {
        const uint8_t low = uint8_t(other_pulls | TI86_link_calculator_pulls());
        link = uint8_t((~low & (TI86_LINK_RED | TI86_LINK_WHITE)) | (linkout & (red_driver | white_driver)));
    } else {
        link = other_pulls;
    }
}

}  // namespace

void TI86_link_attach(TI86_cable_end* end) {
    other_end = end;
    other_pulls = 0;
    update_input();
}

TI86_cable_end* TI86_link_attached() { return other_end; }

void TI86_link_pull(uint8_t pulls) {
    other_pulls = pulls & (TI86_LINK_RED | TI86_LINK_WHITE);
    update_input();
}

uint8_t TI86_link_other_pulls() { return other_pulls; }
uint8_t TI86_link_calculator_pulls() { return pulls_of(linkout); }

void TI86_link_write(uint8_t value) {
    const uint8_t before = TI86_link_calculator_pulls();
    linkout = value;
    update_input();
    if (other_end && pulls_of(value) != before) other_end->calculator_pulls(pulls_of(value));
}

uint8_t TI86_link_read() {
    update_input();  // a state file may have changed `linkout` since
    const uint8_t value = link;
    if (other_end) other_end->calculator_read();
    return value;
}

void TI86_link_tick() {
    if (other_end) other_end->tick();
}

void TI86_link_reset() {
    other_end = nullptr;
    other_pulls = 0;
}
