// The calculator's hardware as a TI-86 has it (-exact): port 3's interrupt
// controller, the LCD switched off, ports 5 and 6 and the ports with nothing
// behind them; and that without -exact the same accesses keep the latches.
#include "host/graphhl.h"
#include "machine_fixture.h"
#include "runtime/run.h"
#include "runtime/runloop.h"

using machine_test::MachineTest;

namespace {

class ExactPorts : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        Z80_set_exact(1);
        interrupts = 1;
    }
    void TearDown() override {
        Z80_set_exact(0);
        MachineTest::TearDown();
    }
    static void press_on(bool down) { keyboard_state[KEY_BKSLASH] = down ? 1 : 0; }
};

// One step of a controller script: a write to port 3, a tick, or ON going
// down or up; then what port 3 reads and the interrupt line.
enum Action { write3, tick, on_down, on_up };
struct Step {
    Action action;
    uint8_t value;  // the byte written
    uint8_t reads;  // port 3 afterwards
    bool line;
};
struct Script {
    const char* name;
    std::vector<Step> steps;
};

TEST_F(ExactPorts, PortThreeRaisesHoldsAndAcknowledgesEachSource) {
    const Script scripts[] = {
        {"periodic: fires on a tick, held until its enable bit is written 0",
         {{write3, 0x0B, 0x08, false},
          {tick, 0, 0x0A, true},
          {tick, 0, 0x0A, true},
          {write3, 0x09, 0x08, false},
          {write3, 0x0B, 0x08, false},
          {tick, 0, 0x0A, true}}},
        {"periodic masked: no tick raises it",
         {{write3, 0x09, 0x08, false}, {tick, 0, 0x08, false}, {tick, 0, 0x08, false}}},
        {"LCD off: no periodic interrupt, even with its enable bit set",
         {{write3, 0x03, 0x08, false}, {tick, 0, 0x08, false}}},
        {"an acknowledge of ON leaves a pending periodic interrupt",
         {{write3, 0x0B, 0x08, false},
          {on_down, 0, 0x00, false},
          {tick, 0, 0x03, true},
          {write3, 0x0A, 0x02, true},
          {write3, 0x08, 0x00, false}}},
        {"ON: one interrupt per press, not per tick held",
         {{write3, 0x09, 0x08, false},
          {on_down, 0, 0x00, false},
          {tick, 0, 0x01, true},
          {write3, 0x08, 0x00, false},
          {write3, 0x09, 0x00, false},
          {tick, 0, 0x00, false},
          {on_up, 0, 0x08, false},
          {tick, 0, 0x08, false},
          {on_down, 0, 0x00, false},
          {tick, 0, 0x01, true}}},
        {"ON masked: a press only shows in bit 3",
         {{write3, 0x0A, 0x08, false}, {on_down, 0, 0x00, false}, {tick, 0, 0x02, true}}},
        {"switched off: only ON wakes",
         {{write3, 0x01, 0x08, false},
          {tick, 0, 0x08, false},
          {tick, 0, 0x08, false},
          {on_down, 0, 0x00, false},
          {tick, 0, 0x01, true}}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        TI86_reset_ports();
        press_on(false);
        int n = 0;
        for (const Step& st : s.steps) {
            SCOPED_TRACE(testing::Message() << "step " << n++);
            switch (st.action) {
                case write3: Voutp(3, st.value); break;
                case tick: TI86_controller_tick(); break;
                case on_down: press_on(true); break;
                case on_up: press_on(false); break;
            }
            EXPECT_EQ(Vinp(3), st.reads);
            EXPECT_EQ(Z80_int_line(), st.line);
        }
    }
}

// The run loop's work of every tick reaches the controller, only while the
// run lets interrupts reach the processor and only under -exact.
TEST_F(ExactPorts, EveryTickReachesTheControllerOnlyWhileInterruptsAreLet) {
    Voutp(3, 0x0B);
    interrupts = 0;  // a debugger delivers its own
    TI86_every_tick();
    EXPECT_FALSE(Z80_int_line());
    interrupts = 1;
    TI86_every_tick();
    EXPECT_TRUE(Z80_int_line());
}

TEST_F(ExactPorts, WithoutExactPortThreeStaysTheLatchAndNoTickRaisesTheLine) {
    Z80_set_exact(0);
    Voutp(3, 0xFB);
    for (int i = 0; i < 3; i++) TI86_every_tick();
    EXPECT_EQ(Vinp(3), 0x0Bu);
    EXPECT_FALSE(Z80_int_line());
    EXPECT_EQ(TI86_int_status, 0);
    Voutp(3, 0x01);  // the LCD bit written 0 switches nothing off
    EXPECT_FALSE(TI86_lcd_off());
}

TEST_F(ExactPorts, AnLcdSwitchedOffIsBlankAndSaysOffOnceHalted) {
    init_memory_and_screen();
    Voutp(0, 0x3C);
    memset(TI86_memory + 16 * TI86_PAGE_SIZE + 0x3C00, 0xFF, 1024);  // every pixel dark
    const auto lcd_pixels = [] {
        int dark = 0;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 128; x++) dark += video_buffer[xytoi(windowx + x, windowy + y)] == 2;
        return dark;
    };
    draw_TI86_screen(windowx, windowy);
    EXPECT_EQ(lcd_pixels(), 128 * 64);
    Voutp(3, 0x01);
    EXPECT_TRUE(TI86_lcd_off());
    draw_TI86_screen(windowx, windowy);
    EXPECT_EQ(lcd_pixels(), 0);

    // The status line: the rate as always, and "OFF" once the processor
    // halts with the LCD off.
    const auto status = [](const char* note) {
        hline(0, 0, 9 * max_x);
        gprintf(0, 0, 1, "  CPS:0 max");
        if (*note) gprintf(8 * 24, 0, 1, "%s", note);
        gprintf(max_x - 8 * 5, 0, 1, "EXACT");
        return std::vector<uint8_t>(video_buffer, video_buffer + 9 * max_x);
    };
    const std::vector<uint8_t> off = status("OFF"), on = status("");
    TI86_draw_frame();
    EXPECT_EQ(std::vector<uint8_t>(video_buffer, video_buffer + 9 * max_x), on);
    halted = 1;
    EXPECT_TRUE(TI86_powered_off());
    TI86_draw_frame();
    EXPECT_EQ(std::vector<uint8_t>(video_buffer, video_buffer + 9 * max_x), off);
    Voutp(3, 0x09);  // the LCD on again
    EXPECT_FALSE(TI86_powered_off());
}

