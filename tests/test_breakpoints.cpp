// Breakpoints and watches on tiny programs of the tests' own, and the runs
// that look at them: "g" and "n".
#include <cstring>

#include "debugger/console.h"
#include "tests/debugger_fixture.h"

namespace {

using debugtest::command;
using z80test::ram;

class Breakpoints : public debugtest::Bare {};

// 0000 inc a; 0001 inc b; 0002 ld ($c002),a; 0005 jr 0000
const std::initializer_list<uint8_t> kLoop = {0x3C, 0x04, 0x32, 0x02, 0xC0, 0x18, 0xF9};

TEST_F(Breakpoints, AddListAndClear) {
    EXPECT_EQ(command("b"), "No breakpoints\n\r");
    command("b 5");
    command("b $c000");
    command("b 5");  // once only
    EXPECT_EQ(command("b"), " 1  $0005\n\r 2  $C000\n\r");
    EXPECT_EQ(command("bc 3"), "*** NO BREAKPOINT 3\n\r");
    EXPECT_EQ(command("bc 0"), "*** NO BREAKPOINT 0\n\r");
    EXPECT_EQ(command("bc 1"), "");
    EXPECT_EQ(command("b"), " 1  $C000\n\r");  // the rest move up
    command("bc all");
    EXPECT_EQ(command("b"), "No breakpoints\n\r");
}

TEST_F(Breakpoints, AddressesAreRegisterPairsOrSixteenBitNumbers) {
    _SP = 0x1234;
    EXPECT_EQ(command("b $10000"), "*** INVALID ADDRESS ($0000 to $FFFF)\n\r");
    EXPECT_EQ(command("w 70000"), "*** INVALID ADDRESS ($0000 to $FFFF)\n\r");
    EXPECT_EQ(command("w 0 $10000"), "*** INVALID COUNT (0 to 65535)\n\r");
    EXPECT_EQ(command("b"), "No breakpoints\n\r");
    command("b sp");
    command("w sp 2");
    EXPECT_EQ(command("b"), " 1  $1234\n\r");
    EXPECT_EQ(command("w"), " 1  $1234 2\n\r");
}

TEST_F(Breakpoints, SixteenAtMost) {
    for (int i = 0; i < 16; i++) EXPECT_EQ(command(("b " + std::to_string(i)).c_str()), "");
    EXPECT_EQ(command("b 99"), "*** 16 BREAKPOINTS ALREADY (bc N clears one)\n\r");
    EXPECT_EQ(command("b").find(" 99"), std::string::npos);
}

TEST_F(Breakpoints, GoStopsBeforeABreakpointAndLeavesItOnTheNextGo) {
    z80test::load(0, kLoop);
    command("b 5");
    command("b 1");
    EXPECT_EQ(command("g"), "Breakpoint 2 at $0001\n\r");
    EXPECT_EQ(_A, 1);
    EXPECT_EQ(_B, 0);  // stopped before the instruction
    EXPECT_EQ(command("g"), "Breakpoint 1 at $0005\n\r");
    EXPECT_EQ(_B, 1);
    EXPECT_EQ(ram[0xC002], 1);
    EXPECT_EQ(command("g"), "Breakpoint 2 at $0001\n\r");  // round the loop
    EXPECT_EQ(_A, 2);
}

TEST_F(Breakpoints, GoEndsOnEscapeOrAStopRequest) {
    z80test::load(0, {0x18, 0xFE});  // jr $
    keyboard_state[KEY_ESC] = 1;
    EXPECT_EQ(command("g"), "Stopped at $0000\n\r");
    EXPECT_EQ(_R, 1);  // one instruction, then the stop
    keyboard_state[KEY_ESC] = 0;
    conio_request_break();
    EXPECT_EQ(command("g"), "Stopped at $0000\n\r");
}

TEST_F(Breakpoints, GoAndStepOverStopAtAHalt) {
    // No interrupt comes while they run, so a halted processor would never
    // go on. 0000 inc a; 0001 halt; 0002 call $0001
    z80test::load(0, {0x3C, 0x76, 0xCD, 0x01, 0x00});
    __IFF1 = __IFF2 = 1;
    EXPECT_EQ(command("g"), "Halted by the HALT at $0001 (int delivers an interrupt)\n\r");
    EXPECT_EQ(_A, 1);
    EXPECT_EQ(command("g"), "Still halted at $0002 (int delivers an interrupt)\n\r");
    _PC = 2;
    halted = 0;
    EXPECT_EQ(command("n"), "Halted by the HALT at $0001 (int delivers an interrupt)\n\r");
    EXPECT_EQ(_PC, 2);
    // Stopped for good: interrupts are disabled.
    __IFF1 = __IFF2 = 0;
    EXPECT_EQ(command("g"), "Still halted at $0002 (interrupts are disabled: int cannot wake it)\n\r");
}

TEST_F(Breakpoints, ThePlainRunsPassBreakpointsAndWatches) {
    z80test::load(0, kLoop);
    command("b 1");
    command("w $c002");
    command("r 8");
    EXPECT_EQ(_A, 2);
    EXPECT_EQ(command("break 5"), "");
    EXPECT_EQ(_B, 3);
}

TEST_F(Breakpoints, StepOverRunsACallToTheNextInstruction) {
    // 0000 call $0010; 0003 inc b; 0010 inc a; 0011 inc a; 0012 ret
    z80test::load(0, {0xCD, 0x10, 0x00, 0x04});
    z80test::load(0x10, {0x3C, 0x3C, 0xC9});
    _SP = 0x8000;
    EXPECT_EQ(command("n"), "");
    EXPECT_EQ(_PC, 3);
    EXPECT_EQ(_A, 2);
    EXPECT_EQ(_SP, 0x8000);
    command("n");  // no call: one step
    EXPECT_EQ(_PC, 4);
    EXPECT_EQ(_B, 1);
}

TEST_F(Breakpoints, StepOverStopsAtABreakpointInsideTheCall) {
    z80test::load(0, {0xFF});            // rst $38
    z80test::load(0x38, {0x3C, 0xC9});   // inc a; ret
    _SP = 0x8000;
    command("b $39");
    EXPECT_EQ(command("n"), "Breakpoint 1 at $0039\n\r");
    EXPECT_EQ(_A, 1);
    EXPECT_EQ(command("n"), "");  // ret: one step back
    EXPECT_EQ(_PC, 1);
}

TEST_F(Breakpoints, StepOverWaitsForTheStackToComeBack) {
    // The call jumps back to the return address with its frame still on
    // the stack; only the return from there ends the step.
    // 0000 call $0010; 0003 ret; 0010 jp $0003
    z80test::load(0, {0xCD, 0x10, 0x00, 0xC9});
    z80test::load(0x10, {0xC3, 0x03, 0x00});
    _SP = 0x8000;
    command("n");
    EXPECT_EQ(_PC, 3);
    EXPECT_EQ(_SP, 0x8000);
    EXPECT_EQ(_R, 3);  // call, jp, ret
}

TEST_F(Breakpoints, StepOverABlockInstructionIsOneStep) {
    z80test::load(0, {0xED, 0xB0});  // ldir
    _HL = 0x9000;
    _DE = 0xA000;
    _BC = 3;
    ram[0x9002] = 7;
    command("n");
    EXPECT_EQ(_PC, 2);
    EXPECT_EQ(ram[0xA002], 7);
}

TEST_F(Breakpoints, WatchesAddListAndClear) {
    EXPECT_EQ(command("w"), "No watches\n\r");
    command("w $c000 16");
    command("w $fff0");
    EXPECT_EQ(command("w"), " 1  $C000 16\n\r 2  $FFF0 1\n\r");
    EXPECT_EQ(command("w 0 0"), "*** SYNTAX: w [ADDR [LEN]] with LEN 1 to 65535\n\r");
    EXPECT_EQ(command("wc 9"), "*** NO WATCH 9\n\r");
    command("wc 1");
    EXPECT_EQ(command("w"), " 1  $FFF0 1\n\r");
    command("wc all");
    EXPECT_EQ(command("w"), "No watches\n\r");
    for (int i = 0; i < 16; i++) command("w 0");
    EXPECT_EQ(command("w 0"), "*** 16 WATCHES ALREADY (wc N clears one)\n\r");
}

TEST_F(Breakpoints, AWatchStopsGoAfterTheInstructionThatChangedIt) {
    z80test::load(0, kLoop);
    command("w $c000 4");
    EXPECT_EQ(command("g"), "Watch 1: $C002 changed from $00 to $01 by the instruction at $0002\n\r");
    EXPECT_EQ(_PC, 5);
    EXPECT_EQ(command("g"), "Watch 1: $C002 changed from $01 to $02 by the instruction at $0002\n\r");
}

TEST_F(Breakpoints, AWatchAcrossTheTopOfMemoryStopsStepOverInsideTheCall) {
    // 0000 call $0010; 0010 ld a,$55; 0012 ld ($0000),a; 0015 ret
    z80test::load(0, {0xCD, 0x10, 0x00});
    z80test::load(0x10, {0x3E, 0x55, 0x32, 0x00, 0x00, 0xC9});
    _SP = 0x0000;          // the return address goes to FFFE and FFFF
    command("w $ffff 2");  // FFFF and 0000
    // The call writes 00 at FFFF, the value already there: a write all the same.
    EXPECT_EQ(command("n"), "Watch 1: $FFFF written with $00, as it was, by the instruction at $0000\n\r");
    EXPECT_EQ(_PC, 0x10);
    EXPECT_EQ(command("g"), "Watch 1: $0000 changed from $CD to $55 by the instruction at $0012\n\r");
    EXPECT_EQ(_PC, 0x15);
}

TEST_F(Breakpoints, AWatchSeesAStoreOfTheValueAlreadyThereButNotARefusedOne) {
    // 0000 ld a,0; 0002 ld ($c000),a; 0005 ld ($4000),a; 0008 jr 0000
    z80test::load(0, {0x3E, 0x00, 0x32, 0x00, 0xC0, 0x32, 0x00, 0x40, 0x18, 0xF6});
    command("w $c000");
    EXPECT_EQ(command("g"), "Watch 1: $C000 written with $00, as it was, by the instruction at $0002\n\r");
    command("wc all");
    z80test::refuse(1);
    command("w $4000");
    command("b 8");
    EXPECT_EQ(command("g"), "Breakpoint 1 at $0008\n\r");
}

// What the processor's step changes, against the writes foreseen: over
// every instruction of every page, with memory and registers at random, no
// byte changes outside the foreseen spans, and for each instruction some
// run changes exactly the bytes foreseen (a write of the value already
// there can only be foreseen).
TEST_F(Breakpoints, ForeseenWritesAreWhatTheStepWrites) {
    uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return uint16_t(seed >> 8);
    };
    std::vector<std::vector<uint8_t>> codes;
    for (int op = 0; op < 256; op++) {
        if (op == 0xDD || op == 0xFD || op == 0x76) continue;
        for (std::vector<uint8_t> prefix : {std::vector<uint8_t>{}, {0xDD}, {0xFD}, {0xED}, {0xCB}}) {
            if (!prefix.empty() && prefix[0] == 0xED && (op == 0xB1 || op == 0xB9)) continue;  // cpir: no writes, slow
            std::vector<uint8_t> code = prefix;
            code.push_back(uint8_t(op));
            codes.push_back(code);
        }
        codes.push_back({0xDD, 0xCB, 0x00, uint8_t(op)});
        codes.push_back({0xFD, 0xCB, 0x00, uint8_t(op)});
    }
    static uint8_t before[0x10000];
    z80test::reset();
    for (uint8_t& b : z80test::ram) b = uint8_t(rnd());  // and what the runs write stays
    for (const std::vector<uint8_t>& code : codes) {
        bool exact = false, any_write = false;
        std::string trace;
        for (uint8_t b : code) trace += std::to_string(b) + " ";
        for (int trial = 0; trial < 16 && !::testing::Test::HasFailure(); trial++) {
            halted = 0;
            _PC = rnd();
            for (size_t i = 0; i < code.size(); i++) z80test::ram[uint16_t(_PC + i)] = code[i];
            if (code.size() == 4) z80test::ram[uint16_t(_PC + 2)] = uint8_t(rnd());  // the displacement
            _AF = rnd();
            _DE = rnd();
            _HL = rnd();
            _IX = rnd();
            _IY = rnd();
            _SP = rnd();
            _BC = uint16_t(rnd() % 12 + 1 + (rnd() & 0xFF00) * (code[0] != 0xED));  // short block transfers
            XdebugSpan spans[2];
            const unsigned n = xdebug_writes_at_pc(spans);
            std::memcpy(before, z80test::ram, sizeof before);
            const uint16_t pc = _PC;
            Z80_vProcessor();
            static bool foreseen[0x10000];
            std::memset(foreseen, 0, sizeof foreseen);
            size_t foreseen_count = 0;
            for (unsigned k = 0; k < n; k++)
                for (uint32_t i = 0; i < spans[k].length; i++)
                    if (!foreseen[uint16_t(spans[k].addr + i)]) {
                        foreseen[uint16_t(spans[k].addr + i)] = true;
                        foreseen_count++;
                    }
            size_t changed = 0;
            for (uint32_t block = 0; block < 0x10000; block += 0x1000) {
                if (std::memcmp(before + block, z80test::ram + block, 0x1000) == 0) continue;
                for (uint32_t a = block; a < block + 0x1000; a++) {
                    if (before[a] == z80test::ram[a]) continue;
                    EXPECT_TRUE(foreseen[a])
                        << trace << "at $" << std::hex << pc << ": $" << a << " changed unforeseen";
                    changed++;
                }
            }
            any_write |= foreseen_count > 0;
            exact |= changed == foreseen_count;
        }
        EXPECT_TRUE(exact || !any_write) << trace << "never wrote just what was foreseen";
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
