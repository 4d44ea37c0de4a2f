// Byte reads and writes through the bank table for code outside the
// processor.
#include "tests/z80_fixture.h"

using namespace z80test;

// Runs first, before any fixture fills the table: every bank null and the
// bank shift 0, so a read must neither index past the 16 banks nor follow a
// null bank.
TEST(Z80Peek, AnEmptyTableReadsFFAndTakesNoWrite) {
    for (uint16_t a : {0x0000, 0x000F, 0x0010, 0xFFFF}) {
        EXPECT_EQ(Z80_peek(a), 0xFF) << a;
        Z80_poke(a, 0x12);
    }
}

TEST(Z80Peek, FollowsTheBankTableIncludingReadOnlyBanks) {
    reset();
    Z80_mblocks[1] = spare;  // 0x4000 now shows spare, not ram + 0x4000
    spare[0x0001] = 0x5A;
    ram[0x4001] = 0xA5;
    ram[0xFFFF] = 0x77;
    EXPECT_EQ(Z80_peek(0x4001), 0x5A);
    EXPECT_EQ(Z80_peek(0xFFFF), 0x77);

    refuse(0);
    Z80_poke(0x0000, 0x34);  // the debuggers alter ROM too
    EXPECT_EQ(ram[0x0000], 0x34);
    Z80_poke(0x7FFF, 0x56);
    EXPECT_EQ(spare[0x3FFF], 0x56);
    EXPECT_EQ(ram[0x7FFF], 0x00);

    Z80_mblocks[2] = nullptr;
    EXPECT_EQ(Z80_peek(0x8000), 0xFF);
    Z80_poke(0x8000, 0x99);
    EXPECT_EQ(ram[0x8000], 0x00);
}
