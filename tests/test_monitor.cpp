// The graphic-mode monitor: its panel, step and run keys, the periodic
// interrupt and the alter prompt. The program's headless "/debug" runs are
// in test_monitor_run.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/font.h"
#include "tests/debugger_fixture.h"
#include "tests/monitor_fixture.h"

namespace {

using montest::type;
using z80test::ram;

std::string line(int row) {
    char buf[128];
    monitor_panel_line(row, buf, sizeof buf);
    return buf;
}

class Monitor : public montest::Machine {};

TEST_F(Monitor, PanelLinesShowTheMachine) {
    debugtest::set_registers(
        {0xFFFE, 0x8000, 0x05, 0x3F, 0x12C3, 0x0102, 0x8000, 0x0304, 0x8001, 0x0506, 0x8002, 0x0708, 0x8004, 0xFFFE});
    ram[0xFFFE] = 0x11;
    ram[0xFFFF] = 0x22;
    ram[0x0000] = 0x33;
    z80test::load(0x8000, {9, 8, 7, 6, 5, 4, 3, 2});
    timer_value = 0x1234;
    frame_rate = 4567;
    debugtest::set_ports({0xFC00, 0x7E, 0x10, 0x01, 0x36, 0x0E, 0x41, 0x02, 0x03});
    char key[8];
    std::snprintf(key, sizeof key, "%02X", unsigned(Vinp(1) & 0xFF));
    EXPECT_EQ(line(0), "TV:$00001234 FPS:$  4567");
    EXPECT_EQ(line(1), "OP:    1122330000000000");
    EXPECT_EQ(line(2), "Stack: 0908070605040302");
    EXPECT_EQ(line(3), "PC:$FFFE SP:$8000 R:05 I:3F");
    EXPECT_EQ(line(4), "A:$12 F:$C3 AF:$12C3 AF':$0102");
    EXPECT_EQ(line(5), "B:$80 C:$00 BC:$8000 BC':$0304 (BC):$09");
    EXPECT_EQ(line(6), "D:$80 E:$01 DE:$8001 DE':$0506 (DE):$08");
    EXPECT_EQ(line(7), "H:$80 L:$02 HL:$8002 HL':$0708 (HL):$07");
    EXPECT_EQ(line(8), "IX:$8004 IY:$FFFE");
    EXPECT_EQ(line(9), "(IX+): 0504030200000000");
    EXPECT_EQ(line(10), "(IY+): 1122330000000000");
    EXPECT_EQ(line(11), std::string("Flags: SZxhapNC KEY:") + key);
    EXPECT_EQ(line(12), "PORT: GP:$FC00 KM:$7E CL:$10 OS:$81  PM:36 P1:$0E P2:$41 LP:$02,03");
    onstate = 0x0F;
    keyboard_state[KEY_BKSLASH] = 1;  // the ON key held
    EXPECT_EQ(line(12), "PORT: GP:$FC00 KM:$7E CL:$10 OS:$87* PM:36 P1:$0E P2:$41 LP:$02,03");
}

TEST_F(Monitor, ExactNamesTheModeOnThePcLine) {
    Z80_set_exact(1);
    debugtest::set_pc_row(0x0100, 0xFF00, 0x7F, 0x00, 0xBEEF);
    EXPECT_EQ(line(3), "PC:$0100 SP:$FF00 R:7F I:00  EXACT WZ:$BEEF");
    Z80_set_exact(0);
}

TEST_F(Monitor, DrawingThePanelStopsTickInterruptsAndClearsItsRows) {
    std::memset(montest::frame, 5, sizeof montest::frame);
    interrupts = 1;
    monitor_draw_panel();
    EXPECT_EQ(interrupts, 0);
    EXPECT_EQ(montest::count_colour(0, 0, 640, 104, 5), 0);
    EXPECT_GT(montest::count_colour(0, 0, 640, 104, 1), 500);
    EXPECT_EQ(montest::count_colour(0, 104, 640, 105, 5), 640);
}

TEST_F(Monitor, FirstThingShownIsThePanel) {
    type({KEY_F12});
    interrupts = 1;
    run_ti86_debug();
    EXPECT_EQ(interrupts, 0);
    ASSERT_NE(presented_pixels, nullptr);
    EXPECT_GT(montest::count_colour(0, 0, 640, 8, 1), 50);
    EXPECT_EQ(_PC, 1);  // F12 lets one more instruction run
}

TEST_F(Monitor, StepKeys) {
    type({KEY_SPACE, KEY_X, KEY_SPACE, KEY_D, KEY_O, KEY_SPACE, KEY_F12});
    run_ti86_debug();
    EXPECT_EQ(_PC, 4);
}

TEST_F(Monitor, InterruptKeyInStepModeRunsNoInstruction) {
    debugtest::interrupts_on(0x9000, 0x100);
    type({KEY_I, KEY_F12});
    run_ti86_debug();
    EXPECT_EQ(z80test::word(0x8FFE), 0x100);
    EXPECT_EQ(_PC, 0x39);  // the interrupt, then the one instruction of F12
}

TEST_F(Monitor, InterruptKeyWithInterruptsDisabledChangesNothing) {
    _SP = 0x9000;
    type({KEY_I, KEY_F12});
    run_ti86_debug();
    EXPECT_EQ(_SP, 0x9000);
    EXPECT_EQ(_PC, 1);
}

TEST_F(Monitor, PanelOffLeavesTheLastPanelOnScreen) {
    type({KEY_O, KEY_SPACE});
    _HL = 0;
    // After O the panel is not drawn again: clear the screen from the port
    // hook and see that it stays clear.
    z80test::load(0, {0xD3, 0x00});  // out (0),a
    Z80_outp = [](uint32_t, uint32_t) { std::memset(montest::frame, 0, sizeof montest::frame); };
    montest::typed.push_back(KEY_F12);
    run_ti86_debug();
    EXPECT_EQ(montest::count_colour(0, 0, 640, 104, 1), 0);
}

// In run mode the keys are held keys; the program sets them from the port
// hook when it reaches an OUT. A key from the host arrives at a serviced
// tick, which ends a batch of the run; the hook ends it as that tick would.
std::vector<int> held_at_out;
void hold_keys(uint32_t, uint32_t) {
    for (int k : held_at_out) {
        if (!keyboard_state[k]) keys_active++;
        keyboard_state[k] = 1;
    }
    Z80_end_batch();
}
void hold_at_out(std::vector<int> keys) {
    held_at_out = std::move(keys);
    Z80_outp = hold_keys;
}

// Escape, or F12 (which closing the window presses).
TEST_F(Monitor, RunModeEndsOnEscapeOrF12AfterOneMoreInstruction) {
    for (int key : {KEY_ESC, KEY_F12}) {
        SetUp();
        ram[100] = 0xD3;  // out (0),a
        hold_at_out({key});
        type({KEY_R});
        run_ti86_debug();
        EXPECT_EQ(_PC, 103) << "key " << key;
    }
}

TEST_F(Monitor, RunModeStopsOnSAndStepModeResumes) {
    ram[10] = 0xD3;
    hold_at_out({KEY_S});
    type({KEY_R, KEY_F12});
    run_ti86_debug();
    EXPECT_EQ(_PC, 14);  // out, then one run pass more, then F12's instruction
}

TEST_F(Monitor, RunModeDAndOHeldTogetherLeaveThePanelOff) {
    ram[10] = 0xD3;
    held_at_out = {KEY_D, KEY_O, KEY_S};
    Z80_outp = [](uint32_t p, uint32_t v) {
        hold_keys(p, v);
        std::memset(montest::frame, 0, sizeof montest::frame);
    };
    type({KEY_R, KEY_F12});
    run_ti86_debug();
    EXPECT_EQ(montest::count_colour(0, 0, 640, 104, 1), 0);
}

TEST_F(Monitor, PeriodicInterruptEveryTenThousandInstructions) {
    debugtest::interrupts_on(0x9000, 0x1000);
    ram[0x38] = 0xD3;  // out (0),a at the interrupt's target
    hold_at_out({KEY_ESC});
    keyboard_state[KEY_I] = 1;  // held when the run starts: flips inter once
    keys_active = 1;
    type({KEY_R});
    run_ti86_debug();
    EXPECT_EQ(keyboard_state[KEY_I], 0);
    EXPECT_EQ(keys_active, 1);  // the Escape the hook holds
    EXPECT_EQ(z80test::word(0x8FFE), 0x1000 + 10000);
    EXPECT_EQ(_PC, 0x3B);
}

TEST_F(Monitor, PeriodicCountGoesOnInStepMode) {
    // inter goes on in run mode, S stops the run at instruction 9992, and the
    // interrupt still comes with the 10,000th instruction, now stepped.
    debugtest::interrupts_on(0x9000, 0x1000);
    ram[0x1000 + 9990] = 0xD3;  // instruction 9991
    hold_at_out({KEY_S});
    keyboard_state[KEY_I] = 1;
    keys_active = 1;
    type({KEY_R});
    for (int i = 0; i < 8; i++) type({KEY_SPACE});
    type({KEY_F12});
    run_ti86_debug();
    EXPECT_EQ(z80test::word(0x8FFE), 0x1000 + 10001);  // 10,000 instructions, one of them 2 bytes long
    EXPECT_EQ(_PC, 0x39);
}

TEST_F(Monitor, WithoutInterNoPeriodicInterrupt) {
    debugtest::interrupts_on(0x9000, 0);
    ram[12000] = 0xD3;
    hold_at_out({KEY_ESC});
    type({KEY_R});
    run_ti86_debug();
    EXPECT_EQ(_SP, 0x9000);
    EXPECT_EQ(_PC, 12003);
}

// Ticks that come only to a waiting monitor: the event pump raises one in
// a round of servicing that ran none, that is when the monitor waited and
// nothing came. A run that goes on without waiting never sees a tick.
bool monitor_ticked = false;
void counted_tick() {
    monitor_ticked = true;
    ++timer_value;
}
void type_or_tick_when_waiting() {
    montest::typist();
    if (!monitor_ticked) host_raise_ticks(1);
    monitor_ticked = false;
}

// Halted in run mode, the monitor steps no halted passes: with the
// periodic interrupt on, it waits for the next tick, then the count runs
// out at once and R moves as the passes would have moved it; the rate
// counts executed instructions only.
TEST_F(Monitor, RunModeHaltedTakesThePeriodicInterruptAtTheNextTick) {
    host_set_vector(HOST_TIMER_VECTOR, counted_tick);
    host_event_pump = type_or_tick_when_waiting;
    monitor_ticked = false;
    __IM = 1;
    _SP = 0x9000;
    _PC = 0x1000;
    ram[0x1000] = 0xFB;  // ei
    ram[0x1001] = 0x76;  // halt
    ram[0x38] = 0xD3;    // out (0),a
    hold_at_out({KEY_ESC});
    keyboard_state[KEY_I] = 1;
    keys_active = 1;
    type({KEY_R});
    run_ti86_debug();
    EXPECT_EQ(_PC, 0x3B);  // the interrupt's OUT, then one more instruction
    EXPECT_EQ(z80test::word(0x8FFE), 0x1002);
    // EI, HALT, 9998 halted passes up to the 10,000th count, OUT, NOP.
    EXPECT_EQ(_R, uint8_t(2 + 9998 + 2));
    EXPECT_EQ(frm_rate, 4);
    // The tick that the wait for R brought, then the one that the halted
    // processor waited for.
    EXPECT_EQ(timer_value, 2);
}

// Halted with interrupts disabled, run mode waits for the keys.
TEST_F(Monitor, RunModeHaltedWaitsForAKey) {
    ram[0] = 0xF3;  // di
    ram[1] = 0x76;  // halt
    type({KEY_R, 0x100 | KEY_ESC});
    run_ti86_debug();
    EXPECT_TRUE(halted);
    EXPECT_EQ(_PC, 2);
    EXPECT_EQ(frm_rate, 3);  // DI, HALT, and the one halted step after Escape
}

TEST_F(Monitor, InstructionRateCountsTheLastSecond) {
    timer_value = 0;
    type({KEY_SPACE, KEY_SPACE, KEY_SPACE, KEY_F12});
    run_ti86_debug();
    EXPECT_EQ(frm_rate, 4);
    EXPECT_EQ(frame_rate, 0);
    timer_value = 200;
    type({KEY_F12});
    run_ti86_debug();
    EXPECT_EQ(frame_rate, 4);
    EXPECT_EQ(frm_rate, 0);
    EXPECT_EQ(lt, 200);
}

TEST_F(Monitor, RunModeStatusLineWhenThePanelIsOff) {
    // First OUT: O held; second: enough ticks gone for a redraw, and Escape.
    ram[10] = 0xD3;
    ram[12] = 0xD3;
    static int outs;
    outs = 0;
    Z80_outp = [](uint32_t p, uint32_t v) {
        if (outs++ == 0) {
            held_at_out = {KEY_O};
        } else {
            held_at_out = {KEY_ESC};
            timer_value = 100;
            std::memset(montest::frame, 0, sizeof montest::frame);
        }
        hold_keys(p, v);
    };
    type({KEY_R});
    run_ti86_debug();
    EXPECT_EQ(t1, 100);
    EXPECT_GT(montest::count_colour(0, 0, 320, 8, 1), 10);    // the status line
    EXPECT_EQ(montest::count_colour(0, 8, 640, 104, 1), 0);  // no panel
    EXPECT_GT(montest::count_colour(256, 208, 384, 272, 1), 0);  // the LCD was drawn
}

// Whether the frame shows the text at (0, y) in colour 1 on colour 0.
bool shows(int y, const std::string& text) {
    for (size_t i = 0; i < text.size(); i++)
        for (int row = 0; row < 8; row++)
            for (int col = 0; col < 8; col++) {
                const bool set = font8x8[uint8_t(text[i]) * 8 + row] & (0x80 >> col);
                if (montest::frame[(y + row) * 640 + int(i) * 8 + col] != (set ? 1 : 0)) return false;
            }
    return true;
}

TEST_F(Monitor, UnderThePanelARowDisassemblesTheInstructionAtPc) {
    z80test::load(0, {0x00, 0xDD, 0x36, 0xFE, 0x99});
    std::memset(montest::frame, 5, sizeof montest::frame);
    type({KEY_SPACE, KEY_F12});
    run_ti86_debug();
    EXPECT_TRUE(shows(104, "ASM:   ld (ix-$02),$99 "));  // as the last panel showed it
    EXPECT_EQ(montest::count_colour(0, 104, 640, 112, 5), 0);
    EXPECT_EQ(montest::count_colour(0, 112, 640, 113, 5), 640);
}

TEST_F(Monitor, UnderExactTheHardwareRowStandsBelowTheInstructionRow) {
    z80test::load(0, {0x00, 0x00});
    Z80_set_exact(1);
    onstate = 0x09;
    TI86_bank_port[0] = 0x0D;
    TI86_bank_port[1] = 0x41;
    type({KEY_SPACE, KEY_F12});
    run_ti86_debug();
    EXPECT_TRUE(shows(104, "ASM:   nop "));
    EXPECT_TRUE(shows(112, "HW:   P3:$08 IE:$09 INT:0 P5:$0D P6:$41 LCD:on"));
    Z80_set_exact(0);
    TI86_reset_ports();
    TI86_reset_pages();
}

TEST_F(Monitor, RunModeRedrawsThePcRowWithTheLcd) {
    z80test::load(0, {0xD3, 0x00, 0x18, 0xFC});  // out (0),a; jr 0
    Z80_outp = [](uint32_t p, uint32_t v) {
        timer_value = 100;  // time for the LCD
        held_at_out = {KEY_ESC};
        hold_keys(p, v);
    };
    type({KEY_R});
    run_ti86_debug();
    EXPECT_TRUE(shows(24, "PC:$0002 SP:$0000"));
    EXPECT_TRUE(shows(104, "ASM:   jr $0000 "));
    EXPECT_TRUE(shows(8, "OP:    D30018FC"));  // the rest of the panel as step mode left it
}

}  // namespace

