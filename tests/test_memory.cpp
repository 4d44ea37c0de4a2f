// Calculator memory: the start-up mapping, page switching through ports 5
// and 6 with their read-back, and the memory step of start-up with its picture.
#include "machine_fixture.h"

using machine_test::MachineTest;
using machine_test::plain_pcx;
using machine_test::write_file;

namespace {

uint8_t* page(int n) { return TI86_memory + n * TI86_PAGE_SIZE; }

// Puts a program at Z80 address 0 (ROM page 0) and runs `steps` instructions.
void run_program(const std::vector<uint8_t>& code, int steps) {
    std::copy(code.begin(), code.end(), TI86_memory);
    Z80_outp = Voutp;
    Z80_inp = Vinp;
    for (int i = 0; i < steps; i++) Z80_vProcessor();
}

class Memory : public MachineTest {};

TEST_F(Memory, StartUpMapping) {
    init_memory();
    EXPECT_EQ(Z80_bpblock, 14u);
    EXPECT_EQ(Z80_dmask, 0x3FFFu);
    EXPECT_EQ(Z80_mblocks[0], page(0));
    EXPECT_EQ(Z80_mblocks[1], page(1));
    EXPECT_EQ(Z80_mblocks[2], page(0));  // 0x8000 shows ROM page 0 again
    EXPECT_EQ(Z80_mblocks[3], page(16));
    EXPECT_EQ(Z80_maccess[0], 0u);
    EXPECT_EQ(Z80_maccess[1], 0u);
    EXPECT_EQ(Z80_maccess[2], 0u);
    EXPECT_EQ(Z80_maccess[3], 1u);
    EXPECT_EQ(Vinp(5), 0x01u);
    EXPECT_EQ(Vinp(6), 0x00u);
}

TEST_F(Memory, WritesReachOnlyWritableBanks) {
    init_memory();
    // LD A,0x55; LD (0x8000),A; LD (0xC000),A
    run_program({0x3E, 0x55, 0x32, 0x00, 0x80, 0x32, 0x00, 0xC0}, 3);
    EXPECT_EQ(page(0)[0], 0x3E);  // ROM page 0, seen at 0x8000, is untouched
    EXPECT_EQ(page(16)[0], 0x55);
    EXPECT_EQ(_PC, 8);
}

struct PageCase {
    uint8_t written;
    int page;
    bool writable;
    uint8_t read_back;
};

TEST_F(Memory, PageSelectionOfBothBanks) {
    const PageCase cases[] = {
        {0x41, 17, true, 0x41},  {0x01, 1, false, 0x01},  {0x4F, 23, true, 0x4F},
        {0xFF, 23, true, 0x4F},  {0x3F, 15, false, 0x0F}, {0x4B, 19, true, 0x4B},
        {0x80, 0, false, 0x00},  {0x70, 16, true, 0x40},  {0x0A, 10, false, 0x0A},
    };
    init_memory();
    for (const PageCase& c : cases) {
        for (int bank = 1; bank <= 2; bank++) {
            SCOPED_TRACE(testing::Message() << "value 0x" << std::hex << int(c.written)
                                            << " bank " << bank);
            Voutp(0x1200 + 4 + bank, c.written);  // the high byte is not decoded
            EXPECT_EQ(Z80_mblocks[bank], page(c.page));
            EXPECT_EQ(Z80_maccess[bank], c.writable ? 1u : 0u);
            EXPECT_EQ(Vinp(4 + bank), c.read_back);
            EXPECT_EQ(AcPgs[bank], (c.written & 0x0F) | (c.written & 0x40 ? 0x10 : 0));
        }
    }
    // Banks 0 and 3 never move.
    EXPECT_EQ(Z80_mblocks[0], page(0));
    EXPECT_EQ(Z80_mblocks[3], page(16));
}

TEST_F(Memory, SwitchInsideOutTakesEffectForTheNextFetch) {
    init_memory();
    page(18)[0] = 0x3E;  // RAM page 18: LD A,0x77
    page(18)[1] = 0x77;
    // LD A,0x42; OUT (5),A; JP 0x4000
    run_program({0x3E, 0x42, 0xD3, 0x05, 0xC3, 0x00, 0x40}, 4);
    EXPECT_EQ(_A, 0x77);
    EXPECT_EQ(_PC, 0x4002);
    // The page is writable now: LD (0x4010),A through the processor.
    Z80_regs.PC.w = 0x0010;
    TI86_memory[0x10] = 0x32;
    TI86_memory[0x11] = 0x10;
    TI86_memory[0x12] = 0x40;
    Z80_vProcessor();
    EXPECT_EQ(page(18)[0x10], 0x77);
}

// A write to port 5 or 6 ends a running batch with the OUT, so the plain
// run's next batch starts on the new mapping.
TEST_F(Memory, PageSwitchEndsABatch) {
    init_memory();
    // LD A,0x42; OUT (6),A; NOP; OUT (5),A; NOP
    run_program({0x3E, 0x42, 0xD3, 0x06, 0x00, 0xD3, 0x05, 0x00}, 0);
    EXPECT_EQ(2u, Z80_run(100));
    EXPECT_EQ(TI86_getpage(2), 0x42);
    EXPECT_EQ(2u, Z80_run(100));
    EXPECT_EQ(TI86_getpage(1), 0x42);
    EXPECT_EQ(_PC, 7);
}

TEST_F(Memory, MissingPictureFailsWithTheBankTableSet) {
    EXPECT_EQ(TI86_init_memory(), 2);
    EXPECT_NE(TI86_memory, nullptr);
    EXPECT_EQ(Z80_mblocks[3], page(16));
    EXPECT_EQ(lcd_screen.buffer, nullptr);
    TI86_free_memory();
    EXPECT_EQ(TI86_memory, nullptr);
    TI86_free_memory();  // a second release, or one without memory, does nothing
}

TEST_F(Memory, DelMemReleasesMemoryAndPicture) {
    init_memory();
    EXPECT_NE(lcd_screen.buffer, nullptr);
    TI86_free_memory();
    EXPECT_EQ(TI86_memory, nullptr);
    EXPECT_EQ(lcd_screen.buffer, nullptr);
}

struct PictureCase {
    int width, height;
    int x, y;
};

TEST_F(Memory, PictureIsCentredByItsLargestCoordinates) {
    const PictureCase cases[] = {
        {640, 480, 0, 0},   {520, 330, 60, 75}, {4, 2, 318, 239},
        {641, 481, 0, 0},   {700, 500, -29, -9}, {1, 1, 320, 240},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        write_file("lcd.pcx", plain_pcx(c.width, c.height, 3));
        ASSERT_EQ(TI86_init_memory(), 0);
        EXPECT_EQ(lcd_screen.header.width, c.width - 1);
        EXPECT_EQ(lcdx, c.x);
        EXPECT_EQ(lcdy, c.y);
        TI86_free_memory();
    }
}

}  // namespace
