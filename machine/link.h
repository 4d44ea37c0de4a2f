// The link port (port 7) and the cable on it: two wires, red (tip) and
// white (ring), each pulled high by a resistor and pulled low by either
// end's open-collector driver, so that a wire reads low when either end
// pulls it low. The calculator pulls the red wire while bit 2 of the byte
// last written to port 7 is set and the white wire while bit 3 is. The
// other end is one TI86_cable_end: the computer of link_peer.h, and later
// perhaps a second calculator; the port and the protocol above it do not
// change with the kind of end.
//
// What port 7 reads (`link`, kept up to date with the wires):
//   default   bit 0 set while the other end pulls the red wire, bit 1 the
//             white one; nothing else. The byte the calculator writes stays
//             only stored in `linkout`, so a cable whose other end does
//             nothing reads 0, whatever the calculator writes.
//   -exact    as the TI-86 documents it: bit 0 the red wire's level, bit 1
//             the white one's (1 high, 0 low: pulled by either end), bits 2
//             and 3 the bits last written, the rest 0. An idle cable reads 3.
#pragma once

#include <cstdint>

constexpr uint8_t TI86_LINK_RED = 0x01;
constexpr uint8_t TI86_LINK_WHITE = 0x02;

// The far end of the cable. The port tells it what the calculator does;
// it answers by TI86_link_pull, at once or at a later tick.
class TI86_cable_end {
public:
    virtual ~TI86_cable_end() = default;
    // The calculator's pulls (TI86_LINK_RED, TI86_LINK_WHITE) changed.
    virtual void calculator_pulls(uint8_t pulls) = 0;
    // The calculator read port 7 (called after the read).
    virtual void calculator_read() = 0;
    // One tick of the 200 Hz clock passed.
    virtual void tick() = 0;
};

// Plugs `end` into the port (null: no cable; the other end pulls nothing).
void TI86_link_attach(TI86_cable_end* end);
TI86_cable_end* TI86_link_attached();
// The other end's pulls, TI86_LINK_RED and TI86_LINK_WHITE.
void TI86_link_pull(uint8_t pulls);
uint8_t TI86_link_other_pulls();
uint8_t TI86_link_calculator_pulls();  // from `linkout`

// Port 7's two sides, as the port map calls them.
void TI86_link_write(uint8_t value);  // `linkout` = value
uint8_t TI86_link_read();             // `link`, then the other end hears of the read
// One tick of the 200 Hz clock, passed on to the cable's far end (the run
// loop's work of every tick).
void TI86_link_tick();
// No cable, wires released, as at program start (for tests).
void TI86_link_reset();
