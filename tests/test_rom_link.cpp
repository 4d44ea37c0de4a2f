// The project's own ROM on the link cable, end to end on the emulated
// clock: real numbers sent with -send are stored in their letters, a
// letter sent with 2nd x-VAR (LINK) arrives as a .86n file, and anything
// else is refused with the protocol's skip.
#include <string>
#include <vector>

#include "machine/link_peer.h"
#include "machine/var_file.h"
#include "runtime/link_files.h"
#include "runtime/run.h"
#include "tests/rom_runner.h"

namespace {

using Bytes = std::vector<uint8_t>;
using romrun::Lcd;
using romrun::right;

#define NEG "\x82"

void write_var_file(const char* name, const std::vector<TI86_variable>& vars) {
    machine_test::write_file(name, TI86_var_file_bytes(vars, "test"));
}

// The status line's note as it stood at a tick of the run.
std::string note_seen;
void take_note(int) { note_seen = TI86_status_note_text(); }
void damage_next_data(int) { TI86_computer().corrupt_next_data(); }
int sent_again = 0;
void count_sent_again(int) { sent_again = TI86_computer().packets_sent_again(); }

class RomLink : public romrun::RomRun {
protected:
    // Runs `script` with the files sent, and the note taken at `note_tick`.
    Lcd run_sending(const std::vector<std::string>& files, const std::string& script, long note_tick = 150) {
        extra_options.clear();
        for (const std::string& f : files) {
            extra_options.push_back("-send");
            extra_options.push_back(f);
        }
        note_seen.clear();
        at_tick(note_tick, take_note, 0);
        return run(script);
    }
};

// -1234.5678901234 in the TI-86's layout.
const Bytes minus_1234 = {0x80, 0x03, 0xFC, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34};

TEST_F(RomLink, ARealSentIsRecalledWithAllItsDigits) {
    write_var_file("A.86n", {TI86_variable{0x00, "A", minus_1234}});
    // A shows its first 12 digits; A + 1234.56789012 shows the last two.
    // Port 7 reads the wires in another sense under -exact: the same run.
    for (bool real_hardware : {false, true}) {
        SCOPED_TRACE(real_hardware ? "-exact" : "default");
        exact = real_hardware;
        const Lcd lcd =
            run_sending({"A.86n"}, "{wait 30}{ALPHA}{LOG}{ENTER}{ALPHA}{LOG}+1234.56789012{ENTER}{wait 90}");
        EXPECT_EQ(lcd.row(3), right(NEG "1234.56789012"));
        EXPECT_EQ(lcd.row(7), right(NEG "3.4E" NEG "9"));
        EXPECT_EQ(note_seen, "sent A.86n");
    }
}

TEST_F(RomLink, TheLineSaysWhatCameIn) {
    write_var_file("Z.86n", {TI86_variable{0x00, "Z", {0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0}}});
    const Lcd lcd = run_sending({"Z.86n"}, "{wait 120}");
    EXPECT_EQ(lcd.row(2), "RECEIVED Z");
    const Lcd used = run_sending({"Z.86n"}, "{wait 30}{ALPHA}.*2{ENTER}{wait 90}");
    EXPECT_EQ(used.row(7), right("10"));
}

TEST_F(RomLink, ANoticeIsNotRecalledAsAnEntry) {
    // 2nd ENTER recalls the lines typed, passing over the notices between
    // them, and round again; with notices alone it does nothing.
    write_var_file("Z.86n", {TI86_variable{0x00, "Z", {0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0}}});
    const struct {
        const char* script;
        const char* line;
    } cases[] = {
        {"{wait 30}{2nd}{ENTER}{wait 90}", "\x7f"},
        {"{wait 30}1+2{ENTER}{2nd}{ENTER}{2nd}{ENTER}{wait 90}", "1+2\x7f"},
        {"1+2{ENTER}{wait 30}{2nd}{ENTER}{2nd}{ENTER}{wait 90}", "1+2\x7f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Lcd lcd = run_sending({"Z.86n"}, c.script);
        EXPECT_EQ(lcd.row(5), c.line);
    }
}

TEST_F(RomLink, AnExponentBeyondTheTi86sRangeIsNotStored) {
    write_var_file("A.86n", {TI86_variable{0x00, "A", {0x00, 0xE8, 0xFF, 0x10, 0, 0, 0, 0, 0, 0}}});  // 1E1000
    const Lcd lcd = run_sending({"A.86n"}, "{wait 30}{ALPHA}{LOG}{ENTER}{wait 90}");
    EXPECT_EQ(lcd.row(2), "REFUSED: OUT OF RANGE");
    EXPECT_EQ(lcd.row(7), right("0"));
}

TEST_F(RomLink, OtherNamesAndTypesAreSkipped) {
    write_var_file("P.86p", {TI86_variable{0x12, "P", {0x01, 0x00, 0xD6}}});
    write_var_file("AB.86n", {TI86_variable{0x00, "AB", minus_1234}});
    write_var_file("C.86c", {TI86_variable{0x01, "C", Bytes(20, 0)}});
    const struct {
        const char* file;
        const char* note;
    } cases[] = {
        {"P.86p", "P.86p: the calculator skipped it"},
        {"AB.86n", "AB.86n: the calculator skipped it"},
        {"C.86c", "C.86c: the calculator skipped it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Lcd lcd = run_sending({c.file}, "{wait 120}");
        EXPECT_EQ(lcd.row(2), "SKIPPED: NOT A-Z REAL");
        EXPECT_EQ(note_seen, c.note);
    }
}

void send_a(int) {
    std::string refusal;
    TI86_send_file("A.86n", &refusal);
}

TEST_F(RomLink, OnTheKeyTestScreenNothingAnswers) {
    write_var_file("A.86n", {TI86_variable{0x00, "A", minus_1234}});
    // Sent once the key test screen shows, as a file dropped then would be.
    // The screen reads port 7 to show it, which starts the first bit, and
    // nothing answers it for two seconds (400 ticks).
    at_tick(100, send_a, 0);
    run_sending({}, "{F1}{wait 600}", 600);
    EXPECT_EQ(note_seen, "A.86n: no answer from the calculator");
}

TEST_F(RomLink, ADamagedPacketIsAnsweredErrAndComesAgain) {
    write_var_file("A.86n", {TI86_variable{0x00, "A", minus_1234}});
    at_tick(1, damage_next_data, 0);
    at_tick(150, count_sent_again, 0);
    const Lcd lcd = run_sending({"A.86n"}, "{wait 30}{ALPHA}{LOG}{ENTER}{wait 90}");
    EXPECT_EQ(lcd.row(7), right(NEG "1234.56789012"));
    EXPECT_EQ(note_seen, "sent A.86n");
    EXPECT_EQ(sent_again, 1);
}

TEST_F(RomLink, ALetterSentArrivesAsAFileUnderExactToo) {
    // pi STO> A, then LINK A: 3.141592653589793 rounded to 14 digits.
    exact = true;
    const Lcd lcd = run_sending({}, "{2nd}{^}{STO}{LOG}{ENTER}{2nd}{x-VAR}{LOG}{wait 100}");
    EXPECT_EQ(lcd.row(1), right("3.14159265359"));  // the calculation moved up
    EXPECT_EQ(lcd.row(2), "SENT A");
    EXPECT_EQ(note_seen, "received A.86n");
    const Bytes pi = {0x00, 0x00, 0xFC, 0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x98};
    EXPECT_EQ(machine_test::read_file("A.86n"),
              TI86_var_file_bytes({TI86_variable{0x00, "A", pi}}, "Received by Lorvane"));
}

TEST_F(RomLink, LinkWaitsForALetterAndShowsItDoes) {
    const Lcd waiting = run_sending({}, "{2nd}{x-VAR}");
    EXPECT_EQ(waiting.row(0, true), "LORVANE CALC   [LINK]");
    // A key without a letter sends nothing and ends the wait.
    const Lcd ended = run_sending({}, "{2nd}{x-VAR}{ENTER}{wait 60}");
    EXPECT_EQ(ended.row(0, true), "LORVANE CALC  F1:KEYS");
    EXPECT_EQ(ended.row(2), "");
    EXPECT_EQ(note_seen, "");
}

TEST_F(RomLink, ValuesGoBackAsTheyCame) {
    // Each value sent to the ROM and sent back is the same file.
    const Bytes values[] = {
        minus_1234,
        {0x00, 0x00, 0xFC, 0x00, 0, 0, 0, 0, 0, 0},                    // zero
        {0x00, 0x63, 0xFC, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99},  // 9.99...9E99
        {0x80, 0x9D, 0xFB, 0x10, 0, 0, 0, 0, 0, 0x01},                 // -1.0000000000001E-99
        {0x00, 0xE7, 0xFF, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99},  // 9.99...9E999, the largest
        {0x80, 0x19, 0xF8, 0x10, 0, 0, 0, 0, 0, 0},                    // -1E-999, the smallest
    };
    for (const Bytes& v : values) {
        SCOPED_TRACE(testing::PrintToString(v));
        std::filesystem::remove("B.86n");
        write_var_file("in.86n", {TI86_variable{0x00, "B", v}});
        run_sending({"in.86n"}, "{wait 30}{2nd}{x-VAR}{SIN}{wait 90}");
        EXPECT_EQ(machine_test::read_file("B.86n"),
                  TI86_var_file_bytes({TI86_variable{0x00, "B", v}}, "Received by Lorvane"));
    }
}

}  // namespace
