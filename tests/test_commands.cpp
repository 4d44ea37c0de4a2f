// The console debugger's command step on a prepared processor.
#include "tests/debugger_fixture.h"

namespace {

using debugtest::command;
using debugtest::expect_printed;
using z80test::ram;

const std::string kSyntax = "*** SYNTAX\n\r";
const std::string kInvalid = "*** INVALID NUMBER\n\r";

class Commands : public debugtest::Bare {};

TEST_F(Commands, QuitWordsEndTheDebugger) {
    for (const char* line : {"quit", "exit", "x", "QUIT now", "x 1 2"}) {
        bool quit = false;
        EXPECT_EQ(command(line, &quit), "") << line;
        EXPECT_TRUE(quit) << line;
    }
    bool quit = true;
    command("s", &quit);
    EXPECT_FALSE(quit);
}

TEST_F(Commands, UnknownWordsAndWrongCountsAreSyntaxErrors) {
    for (const char* line : {"s 1", "step 1", "break", "break 1 2", "r", "run 1 2", "a", "alter hl"})
        EXPECT_EQ(command(line), kSyntax) << line;
    // An unknown word is named, with where the commands are listed.
    EXPECT_EQ(command("hello"), "*** SYNTAX: no command \"hello\" (help lists them)\n\r");
    EXPECT_EQ(command("QUITX 1"), "*** SYNTAX: no command \"quitx\" (help lists them)\n\r");
    EXPECT_EQ(_PC, 0);
}

TEST_F(Commands, AddressesAndCountsBeyondSixteenBitsAreRefusedWithTheRange) {
    expect_printed({
        {"r 70000", "*** INVALID COUNT (0 to 65535)\n\r"},
        {"r $10000", "*** INVALID COUNT (0 to 65535)\n\r"},
        {"run -65536", "*** INVALID COUNT (0 to 65535)\n\r"},
        {"break $10000", "*** INVALID ADDRESS ($0000 to $FFFF)\n\r"},
        {"break 99999999999", "*** INVALID ADDRESS ($0000 to $FFFF)\n\r"},
    });
    EXPECT_EQ(_PC, 0);  // nothing ran
    z80test::load(0, {0x00, 0x00, 0x00});
    _HL = 2;
    EXPECT_EQ(command("break hl"), "");  // a register pair is an address
    EXPECT_EQ(_PC, 2);
}

TEST_F(Commands, StepAndRunCounts) {
    command("s");
    EXPECT_EQ(_PC, 1);
    command("STEP");
    EXPECT_EQ(_PC, 2);
    command("r 0");
    EXPECT_EQ(_PC, 2);
    command("run $10");
    EXPECT_EQ(_PC, 0x12);
    _PC = 0;
    command("r -1");  // 65535 instructions of NOPs
    EXPECT_EQ(_PC, 0xFFFF);
    EXPECT_EQ(command("r 1z"), kInvalid);
    EXPECT_EQ(_PC, 0xFFFF);
}

TEST_F(Commands, InterruptAndRet) {
    debugtest::interrupts_on(0x8000, 0x1234);
    command("int 5");
    EXPECT_EQ(_PC, 0x38);
    EXPECT_EQ(_SP, 0x7FFE);
    EXPECT_EQ(z80test::word(0x7FFE), 0x1234);
    command("interrupt");  // IFF1 now clear: nothing happens
    EXPECT_EQ(_PC, 0x38);
    command("ret");
    EXPECT_EQ(_PC, 0x1234);
    EXPECT_EQ(_SP, 0x8000);
}

TEST_F(Commands, BreakRunsUntilTheAddress) {
    z80test::load(0, {0x23, 0x23, 0x23, 0xC3, 0x00, 0x00});  // inc hl (3 times); jp 0
    command("break 3");
    EXPECT_EQ(_PC, 3);
    EXPECT_EQ(_HL, 3);
    command("break 3");  // already there: nothing runs
    EXPECT_EQ(_HL, 3);
    command("break 2");  // once round the loop
    EXPECT_EQ(_HL, 5);
    EXPECT_EQ(command("break $zz"), kInvalid);
    EXPECT_EQ(_PC, 2);
}

TEST_F(Commands, BreakEndsOnEscapeHeld) {
    z80test::load(0, {0x18, 0xFE});  // jr $
    keyboard_state[KEY_ESC] = 1;
    command("break $100");
    EXPECT_EQ(_PC, 0);
}

TEST_F(Commands, BreakToAnAddressNeverReachedEndsOnAStopRequest) {
    // The loop counts its passes outside the Z80, where no count wraps, and
    // asks for the stop itself after 10,000 of them: the run stops soon
    // after the request, and not before it.
    z80test::load(0, {0xD3, 0x00, 0x18, 0xFC});  // out (0),a; jr 0
    static long passes;
    passes = 0;
    Z80_outp = [](uint32_t, uint32_t) {
        if (++passes == 10000) conio_request_break();
    };
    command("break $100");
    EXPECT_LT(_PC, 4);
    EXPECT_GE(passes, 10000);
    EXPECT_LT(passes, 20000);
}

TEST_F(Commands, AlterMemoryWithItemsAndWrapping) {
    _HL = 0x9000;
    command("alter (hl) 1 2 3");
    EXPECT_EQ(ram[0x9000], 1);
    EXPECT_EQ(ram[0x9001], 2);
    EXPECT_EQ(ram[0x9002], 3);
    command("a ($fffe) :$1234 7");
    EXPECT_EQ(ram[0xFFFE], 0x34);
    EXPECT_EQ(ram[0xFFFF], 0x12);
    EXPECT_EQ(ram[0x0000], 7);
    command("a () 9");
    EXPECT_EQ(ram[0], 9);
    command("a ($c000)");  // no item: nothing happens, nothing printed
    EXPECT_EQ(ram[0xC000], 0);
}

TEST_F(Commands, AlterMemoryOffsets) {
    _IX = 0x8010;
    EXPECT_EQ(command("alter (ix+) 5 $aa"), "");
    EXPECT_EQ(ram[0x8015], 0xAA);
    command("alter (ix-) 3 $ff");
    EXPECT_EQ(ram[0x800D], 0xFF);
    command("alter (ix-+) 8 2 $55");  // + is taken off first: IX + 8 - 2
    EXPECT_EQ(ram[0x8016], 0x55);
    EXPECT_EQ(command("alter (ix+-) 8 2 $55"), kInvalid);  // leaves "ix+" as the base
    _IY = 0x8100;
    command("a (iy+) 1");  // the offset takes the only argument: no item
    EXPECT_EQ(ram[0x8101], 0);
    EXPECT_EQ(command("a (iy+) zz 1"), kInvalid);
    EXPECT_EQ(ram[0x8100], 0);
}

TEST_F(Commands, AlterMemoryBases) {
    _SP = 0x8100;
    _PC = 0x8200;
    _DE = 0x8300;
    _IY = 0x8400;
    command("a (sp) 1");
    command("a (pc) 2");
    command("a (de) 3");
    command("a (iy) 4");
    EXPECT_EQ(ram[0x8100], 1);
    EXPECT_EQ(ram[0x8200], 2);
    EXPECT_EQ(ram[0x8300], 3);
    EXPECT_EQ(ram[0x8400], 4);
    _BC = 0x8500;
    EXPECT_EQ(command("alter (bc) 1"), kInvalid);
    EXPECT_EQ(ram[0x8500], 0);
    EXPECT_EQ(command("alter (hl 1"), kSyntax);
    EXPECT_EQ(command("alter ( 1"), kSyntax);
}

TEST_F(Commands, AlterMemoryOperators) {
    struct Case {
        const char* item;
        uint8_t before, after;
    } cases[] = {
        {"+1", 0x10, 0x11},  {"-1", 0x10, 0x0F},   {"-1", 0x00, 0xFF},  {"*3", 0x10, 0x30},
        {"/3", 0x10, 0x05},  {"/$103", 0x10, 0x05}, {"|$0f", 0x10, 0x1F}, {"&$30", 0x31, 0x30},
        {"^$ff", 0x0F, 0xF0}, {"<<4", 0x1F, 0xF0},  {">>4", 0xF0, 0x0F}, {"<<33", 0x01, 0x02},
        {"$1ff", 0x00, 0xFF}, {"%1010", 0x00, 0x0A},
    };
    for (const Case& c : cases) {
        _HL = 0x9000;
        ram[0x9000] = c.before;
        ram[0x9001] = 0x77;
        const std::string line = std::string("a (hl) ") + c.item;
        EXPECT_EQ(command(line.c_str()), "") << c.item;
        EXPECT_EQ(ram[0x9000], c.after) << c.item;
        EXPECT_EQ(ram[0x9001], 0x77) << c.item;
    }
}

TEST_F(Commands, AlterMemoryFailingItemStopsTheRest) {
    _HL = 0x9000;
    EXPECT_EQ(command("alter (hl) 1 x 3"), kInvalid);
    EXPECT_EQ(ram[0x9000], 1);
    EXPECT_EQ(ram[0x9002], 0);
    // An operator with no number behind it is no number either.
    for (const char* item : {"&~$0f", "|~1", "^~0", ":zz", "-", "+", ":", "<<", "*$"}) {
        ram[0x9000] = 0x5A;
        EXPECT_EQ(command((std::string("a (hl) ") + item).c_str()), kInvalid) << item;
        EXPECT_EQ(ram[0x9000], 0x5A) << item;
    }
}

TEST_F(Commands, AlterMemoryDivisionByZeroChangesNothing) {
    _HL = 0x9000;
    ram[0x9000] = 0x42;
    EXPECT_EQ(command("a (hl) 1 /0 5"), kInvalid);
    EXPECT_EQ(ram[0x9000], 1);
    ram[0x9001] = 0x42;
    EXPECT_EQ(command("a (hl+) 1 /$100"), kInvalid);
    EXPECT_EQ(ram[0x9001], 0x42);
    EXPECT_EQ(ram[0x9002], 0);
}

TEST_F(Commands, AlterMemoryWritesThroughProtectedBanks) {
    z80test::refuse(0);
    command("a ($100) $ab");
    EXPECT_EQ(ram[0x100], 0xAB);
}

TEST_F(Commands, AlterRegisters) {
    _A = 0x5A;
    command("alter a &~$0f");
    EXPECT_EQ(_A, 0x50);
    command("alter a ^~0");
    EXPECT_EQ(_A, 0xAF);
    _A = 0;
    command("alter a |~$fe");
    EXPECT_EQ(_A, 0x01);
    command("alter a $1ff");
    EXPECT_EQ(_A, 0xFF);
    _SP = 0x8000;
    command("alter sp -2");
    EXPECT_EQ(_SP, 0x7FFE);
    _HL = 5;
    command("alter hl +1 +1");
    EXPECT_EQ(_HL, 6);
    command("ALTER HL $1234");
    EXPECT_EQ(_HL, 0x1234);
    command("a hl *2");
    EXPECT_EQ(_HL, 0x2468);
    command("a hl /$10002");  // the number is 16 bits wide: 2
    EXPECT_EQ(_HL, 0x1234);
    command("a hl <<4");
    EXPECT_EQ(_HL, 0x2340);
    command("a hl >>8");
    EXPECT_EQ(_HL, 0x0023);
    command("a hl &$0f");
    EXPECT_EQ(_HL, 0x0003);
    command("a hl |$f0");
    EXPECT_EQ(_HL, 0x00F3);
    command("a hl ^$ff");
    EXPECT_EQ(_HL, 0x000C);
    command("a hl -$d");
    EXPECT_EQ(_HL, 0xFFFF);
    command("a r 7");
    command("a i $c0");
    EXPECT_EQ(_R, 7);
    EXPECT_EQ(_I, 0xC0);
}

TEST_F(Commands, EveryRegisterNameReachesItsRegister) {
    const struct {
        const char* name;
        unsigned value;
    } names[] = {{"sp", 0x1111}, {"pc", 0x2222}, {"ix", 0x3333}, {"iy", 0x4444}, {"af", 0x5555},
                 {"bc", 0x6666}, {"de", 0x7777}, {"hl", 0x8888}, {"a", 0x11},     {"f", 0x22},
                 {"b", 0x33},    {"c", 0x44},    {"d", 0x55},    {"e", 0x66},     {"h", 0x77},
                 {"l", 0x88},    {"r", 0x99},    {"i", 0xAA}};
    for (const auto& n : names) {
        std::memset(&Z80_regs, 0, sizeof Z80_regs);
        const std::string line = std::string("a ") + n.name + " " + std::to_string(n.value);
        EXPECT_EQ(command(line.c_str()), "") << n.name;
        const uint16_t regs[] = {_SP, _PC, _IX, _IY, _AF, _BC, _DE, _HL};
        const uint8_t bytes[] = {_A, _F, _B, _C, _D, _E, _H, _L, _R, _I};
        int hits = 0;
        if (std::strlen(n.name) == 2)
            for (uint16_t r : regs) hits += r == n.value;
        else
            for (uint8_t b : bytes) hits += b == n.value;
        EXPECT_EQ(hits, 1) << n.name;  // exactly the named register
        EXPECT_EQ(_AF_ | _BC_ | _DE_ | _HL_, 0) << n.name;
    }
}

TEST_F(Commands, AlterRegisterMessages) {
    EXPECT_EQ(command("alter xyz 1"), "*** SYNTAX ERROR\n\r");
    EXPECT_EQ(command("alter q 1"), "*** SYNTAX ERROR (q)\n\r");
    EXPECT_EQ(command("alter Zz 1"), "*** SYNTAX ERROR (zz)\n\r");
    _A = 0x12;
    EXPECT_EQ(command("alter a :1"), kInvalid);
    EXPECT_EQ(command("alter a 1z"), kInvalid);
    EXPECT_EQ(command("alter a /0"), kInvalid);
    _HL = 0x1234;
    EXPECT_EQ(command("alter hl /$10000"), kInvalid);
    for (const char* line : {"a hl -", "a hl +", "a hl &~", "a hl >>", "a a |"})
        EXPECT_EQ(command(line), kInvalid) << line;
    EXPECT_EQ(_A, 0x12);
    EXPECT_EQ(_HL, 0x1234);
}

TEST_F(Commands, QuotedCharacterConstantsNeedEscapedQuotes) {
    _HL = 0x9000;
    command("a (hl) \\'A\\'");  // reaches datoi as 'a' after lower-casing
    EXPECT_EQ(ram[0x9000], 'a');
}

TEST_F(Commands, HelpListsEveryCommandOnALine) {
    const std::string help = command("help");
    EXPECT_EQ(command("?"), help);
    size_t lines = 0;
    for (size_t at = 0, end; (end = help.find("\n\r", at)) != std::string::npos; at = end + 2) {
        lines++;
        EXPECT_LT(end - at, 79u) << help.substr(at, end - at);  // a full row would wrap into a blank one
    }
    EXPECT_EQ(lines, 17u);
    for (const char* form : {"quit, exit, x ", "interrupt, int ", "ret ", "break ADDR ", "s, step ", "r, run COUNT ",
                             "a, alt, alter TARGET ITEM...", "d, dis [ADDR [COUNT]] ", "m, mem [ADDR [COUNT]] ",
                             "b [ADDR] ", "bc N | all ", "w [ADDR [LEN]] ", "wc N | all ", "g ", "n ", "save ", "help, ? "})
        EXPECT_NE(("\r" + help).find(std::string("\r") + form), std::string::npos) << form;
}

TEST_F(Commands, NewCommandsNameTheirUsageOnWrongArguments) {
    expect_printed({
        {"d 1 2 3", "*** SYNTAX: d [ADDR [COUNT]]\n\r"},
        {"dis 1 2 3", "*** SYNTAX: d [ADDR [COUNT]]\n\r"},
        {"m 1 2 3", "*** SYNTAX: m [ADDR [COUNT]]\n\r"},
        {"b 1 2", "*** SYNTAX: b [ADDR]\n\r"},
        {"bc", "*** SYNTAX: bc N | all\n\r"},
        {"bc 1 2", "*** SYNTAX: bc N | all\n\r"},
        {"w 1 2 3", "*** SYNTAX: w [ADDR [LEN]]\n\r"},
        {"wc", "*** SYNTAX: wc N | all\n\r"},
        {"g 1", "*** SYNTAX: g\n\r"},
        {"n 1", "*** SYNTAX: n\n\r"},
        {"d $", kInvalid.c_str()},
        {"d 0 %", kInvalid.c_str()},
        {"m -", kInvalid.c_str()},
        {"b $", kInvalid.c_str()},
        {"w zz", kInvalid.c_str()},
        {"w 0 -", kInvalid.c_str()},
        {"bc x", kInvalid.c_str()},
        {"r $", kInvalid.c_str()},
        {"break -", kInvalid.c_str()},
    });
    EXPECT_EQ(_PC, 0);  // nothing ran
}

}  // namespace
