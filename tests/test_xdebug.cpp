// The console debugger's dump and command cycle, driven by keys in memory,
// and the lorvane program's console debugger in batch mode.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/ti86.h"
#include "tests/conio_row.h"
#include "tests/debugger_fixture.h"

namespace {

using z80test::ram;

std::string row(int y) { return conio_row(y); }

class Xdebug : public debugtest::Bare {
protected:
    void SetUp() override {
        Bare::SetUp();
        TI86_graphwindow = 0;
        TI86_keypadmask = contrast_level = onstate = powermode = linkout = ti86_ports::link = 0;
        AcPgs[1] = AcPgs[2] = 0;
    }
    void run(const char* keys) {
        conio_use_memory(keys);
        run_ti86_xdebug();
    }
};

TEST_F(Xdebug, DumpLinesWrapAndShowEveryField) {
    debugtest::set_registers(
        {0xFFFC, 0x8000, 0x12, 0x34, 0x1241, 0xAAAA, 0x9000, 0xBBBB, 0x9001, 0xCCCC, 0x9002, 0xDDDD, 0x9000, 0xFFFF});
    for (int i = 0; i < 8; i++) ram[uint16_t(0xFFFC + i)] = uint8_t(0xA0 + i);
    z80test::load(0x8000, {1, 2, 3, 4, 5, 6, 7, 8});
    z80test::load(0x9000, {0x5B, 0x5D, 0x51});
    debugtest::set_ports({0xFC00, 0x3F, 0x1F, 0x0B, 0x36, 0x0D, 0x41, 0xC0, 0x03});
    run("");
    const char* const dump[] = {
        "OP:    A0A1A2A3A4A5A6A7",
        "Stack: 0102030405060708",
        "PC:$FFFC SP:$8000 R:12 I:34",
        "A:$12 F:$41 AF:$1241 AF':$AAAA",
        "B:$90 C:$00 BC:$9000 BC':$BBBB (BC):$5B",
        "D:$90 E:$01 DE:$9001 DE':$CCCC (DE):$5D",
        "H:$90 L:$02 HL:$9002 HL':$DDDD (HL):$51",
        "IX:$9000 IY:$FFFF",
        "(IX+): 5B5D510000000000",
        "(IY+): A3A4A5A6A7000000",
        "Flags: sZxhapnC",
        "PORT: 0:$FC00 1:$3F 2:$1F 3:$0B 4:$36 5:$0D 6:$41 7:$C0,03",
        ">",
    };
    for (int y = 1; y <= 13; y++) EXPECT_EQ(row(y), dump[y - 1]) << "row " << y;
}

// Under -exact a row more shows the hardware as a TI-86 has it, and the
// command window starts a row lower.
TEST_F(Xdebug, ExactAddsTheHardwareRowBelowThePorts) {
    struct Case {
        uint8_t enables, status;
        int halted;
        const char* shown;
    };
    const Case cases[] = {
        {0x0B, 0x02, 0, "HW:   P3:$0A IE:$0B INT:1 P5:$C5 P6:$41 LCD:on"},
        {0x01, 0x00, 1, "HW:   P3:$08 IE:$01 INT:0 P5:$C5 P6:$41 LCD:off OFF"},
    };
    Z80_set_exact(1);
    TI86_bank_port[0] = 0xC5;
    TI86_bank_port[1] = 0x41;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        conio_reset();
        onstate = c.enables;
        TI86_controller_restore(c.status, false);
        halted = c.halted;
        run("");
        EXPECT_EQ(row(12).substr(0, 5), "PORT:");
        EXPECT_EQ(row(13), c.shown);
        EXPECT_EQ(row(14), ">");
    }
    Z80_set_exact(0);
    TI86_reset_pages();
    TI86_controller_reset();
}

