// How long variables take over the link cable, on the emulated clock: the
// computer at the cable's other end sends programs of 1 KB and 20 KB, and
// a real number, to the link tests' calculator (tests/fixtures/link_calc.asm,
// a receive loop as a calculator's own would be), which takes them bit by
// bit through port 7. Printed: the emulated seconds from the first bit to
// the last ACK, and bytes of variable data per emulated second, beside the
// grey TI-GraphLink's documented 9600 baud (at most 960 bytes a second).
//
//   linkspeed
#include <cstdio>
#include <cstring>
#include <vector>

#include "cpu/z80.h"
#include "cpu/z80_tstates.h"
#include "machine/link.h"
#include "machine/link_peer.h"

namespace {

uint8_t ram[0x10000];

void port_out(uint32_t port, uint32_t value) {
    if ((port & 0xFF) == 7) TI86_link_write(uint8_t(value));
}
uint32_t port_in(uint32_t port) { return (port & 0xFF) == 7 ? TI86_link_read() : 0xFF; }

bool load_calculator() {
    std::memset(&Z80_regs, 0, sizeof Z80_regs);
    std::memset(ram, 0, sizeof ram);
    Z80_map_flat(ram);
    Z80_outp = port_out;
    Z80_inp = port_in;
    FILE* f = fopen(LORVANE_LINK_CALC, "rb");
    if (!f) return false;
    const size_t n = fread(ram, 1, 0x8000, f);
    fclose(f);
    return n > 0;
}

struct Done : TI86_computer_end::Listener {
    bool over = false;
    TI86_send_result result = TI86_send_result::no_answer;
    void sent(const TI86_send_outcome& o) override {
        over = true;
        result = o.result;
    }
    void received(const TI86_variable&) override {}
    void ready() override {}
};

// The emulated T-states of one send of `size` bytes, or 0 when it failed.
uint64_t time_send(uint8_t type, size_t size) {
    if (!load_calculator()) return 0;
    TI86_computer_end computer;
    Done done;
    computer.set_listener(&done);
    TI86_link_reset();
    TI86_link_attach(&computer);
    TI86_variable v;
    v.type = type;
    v.name = "BENCH";
    v.data.resize(size);
    for (size_t i = 0; i < size; i++) v.data[i] = uint8_t(i * 31 + 7);
    computer.send(v.data.size() ? std::vector<TI86_variable>{v} : std::vector<TI86_variable>{});
    uint64_t spent = 0;
    uint32_t since_tick = 0;
    while (!done.over || computer.busy()) {
        const uint32_t t = Z80_tstep();
        spent += t;
        since_tick += t;
        if (since_tick >= 30000) {
            since_tick -= 30000;
            TI86_link_tick();
        }
    }
    TI86_link_attach(nullptr);
    return done.result == TI86_send_result::sent ? spent : 0;
}

}  // namespace

int main() {
    const struct {
        const char* what;
        uint8_t type;
        size_t size;
    } sends[] = {
        {"real number, 10 bytes", 0x00, 10},
        {"program, 1 KB", 0x12, 1024},
        {"program, 20 KB", 0x12, 20480},
    };
    printf("%-24s %12s %12s %14s\n", "variable", "emulated s", "bytes/s", "9600-baud s");
    int status = 0;
    for (const auto& s : sends) {
        const uint64_t tstates = time_send(s.type, s.size);
        if (tstates == 0) {
            printf("%-24s failed\n", s.what);
            status = 1;
            continue;
        }
        const double seconds = double(tstates) / 6e6;
        printf("%-24s %12.3f %12.0f %14.3f\n", s.what, seconds, double(s.size) / seconds, double(s.size) / 960.0);
    }
    return status;
}
