// A bare machine for the debugger tests: the processor fixture's 64 KB in
// four banks, the console in memory, the keyboard and argument table clear.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "debugger/debug.h"
#include "host/conio.h"
#include "host/keyboard.h"
#include "machine/ti86.h"
#include "tests/temp_folder.h"
#include "tests/z80_fixture.h"
#include "text/danx.h"

namespace debugtest {

inline str args[128];

// Splits and lower-cases a line as the command cycle does, then runs the
// command step. Returns what it printed.
inline std::string command(const char* line, bool* quit = nullptr) {
    const std::string before = conio_output();
    for (str& a : args) a = "";
    atoarg(reinterpret_cast<const unsigned char*>(line));
    for (unsigned i = 0; i < aargc; i++) {
        args[i] = aargv[i];
        args[i] = args[i].lower();
    }
    bool q = xdebug_command(args);
    if (quit) *quit = q;
    return std::string(conio_output()).substr(before.size());
}

// A command line and what the command step prints for it.
struct Printed {
    const char* line;
    const char* text;
};

inline void expect_printed(std::initializer_list<Printed> cases) {
    for (const Printed& c : cases) EXPECT_EQ(command(c.line), c.text) << c.line;
}

// The registers that the dumps show, in the order of their rows: PC, SP, R,
// I, AF, AF', BC, BC', DE, DE', HL, HL', IX, IY.
using Registers = std::tuple<uint16_t, uint16_t, uint8_t, uint8_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                             uint16_t, uint16_t, uint16_t, uint16_t, uint16_t>;

inline void set_registers(const Registers& regs) {
    std::tie(_PC, _SP, _R, _I, _AF, _AF_, _BC, _BC_, _DE, _DE_, _HL, _HL_, _IX, _IY) = regs;
}

// The ports that the dumps' port row shows, in its order: the graph window,
// keypad mask, contrast, on state, power mode, pages of banks 1 and 2, and
// the link port's lines out and in.
using Ports = std::tuple<uint16_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t>;

inline void set_ports(const Ports& ports) {
    std::tie(TI86_graphwindow, TI86_keypadmask, contrast_level, onstate, powermode, AcPgs[1], AcPgs[2], linkout,
             ti86_ports::link) = ports;
}

// The registers of the PC row: PC, SP, R, I, and WZ, which it shows under
// -exact.
inline void set_pc_row(uint16_t pc, uint16_t sp, uint8_t r, uint8_t i, uint16_t wz) {
    _PC = pc;
    _SP = sp;
    _R = r;
    _I = i;
    _WZ = wz;
}

// Maskable interrupts accepted, in mode 1, with the stack at sp and the
// program at pc.
inline void interrupts_on(uint16_t sp, uint16_t pc) {
    __IFF1 = 1;
    __IM = 1;
    _SP = sp;
    _PC = pc;
}

class Bare : public ::testing::Test {
protected:
    void SetUp() override {
        z80test::reset();
        conio_reset();
        conio_use_memory("");
        keyboard_reset();
        danx_reset();
        xdebug_session_reset();
        dgets2_reset();
    }
};

// A fresh folder for a run of the whole program: the picture and a small
// ROM "small.rom" (ld a,$42; ld b,7; nop; jp 0), removed afterwards.
class ProgramFolder : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        folder_.emplace("run");
        dir = folder_->path().string();
        std::ifstream pcx(std::string(LORVANE_RUN_DIR) + "/lcd.pcx", std::ios::binary);
        ASSERT_TRUE(pcx.good());
        std::ofstream(dir + "/lcd.pcx", std::ios::binary) << pcx.rdbuf();
        std::vector<char> rom(262144, 0);
        const unsigned char code[] = {0x3E, 0x42, 0x06, 0x07, 0x00, 0xC3, 0x00, 0x00};
        std::copy(code, code + sizeof code, rom.begin());
        std::ofstream(dir + "/small.rom", std::ios::binary).write(rom.data(), long(rom.size()));
    }
    void TearDown() override { folder_.reset(); }
    // Makes the folder the working folder until TearDown.
    void enter() { folder_->enter(); }

private:
    std::optional<testfs::TempFolder> folder_;
};

}  // namespace debugtest
