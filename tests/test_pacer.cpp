// The pacer on ticks of the test's own, the "-speed" option, and a whole
// paced run of the program on a busy-loop ROM of the test's own.
#include <string>
#include <vector>

#include "app/app.h"
#include "machine_fixture.h"
#include "runtime/pacer.h"

using machine_test::MachineTest;
using machine_test::plain_pcx;
using machine_test::write_file;

namespace {

// ---- The pacer -----------------------------------------------------------------

TEST(Pacer, EachTickGrantsItsShareOfSixMegahertz) {
    const struct {
        uint32_t percent;
        int64_t per_tick;
    } rows[] = {{100, 30000}, {50, 15000}, {1, 300}, {10000, 3000000}, {333, 99900}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.percent);
        TI86_pacer p;
        TI86_pacer_start(p, row.percent, 1000);
        EXPECT_EQ(TI86_pacer_grant(p, 1000), 0);  // nothing before the next tick
        EXPECT_EQ(TI86_pacer_grant(p, 1001), row.per_tick);
        p.budget = 0;  // spent
        EXPECT_EQ(TI86_pacer_grant(p, 1001), 0);  // the same tick grants once
        EXPECT_EQ(TI86_pacer_grant(p, 1003), 2 * row.per_tick);
    }
}

TEST(Pacer, SpeedsOutsideTheRangeAreHeldAtItsEnds) {
    TI86_pacer p;
    TI86_pacer_start(p, 0, 0);
    EXPECT_EQ(TI86_pacer_grant(p, 1), 300);
    TI86_pacer_start(p, 20000, 0);
    EXPECT_EQ(TI86_pacer_grant(p, 1), 3000000);
}

// A stall (the host was slow, or stopped) is made up for by at most a few
// ticks' worth, however long it was; a count that went back grants nothing.
TEST(Pacer, CatchUpAfterAStallIsBounded) {
    const long stalls[] = {TI86_CATCH_UP_TICKS, TI86_CATCH_UP_TICKS + 1, 12000, 100L * 3600 * 200, -500};
    for (long stall : stalls) {
        SCOPED_TRACE(stall);
        TI86_pacer p;
        TI86_pacer_start(p, 100, 50);
        const int64_t expected = stall < 0 ? 0 : 30000 * std::min<int64_t>(stall, TI86_CATCH_UP_TICKS);
        EXPECT_EQ(TI86_pacer_grant(p, 50 + stall), expected);
        // Spent, the next tick grants one tick's worth again.
        p.budget = 0;
        EXPECT_EQ(TI86_pacer_grant(p, 51 + stall), 30000);
    }
}

// An instruction that runs past the grant (a long LDIR) is paid back from
// the next grants in full, beyond the catch-up bound.
TEST(Pacer, AnOverrunIsPaidBack) {
    TI86_pacer p;
    TI86_pacer_start(p, 100, 0);
    TI86_pacer_grant(p, 1);
    p.budget -= 21 * 65535 + 16;  // LDIR of 65535 bytes: 1,376,251 T-states
    EXPECT_EQ(TI86_pacer_grant(p, 2), 30000 - 1376251 + 30000);
    EXPECT_EQ(TI86_pacer_grant(p, 40), 30000 - 1376251 + 39 * 30000);
    EXPECT_EQ(TI86_pacer_grant(p, 200), 10 * 30000);
}

TEST(Pacer, AHaltedProcessorPassesTheRestOfItsGrant) {
    TI86_pacer p;
    TI86_pacer_start(p, 100, 0);
    TI86_pacer_grant(p, 1);
    p.budget = 30002;
    EXPECT_EQ(TI86_pacer_idle(p), 7500u);  // 4 T-states a halted pass
    EXPECT_EQ(p.budget, 2);
    p.budget = -7;
    EXPECT_EQ(TI86_pacer_idle(p), 0u);
    EXPECT_EQ(p.budget, -7);
}

// ---- The option ------------------------------------------------------------------

// Out of range, the option ends the program with the usage (2) and
// changes nothing.
TEST(SpeedOption, ChoosesPacingInRangeAndRefusesTheRest) {
    const struct {
        std::vector<std::string> args;
        int returned;
        bool paced;
        int speed;
    } rows[] = {
        {{}, TI86_COMMAND_LINE_RUNS, false, 100},
        {{"-speed", "100"}, TI86_COMMAND_LINE_RUNS, true, 100},
        {{"-SPEED", "1"}, TI86_COMMAND_LINE_RUNS, true, 1},
        {{"-speed", "10000"}, TI86_COMMAND_LINE_RUNS, true, 10000},
        {{"-speed", "250", "-speed", "7"}, TI86_COMMAND_LINE_RUNS, true, 7},
        {{"-speed", "0"}, 2, false, 100},
        {{"-speed", "10001"}, 2, false, 100},
        {{"-speed", "fast"}, 2, false, 100},
        {{"-speed", "-5"}, 2, false, 100},
        {{"-speed"}, 2, false, 100},
    };
    for (const auto& row : rows) {
        std::vector<char*> argv{const_cast<char*>("lorvane")};
        std::string joined;
        for (const std::string& a : row.args) {
            argv.push_back(const_cast<char*>(a.c_str()));
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        TI86_speed_reset();
        EXPECT_EQ(TI86_command_line(int(argv.size()), argv.data()), row.returned);
        EXPECT_EQ(TI86_paced, row.paced);
        EXPECT_EQ(TI86_speed, row.speed);
    }
    TI86_speed_reset();
}

// ---- A whole paced run -----------------------------------------------------------

// The program's count of loop passes, read while the machine is still up.
uint32_t passes_counted = 0;
void count_passes() { passes_counted = uint32_t(_BC) << 16 | _DE; }

class PacedProgram : public MachineTest {
protected:
    void TearDown() override {
        TI86_before_shutdown = nullptr;
        MachineTest::TearDown();
    }
};

// 200 ticks at -speed 100 allow 200 * 30,000 T-states. A loaded host may
// run fewer, never more: however the ticks come, the run never goes more
// than a tenth past that.
TEST_F(PacedProgram, NeverRunsAheadOfTheTicks) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    // A count of loop passes in BC:DE; each pass but one in 65536 costs 26
    // T-states, the others 26 + 18.
    write_file("ti86.rom", {
        0xF3,              // 0000       DI
        0x13,              // 0001 loop: INC DE      6
        0x7A,              // 0002       LD A,D      4
        0xB3,              // 0003       OR E        4
        0x20, 0xFB,        // 0004       JR NZ,loop  12
        0x03,              // 0006       INC BC      6 (the JR not taken: 7)
        0x18, 0xF8,        // 0007       JR loop     12
    });
    passes_counted = 0;
    TI86_before_shutdown = count_passes;
    std::vector<std::string> args = {"lorvane", "-speed", "100", "-ticks", "200", "-nosave"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(lorvane_main(int(args.size()), argv.data()), 0);
    const double allowed = 200.0 * 30000 / 26;
    EXPECT_GT(passes_counted, 0u);
    EXPECT_LE(passes_counted, 1.1 * allowed);
}

}  // namespace
