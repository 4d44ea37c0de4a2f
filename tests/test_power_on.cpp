// The machine as the program finds it before anything resets it: every
// latch, page code and colour at its definition. The same checks run again
// after a reset, so a definition and its reset cannot drift apart.
#include "machine_fixture.h"

namespace {

using namespace machine_test;

void expect_power_on() {
    EXPECT_EQ(saved_fields(), fields_at_start);
    EXPECT_EQ(ti86_ports::link, 0x00);
    EXPECT_EQ(Vinp(5), 0x01u);  // bank 1 on ROM page 1
    EXPECT_EQ(Vinp(6), 0x00u);  // bank 2 on ROM page 0
    const RGB_color bg = LCDBG, fg = LCDFG;
    EXPECT_EQ((std::vector<int>{bg.r, bg.g, bg.b, fg.r, fg.g, fg.b}),
              (std::vector<int>{48, 54, 46, 12, 13, 6}));
    // No colour chosen yet: a component changes neither colour.
    Voutp(43, 0xFC);
    EXPECT_EQ(LCDBG.r, 48);
    EXPECT_EQ(LCDFG.r, 12);
}

// The bank table that start-up builds from the page codes.
void expect_start_up_mapping() {
    testfs::TempFolder folder("power_on");
    folder.enter();
    write_file("lcd.pcx", plain_pcx(4, 2, 7));
    ASSERT_EQ(InitMem(), 0);
    const int pages[4] = {0, 1, 0, 16};
    for (int bank = 0; bank < 4; bank++) {
        EXPECT_EQ(Z80_mblocks[bank], TI86_memory + pages[bank] * TI86_PAGE_SIZE) << bank;
        EXPECT_EQ(Z80_maccess[bank], bank == 3 ? 1u : 0u) << bank;
    }
    DelMem();
}

TEST(PowerOn, TheMachineStartsAsAResetLeavesIt) {
    {
        SCOPED_TRACE("before any reset");
        expect_power_on();
        expect_start_up_mapping();
    }
    reset_all();
    {
        SCOPED_TRACE("after a reset");
        expect_power_on();
        expect_start_up_mapping();
    }
    reset_all();
}

}  // namespace