// A listing capped at a screenful fits the command window with the next
// prompt under -exact too, where the hardware row leaves the window a row
// less: the top row shows the same line in both modes (the second listed:
// leaving at the end of the input scrolls one line more).
TEST_F(Xdebug, ACappedListingFitsTheCommandWindowInBothModes) {
    for (const int exact : {0, 1}) {
        SCOPED_TRACE(exact);
        Z80_set_exact(exact);
        conio_reset();
        run("m $c000 60000\n");
        EXPECT_EQ(row(exact ? 14 : 13).substr(0, 6), "C010  ");
        EXPECT_EQ(row(23), exact ? "*** COUNT CAPPED AT A SCREENFUL OF 10 LINES: m GOES ON"
                                 : "*** COUNT CAPPED AT A SCREENFUL OF 11 LINES: m GOES ON");
        EXPECT_EQ(row(24), ">");
    }
    Z80_set_exact(0);
    TI86_reset_pages();
    TI86_controller_reset();
}

// Under -exact the PC row names the mode and shows MEMPTR.
TEST_F(Xdebug, ExactNamesTheModeOnThePcRow) {
    Z80_set_exact(1);
    debugtest::set_pc_row(0x8000, 0xC000, 0x81, 0x90, 0x1234);
    run("");
    EXPECT_EQ(row(3), "PC:$8000 SP:$C000 R:81 I:90  EXACT WZ:$1234");
    Z80_set_exact(0);
    TI86_reset_pages();
}

TEST_F(Xdebug, FlagsRowForAllClearAndAllSet) {
    _F = 0;
    run("");
    EXPECT_EQ(row(11), "Flags: szxhapnc");
    conio_reset();
    _F = 0xFF;
    run("");
    EXPECT_EQ(row(11), "Flags: SZXHAPNC");
}

TEST_F(Xdebug, EnterBeforeAnyCommandKeepsThePromptOnItsRow) {
    run("\n\n\n");
    EXPECT_EQ(row(13), ">");
    EXPECT_EQ(row(14), "");
}

TEST_F(Xdebug, EnterRepeatsTheLastLineOnTheSameRow) {
    run("s\n\n\n");
    EXPECT_EQ(_PC, 3);
    EXPECT_EQ(row(13), ">s");
    EXPECT_EQ(row(14), ">");
    EXPECT_EQ(row(15), "");
    EXPECT_EQ(row(3).substr(0, 8), "PC:$0003");
}

TEST_F(Xdebug, MessagesStandBelowTheirLineAndRepeatToo) {
    run("foo\n\n");
    EXPECT_EQ(row(13), ">foo");
    EXPECT_EQ(row(14), "*** SYNTAX: no command \"foo\" (help lists them)");
    EXPECT_EQ(row(15), "*** SYNTAX: no command \"foo\" (help lists them)");
    EXPECT_EQ(row(16), ">");
}

TEST_F(Xdebug, BlankLinesDoNothingAndRepeatAsBlanks) {
    run("s\n   \n\n");
    EXPECT_EQ(_PC, 1);
    EXPECT_EQ(row(14), ">");
}

TEST_F(Xdebug, UpperCaseLinesAndQuitEndTheCycle) {
    run("ALTER HL $1234\nQUIT\ns\n");
    EXPECT_EQ(_HL, 0x1234);
    EXPECT_EQ(_PC, 0);  // nothing after quit runs
}

TEST_F(Xdebug, CommandWindowScrollsUnderAFixedDump) {
    std::string keys;
    for (int i = 0; i < 20; i++) keys += "s\n";
    run(keys.c_str());
    EXPECT_EQ(_PC, 20);
    EXPECT_EQ(row(1).substr(0, 3), "OP:");
    EXPECT_EQ(row(3).substr(0, 8), "PC:$0014");
    EXPECT_EQ(row(12).substr(0, 5), "PORT:");
    // The last prompt's line end, at the end of the keys, scrolled once more.
    EXPECT_EQ(row(23), ">s");
    EXPECT_EQ(row(24), ">");
    EXPECT_EQ(row(25), "");
}

TEST_F(Xdebug, InterruptsAreOffWhileItRuns) {
    interrupts = 1;
    run("");
    EXPECT_EQ(interrupts, 0);
}

TEST_F(Xdebug, LastLineWithoutALineEndStillRuns) {
    run("s\ns");
    EXPECT_EQ(_PC, 2);
}

