// A bare machine for the debugger tests: the processor fixture's 64 KB in
// four banks, the console in memory, the keyboard and argument table clear.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "debugger/debug.h"
#include "host/conio.h"
#include "host/keyboard.h"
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

class Bare : public ::testing::Test {
protected:
    void SetUp() override {
        z80test::reset();
        conio_reset();
        conio_use_memory("");
        keyboard_reset();
        danx_reset();
    }
};

}  // namespace debugtest
