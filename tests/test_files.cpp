// The ROM image and the state file "ti86.sta".
#include "machine_fixture.h"

using machine_test::fields_at_start;
using machine_test::MachineTest;
using machine_test::read_file;
using machine_test::saved_fields;
using machine_test::SavedFields;
using machine_test::write_file;

namespace {

constexpr size_t state_size = 0x60013;

class Files : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        init_memory();
        strcpy(romname, "ti86.rom");
    }
    // A byte pattern that differs from page to page.
    static uint8_t pattern(size_t i) { return uint8_t(i * 7 + (i >> 14)); }
    // The first `size` bytes of a state file: the page pattern, then the
    // fields of in_file, with 9s in the reserved bytes.
    static std::vector<uint8_t> state_bytes(size_t size) {
        std::vector<uint8_t> b(size);
        for (size_t i = 0; i < size && i < TI86_MEMORY_SIZE; i++) b[i] = pattern(i);
        const uint8_t tail[19] = {0x41, 0x12, 0x03, 0x15, 0x01, 0x00, 0x00, 0x80, 9, 9, 9, 9,
                                  0x00, 0xFC, 0xBF, 0x1A, 0x0B, 0x2C, 0x3D};
        for (size_t i = TI86_MEMORY_SIZE; i < size; i++) b[i] = tail[i - TI86_MEMORY_SIZE];
        return b;
    }
    static constexpr SavedFields in_file = {{0x41, 0x12, 0x03, 0x15}, 0x80000001u, 0xFC00,
                                            0xBF, 0x1A, 0x0B, 0x2C, 0x3D};
    // What a state file with `tail` bytes behind the pages loads: each field
    // the file holds in full, by where it ends, and the start value of the rest.
    static SavedFields loaded_from(size_t tail) {
        SavedFields f = fields_at_start;
        for (size_t i = 0; i < 4; i++)
            if (tail >= i + 1) f.pages[i] = in_file.pages[i];
        if (tail >= 8) f.interrupts = in_file.interrupts;
        if (tail >= 14) f.graphwindow = in_file.graphwindow;
        if (tail >= 15) f.keypadmask = in_file.keypadmask;
        if (tail >= 16) f.contrast = in_file.contrast;
        if (tail >= 17) f.on = in_file.on;
        if (tail >= 18) f.power = in_file.power;
        if (tail >= 19) f.linkout = in_file.linkout;
        return f;
    }
};

TEST_F(Files, NothingToLoadIsMissing) {
    EXPECT_EQ(LoadCalc(), 1);
}

TEST_F(Files, RomFillsTheRomPagesOnly) {
    std::vector<uint8_t> rom(0x40000);
    for (size_t i = 0; i < rom.size(); i++) rom[i] = pattern(i);
    rom.push_back(0xEE);  // bytes past 256 KB are not read
    write_file("ti86.rom", rom);
    memset(TI86_memory, 0xAA, TI86_MEMORY_SIZE);  // cleared before loading
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_EQ(memcmp(TI86_memory, rom.data(), 0x40000), 0);
    for (size_t i = 0x40000; i < TI86_MEMORY_SIZE; i++) ASSERT_EQ(TI86_memory[i], 0) << i;
    EXPECT_EQ(saved_fields(), fields_at_start);
}

TEST_F(Files, ShortRomLeavesTheRestZero) {
    std::vector<uint8_t> rom(100000, 0x5A);
    write_file("ti86.rom", rom);
    memset(TI86_memory, 0xAA, TI86_MEMORY_SIZE);
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_EQ(TI86_memory[99999], 0x5A);
    EXPECT_EQ(TI86_memory[100000], 0);
}

TEST_F(Files, RomNameIsUsedAsGiven) {
    write_file("Calc.BIN", {0x12, 0x34});
    strcpy(romname, "Calc.BIN");
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_EQ(TI86_memory[1], 0x34);
    strcpy(romname, "calc.bin");
    EXPECT_EQ(LoadCalc(), 1);
}

TEST_F(Files, StateFileWinsOverAMissingRom) {
    write_file("ti86.sta", state_bytes(state_size));
    strcpy(romname, "no-such-file.rom");
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_EQ(TI86_memory[0x5FFFF], pattern(0x5FFFF));
}

