// The project's own ROM, end to end: each case runs the whole emulator
// in-process on the assembled image (under SDL's dummy video driver), types
// keys through the key script as a user would, and reads the LCD back as
// text through the ROM's own font when the run ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cpu/z80.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "app/app.h"
#include "machine/ti86.h"
#include "tests/machine_fixture.h"
#include "tests/temp_folder.h"

namespace {

// Where the ROM keeps its font, and which codes it covers: FONT_BASE,
// FONT_FIRST and FONT_GLYPHS of rom/memmap.inc.
constexpr uint32_t font_base = 0x3000;
constexpr int font_first = 0x20;
constexpr int font_glyphs = 0x67;
// Characters of the font beyond ASCII, as they appear in expected text.
#define NEG "\x82"
#define CURSOR "\x7f"

// Keys are held this long and released this long: well above the ROM's
// two-scan debounce, even when the host runs ticks late.
constexpr long hold_ticks = 8;
constexpr long gap_ticks = 6;
constexpr long boot_ticks = 20;

std::vector<uint8_t> rom_image;

// What the run left behind, taken just before shut-down.
struct Capture {
    uint16_t window = 0;
    uint8_t lcd[1024] = {};
    uint8_t bank1_page = 0;
};
Capture captured;

void capture_machine() {
    captured.window = TI86_graphwindow;
    for (int i = 0; i < 1024; i++) {
        const uint16_t a = uint16_t(TI86_graphwindow + i);
        captured.lcd[i] = Z80_peek(a);
    }
    captured.bank1_page = AcPgs[1];
}

// The six pixel columns of text row `row`, pixel row `line`, cell `col`.
uint8_t cell_line(int row, int col, int line) {
    const int x = col * 6;
    const int at = (row * 8 + line) * 16 + x / 8;
    const unsigned pair = unsigned(captured.lcd[at]) << 8 | (x / 8 < 15 ? captured.lcd[at + 1] : 0);
    return uint8_t((pair << (x % 8)) >> 8) & 0xFC;
}

// Text row `row` of the LCD as font codes; a cell that matches no glyph
// reads as '#'. Inverted rows are read as such.
std::string screen_row(int row, bool inverted = false) {
    std::string text;
    for (int col = 0; col < 21; col++) {
        char found = '#';
        for (int g = 0; g < font_glyphs && found == '#'; g++) {
            bool same = true;
            for (int line = 0; line < 8 && same; line++) {
                uint8_t want = rom_image[font_base + g * 8 + line] & 0xFC;
                if (inverted) want = uint8_t(~want) & 0xFC;
                same = cell_line(row, col, line) == want;
            }
            if (same) found = char(font_first + g);
        }
        text += found;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Text flush right on a row, as the ROM shows results.
std::string right(const std::string& text) { return std::string(21 - text.size(), ' ') + text; }

struct Screen;

class RomTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine_test::reset_all();
        folder_.emplace("rom");
        for (const char* name : {"ti86.rom", "lcd.pcx"})
            std::filesystem::copy_file(std::string(LORVANE_RUN_DIR) + "/" + name, folder_->path() / name);
        folder_->enter();
        rom_image = machine_test::read_file("ti86.rom");
        ASSERT_EQ(rom_image.size(), 0x40000u);
        captured = Capture{};
        TI86_before_shutdown = capture_machine;
        at_ = boot_ticks;
    }
    void TearDown() override {
        TI86_before_shutdown = nullptr;
        machine_test::reset_all();
        folder_.reset();
    }

    // Presses and releases each scan code in turn, from tick at_ on.
    void type(const std::vector<uint8_t>& keys) {
        for (uint8_t k : keys) press(k, hold_ticks);
    }
    void type_n(uint8_t key, int n) {
        for (int i = 0; i < n; i++) press(key, hold_ticks);
    }
    // Presses a key and keeps it held until the run ends.
    void hold(uint8_t key) {
        host_script_key(at_, key);
        at_ += 30;
    }
    // Holds one key for `ticks` ticks.
    void press(uint8_t key, long ticks) {
        host_script_key(at_, key);
        host_script_key(at_ + ticks, uint8_t(key | 0x80));
        at_ += ticks + gap_ticks;
    }
    // Runs the emulator until a little after the last key.
    void run(long extra = 20) {
        const std::string ticks = std::to_string(at_ + extra);
        const char* argv[] = {"lorvane", "-ticks", ticks.c_str()};
        ASSERT_EQ(lorvane_main(3, const_cast<char**>(argv)), 0);
    }

    // Runs each case on a freshly booted calculator and checks its rows.
    template <size_t n>
    void run_screens(const Screen (&cases)[n]);

    long at_ = boot_ticks;
    std::optional<testfs::TempFolder> folder_;
};

TEST_F(RomTest, BootsIntoTheCalculatorWithItsDataInRamPage17) {
    run();
    EXPECT_EQ(captured.window, 0xFC00);
    EXPECT_EQ(screen_row(0, true), "LORVANE CALC  F1:KEYS");
    EXPECT_EQ(screen_row(5), CURSOR);
    EXPECT_EQ(screen_row(7), "");
    EXPECT_EQ(captured.bank1_page, 0x11);
    // The program and its font fill part of ROM page 0; the rest is erased.
    EXPECT_TRUE(std::all_of(rom_image.begin() + 0x4000, rom_image.end(),
                            [](uint8_t b) { return b == 0xFF; }));
}

// One calculation: the keys before ENTER, the line as shown, the result.
struct Sum {
    std::vector<uint8_t> keys;
    const char* entry;
    const char* result;
};

class RomSumTest : public RomTest {
protected:
    // Two calculations a run: the first one ends up on the history rows (2
    // and 3), the second on the entry row (5) with its result on row 7.
    void check_in_pairs(const std::vector<Sum>& cases) {
        for (size_t i = 0; i + 1 < cases.size(); i += 2) {
            const Sum& first = cases[i];
            const Sum& second = cases[i + 1];
            SCOPED_TRACE(std::string(first.entry) + " then " + second.entry);
            TearDown();
            SetUp();
            type(first.keys);
            type({KEY_ENTER});
            type(second.keys);
            type({KEY_ENTER});
            run();
            EXPECT_EQ(screen_row(2), first.entry);
            EXPECT_EQ(screen_row(3), right(first.result));
            EXPECT_EQ(screen_row(5), second.entry);
            EXPECT_EQ(screen_row(7), right(second.result));
        }
    }
};

TEST_F(RomSumTest, FourOperationsWithPrecedenceAndTwelveDigits) {
    check_in_pairs({
        {{KEY_1, KEY_2, KEY_EQU, KEY_3, KEY_0}, "12+30", "42"},
        {{KEY_1, KEY_SLASH, KEY_3}, "1/3", "0.333333333333"},
        {{KEY_2, KEY_SLASH, KEY_3}, "2/3", "0.666666666667"},
        {{KEY_N, KEY_5, KEY_PADSTAR, KEY_2}, NEG "5*2", NEG "10"},
        {{KEY_2, KEY_EQU, KEY_3, KEY_PADSTAR, KEY_4, KEY_MINUS, KEY_1, KEY_0}, "2+3*4-10", "4"},
        {{KEY_PERIOD, KEY_1, KEY_EQU, KEY_PERIOD, KEY_2}, ".1+.2", "0.3"},
        {{KEY_1, KEY_MINUS, KEY_1, KEY_PERIOD, KEY_5}, "1-1.5", NEG "0.5"},
        {{KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0, KEY_1, KEY_2,
          KEY_PADSTAR, KEY_1, KEY_0, KEY_0, KEY_0},
         "123456789012*1000", "1.23456789012E14"},
    });
}

TEST_F(RomSumTest, SmallAndLargeNumbersAndErrors) {
    check_in_pairs({
        {{KEY_1, KEY_SLASH, KEY_8, KEY_0, KEY_0, KEY_0}, "1/8000", "1.25E" NEG "4"},
        {{KEY_1, KEY_SLASH, KEY_0}, "1/0", "ERROR: DIVIDE BY 0"},
        {{KEY_5, KEY_PADSTAR, KEY_EQU, KEY_2}, "5*+2", "ERROR: SYNTAX"},
        {{KEY_0, KEY_PERIOD, KEY_0, KEY_0, KEY_5, KEY_SLASH, KEY_N, KEY_4}, "0.005/" NEG "4",
         NEG "0.00125"},
        // EE, and the largest number shown against the first one too large
        {{KEY_9, KEY_PERIOD, KEY_5, KEY_E, KEY_9, KEY_9, KEY_EQU, KEY_4, KEY_PERIOD, KEY_9, KEY_E,
          KEY_9, KEY_8},
         "9.5E99+4.9E98", "9.99E99"},
        {{KEY_9, KEY_PERIOD, KEY_5, KEY_E, KEY_9, KEY_9, KEY_EQU, KEY_5, KEY_E, KEY_9, KEY_8},
         "9.5E99+5E98", "ERROR: OVERFLOW"},
    });
}

// Text rows expected at the end of a run; rows not named are not checked.
struct Screen {
    const char* what;
    std::vector<uint8_t> keys;
    uint8_t held;  // a key still held when the run ends, or 0
    std::vector<std::pair<int, std::string>> rows;
};

template <size_t n>
void RomTest::run_screens(const Screen (&cases)[n]) {
    for (const Screen& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        type(c.keys);
        if (c.held) hold(c.held);
        run();
        for (const auto& [row, text] : c.rows)
            EXPECT_EQ(screen_row(row, row == 0), text) << "row " << row;
    }
}

TEST_F(RomTest, EditsTheLineAndContinuesFromTheAnswer) {
    const Screen cases[] = {
        {"DEL takes back a digit; an operator on a fresh line starts from Ans",
         {KEY_9, KEY_8, KEY_DEL, KEY_7, KEY_ENTER, KEY_EQU, KEY_3, KEY_ENTER},
         0,
         {{2, "97"}, {3, right("97")}, {5, "Ans+3"}, {7, right("100")}}},
        {"a digit after a result starts a new line and moves the result up",
         {KEY_4, KEY_PADSTAR, KEY_2, KEY_ENTER, KEY_5},
         0,
         {{2, "4*2"}, {3, right("8")}, {5, "5" CURSOR}, {7, ""}}},
        {"ENTER again runs the line again on the new answer",
         {KEY_2, KEY_ENTER, KEY_PADSTAR, KEY_3, KEY_ENTER, KEY_ENTER},
         0,
         {{2, "Ans*3"}, {3, right("6")}, {5, "Ans*3"}, {7, right("18")}}},
        {"CLEAR empties the line and keeps the history",
         {KEY_1, KEY_ENTER, KEY_2, KEY_NUM},
         0,
         {{2, "1"}, {3, right("1")}, {5, CURSOR}, {7, ""}}},
        {"CLEAR on an empty line forgets the history",
         {KEY_1, KEY_ENTER, KEY_NUM, KEY_NUM},
         0,
         {{2, ""}, {3, ""}, {5, CURSOR}}},
        {"DEL after a result reopens the line",
         {KEY_1, KEY_2, KEY_ENTER, KEY_DEL},
         0,
         {{5, "1" CURSOR}, {7, ""}}},
        {"a long line wraps onto the second entry row",
         {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0, KEY_EQU,
          KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0, KEY_5},
         0,
         {{5, "1234567890+1234567890"}, {6, "5" CURSOR}}},
    };
    run_screens(cases);
}

TEST_F(RomTest, KeyTestScreenShowsTheHeldKeyAndThePorts) {
    const Screen cases[] = {
        {"F1 opens it; + is group 1 bit 1",
         {KEY_F1},
         KEY_EQU,
         {{0, "KEY TEST   EXIT:BACK"},
          {2, "KEY  G1 B1  +"},
          {3, "ON   up"},
          {5, "P3 FF  P4 FF  P5 41"},
          {6, "P6 00  P7 00"},
          {7, "KB FFFDFFFFFFFFFF"}}},
        {"MORE opens it too; F1 is group 6 bit 4",
         {KEY_TAB},
         KEY_F1,
         {{2, "KEY  G6 B4  F1"}, {7, "KB FFFFFFFFFFFFEF"}}},
        {"the ON key is read on port 3",
         {KEY_F1},
         KEY_BKSLASH,
         {{2, "KEY  none"}, {3, "ON   HELD"}, {5, "P3 F7  P4 FF  P5 41"}}},
        {"EXIT goes back to the calculator as it was",
         {KEY_7, KEY_F1, KEY_ESC},
         0,
         {{0, "LORVANE CALC  F1:KEYS"}, {5, "7" CURSOR}}},
    };
    run_screens(cases);
}

TEST_F(RomTest, KeyTestScreenCountsTicks) {
    type({KEY_F1});
    run(200);
    const std::string row = screen_row(4);
    ASSERT_EQ(row.size(), 14u);
    EXPECT_EQ(row.substr(0, 6), "TICKS ");
    const long ticks = std::stol(row.substr(6), nullptr, 16);
    EXPECT_GE(ticks, at_ + 100);
    EXPECT_LE(ticks, at_ + 200);
}

TEST_F(RomTest, SecondOnSwitchesOffAndOnSwitchesBackOn) {
    // off: the LCD shows a blank kilobyte and keys do nothing
    type({KEY_1, KEY_RSHFT, KEY_BKSLASH, KEY_5});
    run();
    EXPECT_EQ(captured.window, 0xF800);
    EXPECT_EQ(std::count(std::begin(captured.lcd), std::end(captured.lcd), 0), 1024);

    TearDown();
    SetUp();
    type({KEY_1, KEY_RSHFT, KEY_BKSLASH, KEY_5, KEY_BKSLASH, KEY_2});
    run();
    EXPECT_EQ(captured.window, 0xFC00);
    EXPECT_EQ(screen_row(5), "12" CURSOR);

    // ON without 2nd leaves the calculator on
    TearDown();
    SetUp();
    type({KEY_1, KEY_BKSLASH, KEY_2});
    run();
    EXPECT_EQ(screen_row(5), "12" CURSOR);
}

TEST_F(RomTest, HeldDigitsRepeatButEnterDoesNot) {
    press(KEY_7, 200);
    type({KEY_EQU, KEY_1});
    press(KEY_ENTER, 200);
    run();
    const std::string line = screen_row(5);
    const size_t sevens = line.find('+');
    ASSERT_NE(sevens, std::string::npos) << line;
    EXPECT_GE(sevens, 5u) << line;
    EXPECT_LE(sevens, 12u) << line;
    EXPECT_EQ(line.substr(0, sevens), std::string(sevens, '7'));
    EXPECT_EQ(screen_row(2), "");  // one ENTER: nothing moved up yet
}

}  // namespace