TEST_F(Xdebug, TranscriptHoldsDumpPromptEchoAndMessages) {
    run("s\nbad\n");
    const std::string t = conio_transcript();
    EXPECT_NE(t.find("\n>s\n"), std::string::npos);
    EXPECT_NE(t.find("\n>bad\n*** SYNTAX: no command \"bad\" (help lists them)\n"), std::string::npos);
    EXPECT_NE(t.find("PC:$0001 SP:$0000"), std::string::npos);
    EXPECT_EQ(t.substr(t.size() - 2), ">\n");
}

TEST_F(Xdebug, TheLastRowDisassemblesTheInstructionAtPc) {
    z80test::load(0, {0x3E, 0x42, 0xDD, 0xCB, 0x03, 0x06});
    run("s\n");
    EXPECT_EQ(row(26), "ASM:   rlc (ix+$03)");
    EXPECT_EQ(row(13), ">s");  // the command window is where it was
    EXPECT_EQ(row(14), ">");
    const std::string t = conio_transcript();
    EXPECT_NE(t.find("PORT: 0:$0000 1:$00 2:$00 3:$00 4:$00 5:$00 6:$00 7:$00,00\nASM:   ld a,$42\n>s\n"),
              std::string::npos);
}

TEST_F(Xdebug, ALineLongerThanTheEditorHoldsIsRefusedWhole) {
    // 128 steps and one more word would run if the line were cut at 255.
    std::string line;
    for (int i = 0; i < 128; i++) line += "s ";
    run((line + "\n\n").c_str());
    EXPECT_EQ(_PC, 0);
    const std::string t = conio_transcript();
    EXPECT_NE(t.find("s s\n*** LINE TOO LONG: 255 CHARACTERS AT MOST\nOP:"), std::string::npos);
    EXPECT_EQ(t.find("*** SYNTAX"), std::string::npos);  // Enter repeats nothing
}

TEST_F(Xdebug, AnArgumentLongerThanItsRowIsRefusedNotCut) {
    // Cut to 127 digits the number would read as 0.
    _HL = 7;
    run(("a hl " + std::string(130, '0') + "5\n").c_str());
    EXPECT_EQ(_HL, 7);
    EXPECT_NE(std::string(conio_transcript()).find("5\n*** ARGUMENT TOO LONG: 127 CHARACTERS AT MOST\nOP:"),
              std::string::npos);
}

TEST_F(Xdebug, UpRecallsAnEarlierCommand) {
    conio_use_memory("a hl 5\ns\n");
    for (int k : {CONIO_KEY_UP, CONIO_KEY_UP, int('\n')}) conio_push_key(k);  // Up, Up: "a hl 5" again
    _HL = 0;
    run_ti86_xdebug();
    EXPECT_EQ(_PC, 1);
    EXPECT_EQ(_HL, 5);
    conio_reset();
    _HL = 1;
    conio_use_memory("a hl +1\n");
    for (int k : {CONIO_KEY_UP, int('\n')}) conio_push_key(k);
    run_ti86_xdebug();
    EXPECT_EQ(_HL, 3);
}

}  // namespace

// ---- The lorvane program in batch mode ------------------------------------

