// The project's own ROM, end to end: each case runs the whole emulator
// in-process on the assembled image under the emulated clock, types a key
// script as a user would, and reads the LCD back as text through the ROM's
// own font when the run ends.
#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "host/set1_keys.h"
#include "runtime/run.h"
#include "tests/png_picture.h"
#include "tests/rom_runner.h"

namespace {

using romrun::Lcd;
using romrun::right;

// Characters of the font beyond ASCII, as they appear in expected text.
#define NEG "\x82"
#define CURSOR "\x7f"
#define STORE "\x83"
#define INVERSE "\x87"
#define ROOT "\x88"
#define PI "\x89"
#define EE "\x8a"
#define FULL "\x8b"

struct Screen;

class RomTest : public romrun::RomRun {
protected:
    // Runs each case on a freshly booted calculator and checks its rows.
    template <size_t n>
    void run_screens(const Screen (&cases)[n]);
};

TEST_F(RomTest, BootsIntoTheCalculatorWithItsDataInRamPage17) {
    const Lcd lcd = run("");
    EXPECT_EQ(lcd.window, 0xFC00);
    EXPECT_EQ(lcd.row(0, true), "LORVANE CALC  F1:KEYS");
    EXPECT_EQ(lcd.row(5), CURSOR);
    EXPECT_EQ(lcd.row(7), "");
    EXPECT_EQ(lcd.bank1_page, 0x11);
    // The program and its font fill part of ROM page 0; the rest is erased.
    const std::vector<uint8_t>& rom = romrun::rom_image();
    EXPECT_TRUE(std::all_of(rom.begin() + 0x4000, rom.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(RomTest, LeavingAndStartingAgainGoesOnWithTheLineAndTheHistory) {
    // The same keys typed in one run, and typed across a leave and a start.
    const Lcd whole = run("12+30{ENTER}7*{wait 30}5{ENTER}");
    const Lcd left = run("12+30{ENTER}7*", 20, false, true);
    const Lcd again = run("", 20, true, true);
    const Lcd finished = run("5{ENTER}", 20, true);
    for (int row = 0; row < 8; row++) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        EXPECT_EQ(again.row(row, row == 0), left.row(row, row == 0));
        EXPECT_EQ(finished.row(row, row == 0), whole.row(row, row == 0));
    }
    EXPECT_EQ(left.row(5), "7*" CURSOR);
    EXPECT_EQ(finished.row(2), "12+30");
    EXPECT_EQ(finished.row(5), "7*5");
    EXPECT_EQ(finished.row(7), right("35"));
}

// One calculation: the keys before ENTER, the line as shown, the result.
struct Sum {
    const char* keys;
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
            const Lcd lcd = run(std::string(first.keys) + "{ENTER}" + second.keys + "{ENTER}");
            EXPECT_EQ(lcd.row(2), first.entry);
            EXPECT_EQ(lcd.row(3), right(first.result));
            EXPECT_EQ(lcd.row(5), second.entry);
            EXPECT_EQ(lcd.row(7), right(second.result));
        }
    }
};

TEST_F(RomSumTest, FourOperationsWithPrecedenceAndTwelveDigits) {
    check_in_pairs({
        {"12+30", "12+30", "42"},
        {"1/3", "1/3", "0.333333333333"},
        {"2/3", "2/3", "0.666666666667"},
        {"{(-)}5*2", NEG "5*2", NEG "10"},
        {"2+3*4-10", "2+3*4-10", "4"},
        {".1+.2", ".1+.2", "0.3"},
        {"1-1.5", "1-1.5", NEG "0.5"},
        {"123456789012*1000", "123456789012*1000", "1.23456789012E14"},
    });
}

TEST_F(RomSumTest, SmallAndLargeNumbersAndErrors) {
    check_in_pairs({
        {"1/8000", "1/8000", "1.25E" NEG "4"},
        {"1/0", "1/0", "ERROR: DIVIDE BY 0"},
        {"5*+2", "5*+2", "ERROR: SYNTAX"},
        {"0.005/{(-)}4", "0.005/" NEG "4", NEG "0.00125"},
        // EE, and the largest number shown against the first one too large
        {"9.5{EE}999+4.9{EE}998", "9.5" EE "999+4.9" EE "998", "9.99E999"},
        {"9.5{EE}999+5{EE}998", "9.5" EE "999+5" EE "998", "ERROR: OVERFLOW"},
    });
}

// Text rows expected at the end of a run; rows not named are not checked.
struct Screen {
    const char* what;
    const char* keys;
    const char* held;  // a key still held when the run ends, or null
    std::vector<std::pair<int, std::string>> rows;
};

template <size_t n>
void RomTest::run_screens(const Screen (&cases)[n]) {
    // A key still held ends the run 50 ticks into a hold of 100. Otherwise
    // the run ends once the calculator has settled, which a long line's
    // screens take a while to.
    for (const Screen& c : cases) {
        SCOPED_TRACE(c.what);
        const Lcd lcd = c.held ? run(std::string(c.keys) + "{hold " + c.held + " 100}", -53) : run(c.keys, 200);
        for (const auto& [row, text] : c.rows) EXPECT_EQ(lcd.row(row, row == 0), text) << "row " << row;
    }
}

TEST_F(RomTest, EditsTheLineAndContinuesFromTheAnswer) {
    const Screen cases[] = {
        {"DEL takes back a digit; an operator on a fresh line starts from Ans",
         "98{DEL}7{ENTER}+3{ENTER}",
         nullptr,
         {{2, "97"}, {3, right("97")}, {5, "Ans+3"}, {7, right("100")}}},
        {"a digit after a result starts a new line and moves the result up",
         "4*2{ENTER}5",
         nullptr,
         {{2, "4*2"}, {3, right("8")}, {5, "5" CURSOR}, {7, ""}}},
        {"ENTER again runs the line again on the new answer",
         "2{ENTER}*3{ENTER}{ENTER}",
         nullptr,
         {{2, "Ans*3"}, {3, right("6")}, {5, "Ans*3"}, {7, right("18")}}},
        {"CLEAR empties the line and keeps the history",
         "1{ENTER}2{CLEAR}",
         nullptr,
         {{2, "1"}, {3, right("1")}, {5, CURSOR}, {7, ""}}},
        {"CLEAR on an empty line forgets the history",
         "1{ENTER}{CLEAR}{CLEAR}",
         nullptr,
         {{2, ""}, {3, ""}, {5, CURSOR}}},
        {"DEL after a result reopens the line",
         "12{ENTER}{DEL}",
         nullptr,
         {{5, "1" CURSOR}, {7, ""}}},
        {"a long line wraps onto the second entry row",
         "1234567890+12345678905",
         nullptr,
         {{5, "1234567890+1234567890"}, {6, "5" CURSOR}}},
    };
    run_screens(cases);
}

TEST_F(RomTest, TheCursorPadMovesTheCursorOnTheLine) {
    const std::string full = std::string(200, '1') + "{LEFT}7";
    const Screen cases[] = {
        {"LEFT and RIGHT move by a token, and keys type in front of the cursor",
         "1+3{LEFT}{LEFT}2",
         nullptr,
         {{5, "12" CURSOR "+3"}}},
        {"ENTER takes the whole line, wherever the cursor is",
         "1+3{LEFT}{LEFT}2{ENTER}",
         nullptr,
         {{5, "12+3"}, {7, right("15")}}},
        {"DEL takes back the token before the cursor",
         "123{LEFT}{DEL}",
         nullptr,
         {{5, "1" CURSOR "3"}}},
        {"the cursor stops at both ends, and DEL at the start does nothing",
         "12{LEFT}{LEFT}{LEFT}{DEL}3{RIGHT}{RIGHT}{RIGHT}4",
         nullptr,
         {{5, "3124" CURSOR}}},
        {"a named token is passed whole",
         "{SIN}1{LEFT}{LEFT}2",
         nullptr,
         {{5, "2" CURSOR "sin(1"}}},
        {"after a result an arrow reopens the line with the cursor at its end",
         "2*3{ENTER}{LEFT}{LEFT}4{ENTER}",
         nullptr,
         {{2, ""}, {5, "24*3"}, {7, right("72")}}},
        {"UP moves back a row of the line",
         "1234567890123456789012345{UP}0",
         nullptr,
         {{5, "12340" CURSOR "567890123456789"}, {6, "012345"}}},
        {"and DOWN on a row",
         "1234567890123456789012345{UP}0{DOWN}9",
         nullptr,
         {{5, "123405678901234567890"}, {6, "123459" CURSOR}}},
        {"a full line of 200 cells takes no more, wherever the cursor is, and its cursor says so",
         full.c_str(),
         nullptr,
         {{1, std::string(21, '1')}, {5, std::string(21, '1')}, {6, std::string(10, '1') + FULL "1"}}},
    };
    run_screens(cases);
}

TEST_F(RomTest, TheScreenKeepsTheCalculationsAboveTheLineAndScrolls) {
    const std::string two_rows = "1234567890123456789012+3{ENTER}5";
    std::string ones = "1";
    for (int i = 0; i < 25; i++) ones += "+1";  // 51 cells: three rows
    const std::string three_rows = "2*3{ENTER}" + ones + "{ENTER}";
    std::string twelve;
    for (int i = 1; i <= 12; i++) twelve += std::to_string(i) + "{ENTER}";
    std::string back_eleven;
    for (int i = 0; i < 11; i++) back_eleven += "{2nd}{ENTER}";
    const std::string eleven_back = twelve + back_eleven + "{ENTER}";
    const std::string round_again = twelve + back_eleven + "{2nd}{ENTER}{2nd}{ENTER}";
    const std::string hundred_thirty(130, '7');
    const std::string up_seven = hundred_thirty + "{UP}{UP}{UP}{UP}{UP}{UP}{UP}";
    const Screen cases[] = {
        {"each calculation moves up, its result below its line, the oldest scrolling off the top",
         "1{ENTER}2{ENTER}3{ENTER}4{ENTER}",
         nullptr,
         {{1, right("2")}, {2, "3"}, {3, right("3")}, {5, "4"}, {7, right("4")}}},
        {"a line of two rows moves up whole",
         two_rows.c_str(),
         nullptr,
         {{1, "123456789012345678901"}, {2, "2+3"}, {3, right("1.23456789012E21")}, {5, "5" CURSOR}}},
        {"a line of three rows grows over the calculations, its result below",
         three_rows.c_str(),
         nullptr,
         {{1, "2*3"},
          {2, right("6")},
          {3, ""},
          {4, ones.substr(0, 21)},
          {5, ones.substr(21, 21)},
          {6, ones.substr(42)},
          {7, right("26")}}},
        {"a line longer than the screen shows its end, where the cursor is",
         hundred_thirty.c_str(),
         nullptr,
         {{0, "LORVANE CALC  F1:KEYS"}, {1, std::string(21, '7')}, {6, "7777" CURSOR}}},
        {"and scrolls back to its start with the cursor, above the result's row",
         up_seven.c_str(),
         nullptr,
         {{1, CURSOR + std::string(20, '7')}, {6, std::string(21, '7')}, {7, ""}}},
        {"2nd ENTER puts the last line back, to edit and run again",
         "1+1{ENTER}2+2{ENTER}{2nd}{ENTER}*3{ENTER}",
         nullptr,
         {{2, "2+2"}, {3, right("4")}, {5, "2+2*3"}, {7, right("8")}}},
        {"2nd ENTER again reaches the line before, in place of the one typed",
         "1+1{ENTER}2+2{ENTER}9{2nd}{ENTER}{2nd}{ENTER}",
         nullptr,
         {{5, "1+1" CURSOR}, {7, ""}}},
        {"and goes back as far as the last 12, then round again",
         eleven_back.c_str(),
         nullptr,
         {{5, "2"}, {7, right("2")}}},
        {"round again",
         round_again.c_str(),
         nullptr,
         {{5, "12" CURSOR}}},
        {"2nd ENTER with nothing entered yet does nothing",
         "{2nd}{ENTER}",
         nullptr,
         {{0, "LORVANE CALC  F1:KEYS"}, {5, CURSOR}, {7, ""}}},
        {"CLEAR twice clears the screen, and 2nd ENTER still recalls",
         "5*5{ENTER}{CLEAR}{CLEAR}{2nd}{ENTER}",
         nullptr,
         {{2, ""}, {3, ""}, {5, "5*5" CURSOR}}},
    };
    run_screens(cases);
}

TEST_F(RomTest, FunctionsAndModesShowByName) {
    const Screen cases[] = {
        {"functions type their name and an open parenthesis, wrapping as one",
         "{LOG}{2nd}{LOG}{LN}{2nd}{LN}{SIN}{2nd}{SIN}",
         nullptr,
         {{5, "log(10^(ln(e^(sin(sin"}, {6, INVERSE "(" CURSOR}}},
        {"pi, the root, x inverse, STO> and a letter",
         "{2nd}^{2nd}{x^2}4{2nd}{EE}{STO}{LOG}",
         nullptr,
         {{5, PI ROOT "(4" INVERSE STORE "A" CURSOR}}},
        {"2nd MORE switches to degrees, shown on the title",
         "{2nd}{MORE}",
         nullptr,
         {{0, "LORVANE DEG   F1:KEYS"}}},
        {"and back to radians",
         "{2nd}{MORE}{2nd}{MORE}",
         nullptr,
         {{0, "LORVANE CALC  F1:KEYS"}}},
        {"a pending 2nd shows on the title",
         "{2nd}{MORE}{2nd}",
         nullptr,
         {{0, "LORVANE DEG     [2nd]"}}},
        {"so does a pending ALPHA, which STO> sets itself",
         "5{STO}",
         nullptr,
         {{0, "LORVANE CALC  [ALPHA]"}, {5, "5" STORE CURSOR}}},
        {"ALPHA twice takes it back",
         "{ALPHA}{ALPHA}{LOG}",
         nullptr,
         {{0, "LORVANE CALC  F1:KEYS"}, {5, "log(" CURSOR}}},
    };
    run_screens(cases);
}

// A screenshot's LCD as text art, '#' dark: the cells `first` to `first +
// count - 1` of text row `row`, six pixels a cell, one string a pixel row.
// The LCD lies at (256, 208); its bottom left pixel, on the empty result
// row, has the background's colour.
std::vector<std::string> cells_art(const png_test::Png& shot, int row, int first, int count) {
    const png_test::Rgb background = shot.at(256, 208 + 63);
    std::vector<std::string> art(8);
    for (int line = 0; line < 8; line++)
        for (int x = first * 6; x < (first + count) * 6; x++)
            art[size_t(line)] += shot.at(256 + x, 208 + row * 8 + line) != background ? '#' : '.';
    return art;
}

TEST_F(RomTest, TheLetterEAndEeAndNegationAndMinusLookApart) {
    // ALPHA ^ types the letter E, then EE, (-) and -: four glyphs apart on
    // the screenshot.
    run("{ALPHA}^{EE}{(-)}-{wait 20}{shot glyphs.png}");
    png_test::Png shot;
    ASSERT_TRUE(png_test::read_png("glyphs.png", shot));
    // clang-format off
    const std::vector<std::string> expected = {
        "#####...................",
        "#............###........",
        "#......###..............",
        "####...#..........#####.",
        "#......##...............",
        "#......#................",
        "#####..###..............",
        "........................",
    };
    // clang-format on
    EXPECT_EQ(cells_art(shot, 5, 0, 4), expected);
}

TEST_F(RomTest, StoredLettersAndTheAngleUnitSurviveLeavingAndResuming) {
    run("5{STO}{LOG}{ENTER}{2nd}{MORE}", 20, false, true);
    const Lcd lcd = run("{ALPHA}{LOG}*2{ENTER}", 20, true);
    EXPECT_EQ(lcd.row(0, true), "LORVANE DEG   F1:KEYS");
    EXPECT_EQ(lcd.row(5), "A*2");
    EXPECT_EQ(lcd.row(7), right("10"));
}

// A PC key handed on as the window hands it: by its USB usage, which is
// SDL's scan code; arg is the usage times two, plus one for a press.
void pc_key(int arg) { set1_send(*set1_find_usage(arg >> 1), arg & 1); }

TEST_F(RomTest, TheNumberBlocksPlusAndMinusAreTheCalculatorsKeys) {
    constexpr int pad_plus = 87, pad_minus = 86;
    // 7, 5 and 2 are typed 18 ticks apart; the number block's + and - are
    // held for 3 ticks in the gaps.
    const long seven = romrun::boot_ticks, five = seven + 18;
    at_tick(seven + 9, pc_key, pad_plus * 2 + 1);
    at_tick(seven + 12, pc_key, pad_plus * 2);
    at_tick(five + 9, pc_key, pad_minus * 2 + 1);
    at_tick(five + 12, pc_key, pad_minus * 2);
    const Lcd lcd = run("7{wait 12}5{wait 12}2{ENTER}");
    EXPECT_EQ(lcd.row(5), "7+5-2");
    EXPECT_EQ(lcd.row(7), right("10"));
}

// A key pressed and let go between two scans of the keypad, as remote
// desktops and automation send keys: ten of them, one a tick, type ten 7s.
void tap(int key) {
    host_keyboard_byte(uint8_t(key));
    host_keyboard_byte(uint8_t(key | 0x80));
}

TEST_F(RomTest, KeysPressedAndLetGoWithinOneScanAreAllTyped) {
    for (long t = 1; t <= 10; t++) at_tick(romrun::boot_ticks + t, tap, KEY_7);
    const Lcd lcd = run("{wait 60}+1{ENTER}");
    EXPECT_EQ(lcd.row(5), "7777777777+1");
    EXPECT_EQ(lcd.row(7), right("7777777778"));
}

// A paste (Ctrl+V) types its text as keys, one paste after the other; one
// with anything but keys types nothing and says so.
void paste(int which) {
    const char* texts[] = {"12+30", "{ENTER}", "7{wait 5}"};
    TI86_paste(texts[which]);
}

TEST_F(RomTest, APasteTypesItsTextAsKeys) {
    at_tick(romrun::boot_ticks + 1, paste, 0);
    at_tick(romrun::boot_ticks + 2, paste, 1);  // follows the first
    static std::string note;
    at_tick(
        romrun::boot_ticks + 3, [](int) { note = TI86_status_note_text(); }, 0);
    at_tick(romrun::boot_ticks + 4, paste, 2);
    static std::string refused;
    at_tick(
        romrun::boot_ticks + 5, [](int) { refused = TI86_status_note_text(); }, 0);
    const Lcd lcd = run("{wait 80}");
    EXPECT_EQ(lcd.row(5), "12+30");
    EXPECT_EQ(lcd.row(7), right("42"));
    EXPECT_EQ(note, "pasted 1 key");
    EXPECT_EQ(refused, "cannot paste: not a key \"{wait 5}\" at 2");
}

TEST_F(RomTest, KeyTestScreenShowsTheHeldKeyAndThePorts) {
    const Screen cases[] = {
        {"F1 opens it; + is group 1 bit 1",
         "{F1}",
         "+",
         {{0, "KEY TEST   EXIT:BACK"},
          {2, "KEY  G1 B1  +"},
          {3, "ON   up"},
          {5, "P3 0A  P4 FF  P5 41"},
          {6, "P6 00  P7 00"},
          {7, "KB FFFDFFFFFFFFFF"}}},
        {"MORE opens it too; F1 is group 6 bit 4",
         "{MORE}",
         "F1",
         {{2, "KEY  G6 B4  F1"}, {7, "KB FFFFFFFFFFFFEF"}}},
        {"the ON key is read on port 3",
         "{F1}",
         "ON",
         {{2, "KEY  none"}, {3, "ON   HELD"}, {5, "P3 02  P4 FF  P5 41"}}},
        {"EXIT goes back to the calculator as it was",
         "7{F1}{EXIT}",
         nullptr,
         {{0, "LORVANE CALC  F1:KEYS"}, {5, "7" CURSOR}}},
    };
    run_screens(cases);
}

// Under -exact the interrupt handler's acknowledge keeps the 200 Hz
// interrupt coming; port 3 then reads what the controller holds: no source
// pending (the handler has just acknowledged it), bit 3 the ON key.
TEST_F(RomTest, RunsTheSameUnderExact) {
    exact = true;
    const Screen cases[] = {
        {"a sum and its result", "12+30*2{ENTER}", nullptr, {{5, "12+30*2"}, {7, right("72")}}},
        {"the ports, ON up", "{F1}", "+", {{2, "KEY  G1 B1  +"}, {3, "ON   up"}, {5, "P3 08  P4 FF  P5 41"}}},
        {"the ports, ON held", "{F1}", "ON", {{3, "ON   HELD"}, {5, "P3 00  P4 FF  P5 41"}}},
        {"EXIT goes back", "7{F1}{EXIT}", nullptr, {{0, "LORVANE CALC  F1:KEYS"}, {5, "7" CURSOR}}},
    };
    run_screens(cases);
}

TEST_F(RomTest, KeyTestScreenCountsTicks) {
    key_script f1;
    ASSERT_EQ(TI86_parse_key_script("{F1}", f1), "");
    const long typed = romrun::boot_ticks + f1.length;
    const Lcd lcd = run("{F1}", 200);
    const std::string row = lcd.row(4);
    ASSERT_EQ(row.size(), 14u);
    EXPECT_EQ(row.substr(0, 6), "TICKS ");
    const long ticks = std::stol(row.substr(6), nullptr, 16);
    EXPECT_GE(ticks, typed + 100);
    EXPECT_LE(ticks, typed + 200);
}

bool powered_off_seen = false;
int rate_seen = -1;
void note_powered_off(int) {
    powered_off_seen = TI86_powered_off();
    rate_seen = frame_rate;
}

TEST_F(RomTest, SecondOnSwitchesOffAndOnSwitchesBackOn) {
    // Under -exact off is the real calculator's power-down too: the LCD off
    // at port 3 and the processor halted until ON's interrupt.
    for (bool real_hardware : {false, true}) {
        SCOPED_TRACE(real_hardware ? "-exact" : "default");
        exact = real_hardware;
        // off: the LCD shows a blank kilobyte and keys do nothing; the
        // rate of ticks 200 to 400 counts the instructions of the
        // interrupts, none when powered down
        at_tick(450, note_powered_off, 0);
        Lcd lcd = run("1{2nd}{ON}5{wait 400}");
        EXPECT_EQ(lcd.window, 0xF800);
        EXPECT_EQ(std::count(std::begin(lcd.bytes), std::end(lcd.bytes), 0), 1024);
        EXPECT_EQ(powered_off_seen, real_hardware);
        if (real_hardware)
            EXPECT_EQ(rate_seen, 0);
        else
            EXPECT_GT(rate_seen, 10000);

        lcd = run("1{2nd}{ON}5{wait 30}{ON}2");
        EXPECT_EQ(lcd.window, 0xFC00);
        EXPECT_EQ(lcd.row(5), "12" CURSOR);

        // ON without 2nd leaves the calculator on
        lcd = run("1{ON}2");
        EXPECT_EQ(lcd.row(5), "12" CURSOR);
    }
}

TEST_F(RomTest, HeldDigitsRepeatButEnterDoesNot) {
    const Lcd lcd = run("{hold 7 200}+1{hold ENTER 200}");
    const std::string line = lcd.row(5);
    const size_t sevens = line.find('+');
    ASSERT_NE(sevens, std::string::npos) << line;
    EXPECT_GE(sevens, 5u) << line;
    EXPECT_LE(sevens, 12u) << line;
    EXPECT_EQ(line.substr(0, sevens), std::string(sevens, '7'));
    EXPECT_EQ(lcd.row(2), "");  // one ENTER: nothing moved up yet
}


// One calculation: the key script typed before ENTER, the result shown,
// and what the case is about. The expected displays come from
// tools/rom_expected.py, which computes them independently (its --check
// compares this table with what it computes).
struct Calculation {
    const char* keys;
    const char* shown;
    const char* what;
};

void PrintTo(const Calculation& c, std::ostream* out) { *out << c.keys; }

const Calculation calculations[] = {
    {"(2+3)*4", "20", "parentheses before multiplication"},
    {"2+3*4^2", "50", "powers before multiplication"},
    {"((((1+2)*3)-4)/5)", "1", "nested four deep"},
    {"2*(3+(4*(5-(6/(7+8", "42.8", "missing ) closed"},
    {"2(3)", "6", "implicit multiplication before ("},
    {"(1+1)(2+3)", "10", "between two parentheses"},
    {"(2)3", "6", "after )"},
    {"{(-)}2^2", NEG "4", "negation below powers"},
    {"({(-)}2)^2", "4", "a negated base in parentheses"},
    {"2^3^2", "512", "powers right-associative"},
    {"2^{(-)}2", "0.25", "a negated exponent"},
    {"2^10", "1024", "exact whole power"},
    {"({(-)}3)^3", NEG "27", "odd power of a negative"},
    {"1.5^40", "11057332.3209", "a long power"},
    {"10^99*10", "1E100", "past 10^100"},
    {"10^99*9.99", "9.99E99", "just below 10^100"},
    {"10^999*10", "ERROR: OVERFLOW", "overflow at 10^1000"},
    {"10^999*9.99", "9.99E999", "the largest shown"},
    {"10^{(-)}999/10", "0", "underflow below 10^-999"},
    {"1{EE}{(-)}999", "1E" NEG "999", "the smallest shown"},
    {"{(-)}9.87654321{EE}{(-)}987*1{EE}10", NEG "9.87654321E" NEG "977", "a negative three-digit exponent"},
    {"1{EE}1000", "ERROR: SYNTAX", "an exponent has three digits at most"},
    {"10^{(-)}99/10", "1E" NEG "100", "below 10^-99"},
    {"0^0", "ERROR: DOMAIN", "0^0 has no value"},
    {"2+3)", "ERROR: SYNTAX", "a ) too many"},
    {"()", "ERROR: SYNTAX", "empty parentheses"},
    {"6/2(3)", "9", "implicit multiplication as *, left to right"},
    {"2{SIN}{2nd}^/6", "1", "implicit multiplication before a function"},
    {"3{x^2}", "9", "x squared"},
    {"{(-)}3{x^2}", NEG "9", "negation below x squared"},
    {"1{EE}50{x^2}", "1E100", "x squared past 10^100"},
    {"1{EE}500{x^2}", "ERROR: OVERFLOW", "x squared overflows"},
    {"1{EE}{(-)}60{x^2}", "1E" NEG "120", "x squared below 10^-99"},
    {"1{EE}{(-)}600{x^2}", "0", "x squared underflows"},
    {"2^3{x^2}", "512", "x squared binds to the exponent"},
    {"{2nd}{x^2}2", "1.41421356237", "square root"},
    {"{2nd}{x^2}1{EE}{(-)}50", "1E" NEG "25", "square root of a small number"},
    {"{2nd}{x^2}1.44{EE}99", "3.7947331922E49", "square root of an odd power of ten"},
    {"{2nd}{x^2}{(-)}4", "ERROR: DOMAIN", "no square root of a negative"},
    {"{2nd}{x^2}0", "0", "square root of 0"},
    {"4{2nd}{EE}", "0.25", "x inverse"},
    {"0{2nd}{EE}", "ERROR: DIVIDE BY 0", "inverse of zero"},
    {"1{EE}{(-)}99{2nd}{EE}", "1E99", "inverse of 10^-99"},
    {"9.99{EE}99{2nd}{EE}", "1.001001001E" NEG "100", "inverse below 10^-99"},
    {"1{EE}{(-)}999{2nd}{EE}", "1E999", "inverse of the smallest number"},
    {"9.99{EE}999{2nd}{EE}", "0", "inverse of the largest underflows"},
    {"2{2nd}^", "6.28318530718", "pi after a number"},
    {"{LOG}100", "2", "log of a power of ten"},
    {"{LOG}2", "0.301029995664", "log"},
    {"{LOG}.001", NEG "3", "log below 1"},
    {"{LOG}1.000001", "4.34294264756E" NEG "7", "log close to 1"},
    {"{LOG}0", "ERROR: DOMAIN", "no log of 0"},
    {"{LOG}{(-)}5", "ERROR: DOMAIN", "no log of a negative"},
    {"{LN}2", "0.69314718056", "ln"},
    {"{LN}.5", NEG "0.69314718056", "ln below 1"},
    {"{LN}1.0000001", "9.9999995E" NEG "8", "ln close to 1"},
    {"{LN}.99999", NEG "1.00000500003E" NEG "5", "ln just below 1"},
    {"{LN}1.000000000003", "3E" NEG "12", "ln closer to 1"},
    {"{LN}0", "ERROR: DOMAIN", "no ln of 0"},
    {"{LN}{(-)}1", "ERROR: DOMAIN", "no ln of a negative"},
    {"{LN}1{EE}50", "115.12925465", "ln of a large number"},
    {"{LN}3.7{EE}{(-)}80", NEG "182.89847462", "ln of a small number"},
    {"{2nd}{LOG}2", "100", "10^x of a whole number"},
    {"{2nd}{LOG}.5", "3.16227766017", "10^x"},
    {"{2nd}{LOG}{(-)}2.5", "0.00316227766017", "10^x of a negative"},
    {"{2nd}{LOG}99.5", "3.16227766017E99", "10^x near 10^100"},
    {"{2nd}{LOG}100", "1E100", "10^100"},
    {"{2nd}{LOG}999.5", "3.16227766017E999", "10^x near the top"},
    {"{2nd}{LOG}1000", "ERROR: OVERFLOW", "10^1000 overflows"},
    {"{2nd}{LOG}{(-)}999", "1E" NEG "999", "10^-999"},
    {"{2nd}{LOG}{(-)}1000", "0", "10^-1000 is too small to show"},
    {"{2nd}{LOG}{(-)}100", "1E" NEG "100", "10^-100"},
    {"{2nd}{LN}1", "2.71828182846", "e"},
    {"{2nd}{LN}{(-)}1", "0.367879441171", "e^-1"},
    {"{2nd}{LN}1{EE}{(-)}7", "1.0000001", "e^x close to 1"},
    {"{2nd}{LN}230", "7.72201849998E99", "e^x near 10^100"},
    {"{2nd}{LN}230.258509299", "9.99999999595E99", "e^x just below 10^100"},
    {"{2nd}{LN}{(-)}227.9", "1.05751752765E" NEG "99", "e^x just above 10^-99"},
    {"{2nd}{LN}231", "2.09906225675E100", "e^x past 10^100"},
    {"{2nd}{LN}2302", "5.57054056693E999", "e^x near the top"},
    {"{2nd}{LN}2302.58509299", "9.99999995954E999", "e^x just below 10^1000"},
    {"{2nd}{LN}2303", "ERROR: OVERFLOW", "e^x overflows"},
    {"{2nd}{LN}{(-)}2300", "1.32645225542E" NEG "999", "e^x just above 10^-999"},
    {"{2nd}{LN}{(-)}2303", "0", "e^x underflows"},
    {"{2nd}{LN}{(-)}500", "7.12457640674E" NEG "218", "e^x below 10^-99"},
    {"{2nd}{LN}5000", "ERROR: OVERFLOW", "e^x far too large"},
    {"{2nd}{LN}{(-)}5000", "0", "e^x far too small"},
    {"{2nd}{LN}{LN}7", "7", "e^(ln x) comes back"},
    {"2^.5", "1.41421356237", "a fractional power"},
    {"2.5^3.5", "24.7052942201", "a real power"},
    {"10^{(-)}.5", "0.316227766017", "a negative real power"},
    {"1.0001^10000", "2.71814592683", "a whole exponent too large to square"},
    {"({(-)}1.0001)^10001", NEG "2.71841774142", "a negative base, large odd exponent"},
    {"({(-)}8)^(1/3", "ERROR: DOMAIN", "no real power of a negative"},
    {"({(-)}8)^{(-)}3", NEG "0.001953125", "a negative base, negative whole exponent"},
    {"(1+1{EE}{(-)}10)^1{EE}10", "2.71828182832", "a power close to e"},
    {"2^{(-)}1000", "9.33263618503E" NEG "302", "a power below 10^-99"},
    {"2^{(-)}4000", "0", "a power too small to show"},
    {"{LN}1{EE}999", "2300.2825079", "ln of the largest power of ten"},
    {"{LOG}1{EE}{(-)}999", NEG "999", "log of the smallest power of ten"},
    {"{2nd}{x^2}1{EE}999", "3.16227766017E499", "square root of an odd power near the top"},
    {"0^.5", "0", "0 to a positive power"},
    {"0^{(-)}.5", "ERROR: DOMAIN", "0 to a negative power"},
    {"0^{(-)}1", "ERROR: DIVIDE BY 0", "0 to the power -1"},
    {"2^100", "1.26765060023E30", "a large whole power"},
    {"10^400", "1E400", "a power past 10^100"},
    {"10^1000", "ERROR: OVERFLOW", "a power far too large"},
    {"2^3321", "5.25551887382E999", "a whole power near the top"},
    {"1/3*3-1", "0", "a third times three, less one"},
    {"2/3*3-2", "0", "two thirds times three, less two"},
    {"1/9*9-1", "0", "a ninth times nine, less one"},
    {"1-.99999999999999", "1E" NEG "14", "a difference in the fourteenth digit stays"},
    {"1.0001^9999", "2.71787413941", "a whole power close to e"},
    {".9999^9999", "0.367897836217", "a whole power close to 1/e"},
    {"({(-)}2.6)^{(-)}20", "5.01802754114E" NEG "9", "a negative base to a negative even power"},
    {"({(-)}3)^{(-)}3", NEG "0.037037037037", "a negative base to a negative odd power"},
    {"2^30-1073741823", "1", "a whole power multiplied out exactly"},
    {"3^33", "5.55906056656E15", "a whole power of sixteen digits"},
    {"{SIN}1", "0.841470984808", "sin"},
    {"{COS}1", "0.540302305868", "cos"},
    {"{TAN}1", "1.55740772465", "tan"},
    {"{SIN}{(-)}2", NEG "0.909297426826", "sin of a negative"},
    {"{SIN}100", NEG "0.50636564111", "sin after reduction"},
    {"{COS}1234567.89", NEG "0.869327881817", "cos of a large angle"},
    {"{SIN}1{EE}{(-)}20", "1E" NEG "20", "sin of a tiny angle"},
    {"{SIN}{2nd}^", "0", "sin(pi) is 0"},
    {"{COS}{2nd}^/2", "0", "cos(pi/2) is 0"},
    {"{TAN}{2nd}^/2", "ERROR: DOMAIN", "tan at pi/2"},
    {"{TAN}{(-)}3{2nd}^/2", "ERROR: DOMAIN", "tan at -3pi/2"},
    {"{TAN}3{2nd}^/2", "ERROR: DOMAIN", "tan at 3pi/2"},
    {"{TAN}1.57079632679", "204222536562", "tan close to pi/2, not at it"},
    {"{COS}1.5707963268", NEG "5.10338076868E" NEG "12", "cos close to pi/2, not at it"},
    {"{TAN}3{2nd}^/4", NEG "1", "tan in the second quarter"},
    {"{SIN}3.14159265358979", "3.23846264338E" NEG "15", "sin close to pi, not at it"},
    {"{SIN}1{EE}10", "ERROR: DOMAIN", "an angle too large to reduce"},
    {"{2nd}{SIN}.5", "0.523598775598", "asin"},
    {"{2nd}{SIN}1", "1.57079632679", "asin(1)"},
    {"{2nd}{SIN}{(-)}.999999", NEG "1.56938211311", "asin near -1"},
    {"{2nd}{SIN}.99999999999", "1.57079185466", "asin closer to 1"},
    {"{2nd}{SIN}1.0001", "ERROR: DOMAIN", "no asin above 1"},
    {"{2nd}{COS}.5", "1.0471975512", "acos"},
    {"{2nd}{COS}.9999999", "4.47213599227E" NEG "4", "acos near 1"},
    {"{2nd}{COS}{(-)}1", "3.14159265359", "acos(-1) is pi"},
    {"{2nd}{COS}1", "0", "acos(1) is 0"},
    {"{2nd}{COS}{(-)}2", "ERROR: DOMAIN", "no acos below -1"},
    {"{2nd}{TAN}10", "1.4711276743", "atan above 1"},
    {"{2nd}{TAN}{(-)}.3", NEG "0.291456794478", "atan"},
    {"{2nd}{TAN}.1", "0.0996686524912", "atan below tan(pi/12)"},
    {"{2nd}{TAN}1{EE}20", "1.57079632679", "atan of a huge number"},
    {"{2nd}{MORE}{SIN}30", "0.5", "sin of 30 degrees"},
    {"{2nd}{MORE}{COS}60", "0.5", "cos of 60 degrees"},
    {"{2nd}{MORE}{TAN}45", "1", "tan of 45 degrees"},
    {"{2nd}{MORE}{TAN}90", "ERROR: DOMAIN", "tan of 90 degrees"},
    {"{2nd}{MORE}{TAN}270", "ERROR: DOMAIN", "tan of 270 degrees"},
    {"{2nd}{MORE}{TAN}{(-)}90", "ERROR: DOMAIN", "tan of -90 degrees"},
    {"{2nd}{MORE}{TAN}89.9999999", "572957795.131", "tan close to 90 degrees"},
    {"{2nd}{MORE}{SIN}{(-)}270", "1", "sin of -270 degrees"},
    {"{2nd}{MORE}{COS}1{EE}9+1", "0.190808995377", "cos of a large angle in degrees"},
    {"{2nd}{MORE}{SIN}1", "0.0174524064373", "sin of 1 degree"},
    {"{2nd}{MORE}{2nd}{SIN}.5", "30", "asin in degrees"},
    {"{2nd}{MORE}{2nd}{COS}{(-)}1", "180", "acos(-1) in degrees"},
    {"{2nd}{MORE}{2nd}{TAN}1", "45", "atan(1) in degrees"},
    {"{2nd}{MORE}{2nd}{MORE}{2nd}{TAN}1", "0.785398163397", "2nd MORE again is radians"},
    {"5{STO}{LOG}{ENTER}{ALPHA}{LOG}*2", "10", "store and recall A"},
    {"2+3{STO}{ALPHA}{LOG}{ENTER}3{ALPHA}{LOG}", "15", "ALPHA after STO> and implicit multiplication"},
    {"7{STO}{x-VAR}{ENTER}{x-VAR}^2", "49", "x-VAR is a variable too"},
    {"{ALPHA}{LOG}", "0", "a variable never stored is 0"},
    {"9{EE}999{STO}{LOG}{ENTER}{ALPHA}{LOG}/9", "1E999", "a letter holds a three-digit exponent"},
    {"(1+2{STO}{ALPHA}{LOG}", "3", "STO> closes the parenthesis"},
    {"4{ENTER}{STO}{ALPHA}{SIN}{ENTER}{ALPHA}{SIN}*2", "8", "STO> on an empty line stores Ans"},
    {"5{STO}{ALPHA}", "ERROR: SYNTAX", "STO> without a letter"},
    {"{2nd}^{x^2}", "9.86960440109", "pi squared"},
    {"1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1", "31", "31 ones summed over three rows"},
    {"1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1", "100", "100 ones summed, 199 cells"},
    {"{SIN}{SIN}{SIN}{SIN}{SIN}{SIN}{SIN}{SIN}{SIN}{SIN}1", "0.462957898538", "ten nested sines"},
    {"(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((2)))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))", "2", "99 parentheses deep"},
    {"(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((3", "3", "199 parentheses that the end closes"},
};

class CalculatorTable : public RomTest, public ::testing::WithParamInterface<Calculation> {};

// The slowest functions take some 20 ticks of emulated time; the run ends
// once the calculator sits idle, so 600 is only a bound.
TEST_P(CalculatorTable, ShowsTheResult) {
    const Lcd lcd = run(std::string(GetParam().keys) + "{ENTER}", 600);
    EXPECT_EQ(lcd.row(7), right(GetParam().shown)) << GetParam().keys;
}

INSTANTIATE_TEST_SUITE_P(Rom, CalculatorTable, ::testing::ValuesIn(calculations),
                         [](const ::testing::TestParamInfo<Calculation>& info) {
                             std::string name = std::to_string(info.index) + "_";
                             for (const char* c = info.param.what; *c; c++)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