TEST_F(Files, FullStateRestoresEveryField) {
    write_file("ti86.sta", state_bytes(state_size));
    uint8_t* const bank1 = Z80_mblocks[1];
    ASSERT_EQ(LoadCalc(), 0);
    for (size_t i = 0; i < TI86_MEMORY_SIZE; i += 0x1001) ASSERT_EQ(TI86_memory[i], pattern(i));
    EXPECT_EQ(saved_fields(), in_file);  // the reserved bytes skipped, nothing masked
    // The loaded page codes are not applied to the bank table, but the
    // ports read them back already.
    EXPECT_EQ(Z80_mblocks[1], bank1);
    EXPECT_EQ(Vinp(5), 0x42u);
}

TEST_F(Files, ShortStateFiles) {
    // Fewer than 24 whole pages is invalid.
    for (size_t size : {size_t(0), size_t(0x4000), size_t(0x5FFFF)}) {
        SCOPED_TRACE(testing::Message() << "size 0x" << std::hex << size);
        write_file("ti86.sta", state_bytes(size));
        EXPECT_EQ(LoadCalc(), 2);
    }
    // Whole pages and part of the fields: each field loads only in full.
    for (size_t tail = 0; tail < 19; tail++) {
        SCOPED_TRACE(testing::Message() << "size 0x" << std::hex << TI86_MEMORY_SIZE + tail);
        TI86_reset_ports();
        AcPgs[0] = 0x00, AcPgs[1] = 0x01, AcPgs[2] = 0x00, AcPgs[3] = 0x10;
        interrupts = 0;
        write_file("ti86.sta", state_bytes(TI86_MEMORY_SIZE + tail));
        write_file("ti86.rom", {0x99});  // never used while a state file exists
        ASSERT_EQ(LoadCalc(), 0);
        EXPECT_EQ(saved_fields(), loaded_from(tail));
        EXPECT_EQ(TI86_memory[0], pattern(0));
    }
}

TEST_F(Files, SaveThenLoadRoundTrips) {
    for (size_t i = 0; i < TI86_MEMORY_SIZE; i++) TI86_memory[i] = pattern(i);
    AcPgs[1] = 0x47;
    AcPgs[2] = 0x0E;
    interrupts = 1;
    TI86_graphwindow = 0xC500;
    TI86_keypadmask = 0xDF;
    contrast_level = 0x11;
    onstate = 0x07;
    powermode = 0x22;
    linkout = 0x33;
    ASSERT_EQ(SaveCalc(), 0);

    const std::vector<uint8_t> file = read_file("ti86.sta");
    ASSERT_EQ(file.size(), state_size);
    const uint8_t tail[19] = {0x00, 0x47, 0x0E, 0x10, 1, 0, 0, 0, 0, 0, 0, 0,
                              0x00, 0xC5, 0xDF, 0x11, 0x07, 0x22, 0x33};
    EXPECT_EQ(memcmp(file.data() + TI86_MEMORY_SIZE, tail, sizeof tail), 0);

    TI86_reset_ports();
    AcPgs[1] = 0x01;
    AcPgs[2] = 0x00;
    interrupts = 0;
    ASSERT_EQ(LoadCalc(), 0);
    for (size_t i = 0; i < TI86_MEMORY_SIZE; i++) ASSERT_EQ(TI86_memory[i], pattern(i)) << i;
    const SavedFields saved = {{0x00, 0x47, 0x0E, 0x10}, 1, 0xC500, 0xDF, 0x11, 0x07, 0x22, 0x33};
    EXPECT_EQ(saved_fields(), saved);
}

TEST_F(Files, SaveThatCannotCreateTheFileIsAFailure) {
    // A folder in the way of the file: creating it fails.
    std::filesystem::create_directory("ti86.sta");
    EXPECT_EQ(SaveCalc(), 2);
}

TEST_F(Files, SaveOnAFullDeviceIsAShortWrite) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::filesystem::create_symlink("/dev/full", "ti86.sta");
    EXPECT_EQ(SaveCalc(), 1);
}

}  // namespace