namespace {

class XdebugRun : public debugtest::ProgramFolder {
protected:
    // Runs the program on these input lines, after the shell command
    // `before` when there is one; returns its exit status.
    int run(const std::string& input, std::string& output, const std::string& before = "") {
        std::ofstream(dir + "/in.txt") << input;
        const std::string cmd = "cd '" + dir + "' && " + (before.empty() ? "" : before + " && ") + "'" LORVANE_RUN_DIR "/lorvane' /xdebug -rom small.rom" +
                                " < in.txt > out.txt 2>&1";
        const int status = std::system(cmd.c_str());
        std::stringstream ss;
        ss << std::ifstream(dir + "/out.txt").rdbuf();
        output = ss.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
    return n;
}

TEST_F(XdebugRun, TranscriptOfAScriptedSession) {
    std::string out;
    ASSERT_EQ(run("s\n\nbogus\nA HL $1234\nr 2\n", out), 0);
    // A dump before each of the six prompts, the last one at the end of input.
    EXPECT_EQ(count(out, "OP:    "), 6u);
    EXPECT_EQ(out.find("OP:    3E42060700C30000\nStack: "), 0u);
    EXPECT_NE(out.find("\n>s\nOP:    060700C300000000\n"), std::string::npos);
    EXPECT_NE(out.find("\n>\nOP:    00C3000000000000\n"), std::string::npos);  // Enter repeated s
    EXPECT_NE(out.find("A:$42 F:$"), std::string::npos);
    EXPECT_NE(out.find("B:$07 C:$00 BC:$0700"), std::string::npos);
    EXPECT_NE(out.find("\n>bogus\n*** SYNTAX: no command \"bogus\" (help lists them)\nOP:"), std::string::npos);
    EXPECT_NE(out.find("\n>A HL $1234\n"), std::string::npos);
    EXPECT_NE(out.find("H:$12 L:$34 HL:$1234"), std::string::npos);
    EXPECT_NE(out.find("PORT: 0:$"), std::string::npos);
    EXPECT_NE(out.find("\nPC:$0000 SP:"), std::string::npos);  // r 2: nop, jp 0
    EXPECT_EQ(out.substr(out.size() - 2), ">\n");
    EXPECT_EQ(out.find('\r'), std::string::npos);
}

TEST_F(XdebugRun, TranscriptOfTheListingAndBreakpointCommands) {
    // small.rom: 0000 ld a,$42; 0002 ld b,7; 0004 nop; 0005 jp 0
    std::string out;
    ASSERT_EQ(run("help\nd 0 4\nm 0 8\nm 1:$10 2\nb 4\nb\ng\nn\nw $c000 2\nw\nbc all\nwc 1\ng 1\nd 1 2 3\n", out), 0);
    EXPECT_NE(out.find("\nASM:   ld a,$42\n>help\nquit, exit, x "), std::string::npos);
    EXPECT_NE(out.find("\nn                             step over a CALL, RST or repeating block\n"), std::string::npos);
    EXPECT_NE(out.find("\n>d 0 4\n0000  3E42      ld a,$42\n0002  0607      ld b,$07\n0004  00        nop\n"
                       "0005  C30000    jp $0000\nOP:"),
              std::string::npos);
    EXPECT_NE(out.find("\n>m 0 8\n0000  3E 42 06 07 00 C3 00 00 "), std::string::npos);
    EXPECT_NE(out.find("\n>m 1:$10 2\n01:0010  00 00 "), std::string::npos);
    EXPECT_NE(out.find("\n>b\n 1  $0004\nOP:"), std::string::npos);
    EXPECT_NE(out.find("\n>g\nBreakpoint 1 at $0004\nOP:    00C3"), std::string::npos);
    EXPECT_NE(out.find("\nASM:   nop\n>n\nOP:    C300"), std::string::npos);
    EXPECT_NE(out.find("\n>w\n 1  $C000 2\nOP:"), std::string::npos);
    EXPECT_NE(out.find("\n>wc 1\nOP:"), std::string::npos);
    EXPECT_NE(out.find("\n>g 1\n*** SYNTAX: g\nOP:"), std::string::npos);
    EXPECT_NE(out.find("\n>d 1 2 3\n*** SYNTAX: d [ADDR [COUNT]]\nOP:"), std::string::npos);
    EXPECT_EQ(out.find('\r'), std::string::npos);
}

TEST_F(XdebugRun, TranscriptOfRefusedLinesAndNumbers) {
    std::string out;
    ASSERT_EQ(run(std::string(300, 's') + "\nr $\nbreak -\nm 30:0\nbc 2\n", out), 0);
    EXPECT_NE(out.find("\n*** LINE TOO LONG: 255 CHARACTERS AT MOST\nOP:"), std::string::npos);
    EXPECT_NE(out.find("\n>r $\n*** INVALID NUMBER\nOP:"), std::string::npos);
    EXPECT_NE(out.find("\n>break -\n*** INVALID NUMBER\nOP:"), std::string::npos);
    EXPECT_NE(out.find("\n>m 30:0\n*** SYNTAX: m PAGE:ADDR [COUNT] with PAGE 0 to 23\nOP:"), std::string::npos);
    EXPECT_NE(out.find("\n>bc 2\n*** NO BREAKPOINT 2\nOP:"), std::string::npos);
    EXPECT_NE(out.find("PC:$0000"), std::string::npos);
    EXPECT_EQ(out.find("PC:$0001"), std::string::npos);  // nothing ran
}

TEST_F(XdebugRun, SaveWritesTheStateWhichTheNextRunResumes) {
    // small.rom: 0000 ld a,$42; 0002 ld b,7; 0004 nop; 0005 jp 0
    std::string out;
    ASSERT_EQ(run("s\ns\nquit\n", out), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/ti86.sta"));  // leaving does not save
    ASSERT_EQ(run("s\ns\nsave\n", out), 0);
    EXPECT_NE(out.find("\n>save\nsaved ti86.sta\nOP:"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(dir + "/ti86.sta"), TI86_STATE_FIELDS_END + TI86_RESUME_RECORD_SIZE);
    ASSERT_EQ(run("quit\n", out), 0);
    EXPECT_EQ(out.find("OP:    00C3000000000000\n"), 0u);  // at the nop, PC 4
    EXPECT_NE(out.find("A:$42 F:$"), std::string::npos);
    EXPECT_NE(out.find("B:$07 C:$00 BC:$0700"), std::string::npos);
}

TEST_F(XdebugRun, SaveCutShortByAFileSizeLimitIsReported) {
    std::string out;
    ASSERT_EQ(run("save\n", out, "ulimit -f 100"), 0);  // 51,200 bytes at most
    EXPECT_NE(out.find("\n>save\n*** Error Saving State (writing ti86.sta."), std::string::npos);
    EXPECT_NE(out.find(": File too large)\nOP:"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir + "/ti86.sta"));
}

TEST_F(XdebugRun, QuitEndsBeforeTheRestOfTheInput) {
    std::string out;
    ASSERT_EQ(run("quit\ns\n", out), 0);
    EXPECT_EQ(count(out, "OP:    "), 1u);
    EXPECT_EQ(out.substr(out.size() - 6), ">quit\n");
}

TEST_F(XdebugRun, EmptyInputEndsCleanly) {
    std::string out;
    ASSERT_EQ(run("", out), 0);
    EXPECT_EQ(count(out, "OP:    "), 1u);
}

TEST_F(XdebugRun, InterruptSignalEndsABreakRunThatNeverArrives) {
    int in[2], outp[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(outp), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(outp[1], 1);
        close(in[1]);
        close(outp[0]);
        if (chdir(dir.c_str()) != 0) _exit(99);
        execl(LORVANE_RUN_DIR "/lorvane", "lorvane", "/xdebug", "-rom", "small.rom", (char*)nullptr);
        _exit(98);
    }
    close(in[0]);
    close(outp[1]);
    const char first[] = "break $100\n";
    ASSERT_EQ(write(in[1], first, sizeof first - 1), ssize_t(sizeof first - 1));
    // The echoed line comes out after the line's last key was read and
    // just before the run starts: the handler is installed by then, and
    // nothing clears the request it sets until the run has seen it, so the
    // signal stops the run whether it comes before the first step or later.
    // The reads block; a program that ends early ends them.
    std::string out;
    char buf[4096];
    while (out.find("\n>break $100\n") == std::string::npos) {
        const ssize_t n = read(outp[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    kill(pid, SIGINT);
    const char second[] = "a hl 7\n";
    ASSERT_EQ(write(in[1], second, sizeof second - 1), ssize_t(sizeof second - 1));
    close(in[1]);
    for (ssize_t n; (n = read(outp[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(outp[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(out.find("\n>break $100\nOP:"), std::string::npos);
    EXPECT_NE(out.find("HL:$0007"), std::string::npos);  // the line after the stop still ran
}

}  // namespace