namespace {

using z80test::ram;

class Alter : public montest::Machine {
protected:
    void alter(const char* text) { monitor_alter(str(text)); }
};

TEST_F(Alter, TwoWordNames) {
    struct Case {
        const char* line;
        uint16_t* wide;
        uint8_t* narrow;
        unsigned before, after;
    } cases[] = {
        {"sp $1234", &_SP, nullptr, 0, 0x1234},    {"+sp 2", &_SP, nullptr, 0xFFFF, 1},
        {"-sp 2", &_SP, nullptr, 0x8000, 0x7FFE},  {"pc 7", &_PC, nullptr, 0, 7},
        {"+pc 3", &_PC, nullptr, 0x100, 0x103},    {"-pc 1", &_PC, nullptr, 0, 0xFFFF},
        {"ix -1", &_IX, nullptr, 0, 0xFFFF},       {"iy %11", &_IY, nullptr, 0, 3},
        {"bc 1", &_BC, nullptr, 0, 1},             {"de 2", &_DE, nullptr, 0, 2},
        {"hl $1234", &_HL, nullptr, 0, 0x1234},    {"HL $4321", &_HL, nullptr, 0, 0x4321},
        {"+hl 1", &_HL, nullptr, 9, 10},           {"-hl 1", &_HL, nullptr, 9, 8},
        {"af $fffe", &_AF, nullptr, 0, 0xFFFE},    {"a $1ff", nullptr, &_A, 0, 0xFF},
        {"f 1", nullptr, &_F, 0, 1},               {"b 2", nullptr, &_B, 0, 2},
        {"c 3", nullptr, &_C, 0, 3},               {"d 4", nullptr, &_D, 0, 4},
        {"e 5", nullptr, &_E, 0, 5},               {"h 6", nullptr, &_H, 0, 6},
        {"l 7", nullptr, &_L, 0, 7},
    };
    for (const Case& c : cases) {
        std::memset(&Z80_regs, 0, sizeof Z80_regs);
        if (c.wide) *c.wide = uint16_t(c.before);
        if (c.narrow) *c.narrow = uint8_t(c.before);
        alter(c.line);
        if (c.wide) {
            EXPECT_EQ(*c.wide, c.after) << c.line;
        } else {
            EXPECT_EQ(*c.narrow, c.after) << c.line;
        }
    }
}

TEST_F(Alter, MemoryFormsWriteThroughProtectedBanks) {
    z80test::refuse(0);
    _HL = 0x0100;
    alter("(hl) 255");
    EXPECT_EQ(ram[0x100], 0xFF);
    alter("(hl) 2 $41");
    EXPECT_EQ(ram[0x102], 0x41);
    _SP = 0x8000;
    alter("(sp) $1234");
    EXPECT_EQ(ram[0x8000], 0x34);
    alter("(SP) -1 9");
    EXPECT_EQ(ram[0x7FFF], 9);
    _PC = 0xFFFF;
    alter("(pc) 1 7");  // the address wraps
    EXPECT_EQ(ram[0x0000], 7);
    alter("(pc) 8");
    EXPECT_EQ(ram[0xFFFF], 8);
}

TEST_F(Alter, NamesOnlyTheConsoleKnowsAndLoneMarksChangeNothing) {
    _DE = 0x200;
    _IX = 0x300;
    _HL = 0x400;
    for (const char* l : {"(de) 5", "(ix) 5", "(iy) 1 5", "+ix 1", "-bc 1", "+a 1", "(a) 5", "(hl 5", "hl $",
                          "hl -", "(hl) %", "(hl) - 5"})
        alter(l);
    EXPECT_EQ(_DE, 0x200);
    EXPECT_EQ(_IX, 0x300);
    EXPECT_EQ(_HL, 0x400);
    EXPECT_EQ(_BC | _A, 0);
    for (unsigned a : {0x200u, 0x300u, 0x301u, 0x400u, 0x405u, 0u}) EXPECT_EQ(ram[a], 0) << a;
}

TEST_F(Alter, BadLinesChangeNothing) {
    _HL = 0x100;
    _IX = 0x55;
    _BC = 0x66;
    const char* lines[] = {"hl 2 3", "ix", "bc $12G4", "", "zz 1", "(hl) x 1", "(hl) 1 x",
                           "(bc) 1 2", "(hl) 1 2 3", "i 5", "r 5", "sp' 1"};
    for (const char* l : lines) alter(l);
    EXPECT_EQ(_HL, 0x100);
    EXPECT_EQ(_IX, 0x55);
    EXPECT_EQ(_BC, 0x66);
    EXPECT_EQ(_I, 0);
    EXPECT_EQ(_R, 0);
    for (int a = 0; a < 0x10000; a++) ASSERT_EQ(ram[a], 0) << a;
}

TEST_F(Alter, PromptThroughTheKeyboardAndItsLineIsCleared) {
    std::memset(montest::frame + 472 * 640, 9, 8 * 640);
    montest::type({KEY_A, KEY_H, KEY_L, KEY_SPACE, KEY_4, KEY_6, KEY_6, KEY_0, KEY_ENTER, KEY_F12});
    run_ti86_debug();
    EXPECT_EQ(_HL, 4660);
    EXPECT_EQ(_PC, 1);
    EXPECT_EQ(montest::count_colour(0, 472, 639, 479, 0), 639 * 7);
    EXPECT_EQ(montest::count_colour(0, 479, 640, 480, 9), 640);
}

}  // namespace