struct BankCase {
    uint8_t value;
    int page;  // as mapped into bank 1; 24 is the unused bank
    bool writable;
};

TEST_F(ExactPorts, PortsFiveAndSixReadBackTheByteAndChooseTheBank) {
    init_memory();
    const BankCase cases[] = {
        {0x0D, 13, false}, {0x3D, 13, false},  // ROM: bits 4-5 unused, the pages repeat
        {0x00, 0, false},  {0x41, 17, true},   // RAM: page 16 + bits 0-2
        {0x7F, 23, true},  {0x4B, 19, true},   // bits 3-5 unused
        {0x80, 24, false}, {0xC5, 24, false},  // banks 10 and 11: nothing there
    };
    for (const BankCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << int(c.value));
        for (int bank = 1; bank <= 2; bank++) {
            Voutp(uint32_t(4 + bank), c.value);
            EXPECT_EQ(Vinp(uint32_t(4 + bank)), c.value);
            EXPECT_EQ(Z80_mblocks[bank], TI86_memory + c.page * TI86_PAGE_SIZE);
            EXPECT_EQ(Z80_maccess[bank], c.writable ? 1u : 0u);
        }
    }
    // An unused bank reads 0xFF and keeps nothing written to it.
    Voutp(5, 0x80);
    Voutp(6, 0x41);
    EXPECT_TRUE(TI86_unused_bank(0x4000));
    EXPECT_FALSE(TI86_unused_bank(0x8000));
    EXPECT_EQ(Z80_peek(0x4000), 0xFF);
    EXPECT_EQ(Z80_peek(0x7FFF), 0xFF);
}

TEST_F(ExactPorts, PortsWithNothingBehindThemReadTheBusAndIgnoreWrites) {
    init_memory_and_screen();
    EXPECT_EQ(Vinp(0), 0u);
    Voutp(2, 0x3F);
    EXPECT_EQ(Vinp(2), 2u);  // write-only
    EXPECT_EQ(contrast_level, 0x1F);
    EXPECT_EQ(Vinp(0x2A), 0x2Au);
    EXPECT_EQ(Vinp(0x12FF), 0xFFu);
    // The PC screen's colour ports are not the calculator's.
    const RGB_color before = LCDFG;
    Voutp(42, 1);
    for (uint8_t v : {0xFC, 0x00, 0x41}) Voutp(43, v);
    Voutp(42, 2);
    EXPECT_TRUE(LCDFG.r == before.r && LCDFG.g == before.g && LCDFG.b == before.b);
    EXPECT_EQ(host_palette.color[2].r, 0) << "the palette was never set";
}

}  // namespace
