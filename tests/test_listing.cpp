// The console debugger's listings: "d" disassembles and "m" shows memory,
// from a Z80 address or from a calculator page.
#include <vector>

#include "machine/ti86.h"
#include "tests/debugger_fixture.h"

namespace {

using debugtest::command;
using debugtest::expect_printed;
using z80test::ram;

class Listing : public debugtest::Bare {};

// A bare command (d or m) goes on after what the last one showed: what it
// prints starts with `first`, holds `last` and shows nothing of `past`.
void expect_goes_on(const char* bare, const std::string& first, const char* last, const char* past) {
    const std::string more = command(bare);
    EXPECT_EQ(more.substr(0, first.size()), first);
    EXPECT_NE(more.find(last), std::string::npos);
    EXPECT_EQ(more.find(past), std::string::npos);
}

TEST_F(Listing, DisassemblesCountInstructionsFromAnAddress) {
    z80test::load(0x8000, {0x3E, 0x42, 0xDD, 0x36, 0xFE, 0x99, 0xCD, 0x00, 0x90, 0x18, 0xF5});
    EXPECT_EQ(command("d $8000 4"),
              "8000  3E42      ld a,$42\n\r"
              "8002  DD36FE99  ld (ix-$02),$99\n\r"
              "8006  CD0090    call $9000\n\r"
              "8009  18F5      jr $8000\n\r");
    // A bare d goes on after the last instruction listed, ten at a time.
    expect_goes_on("d", "800B  00        nop\n", "\n\r8014  00 ", "8015");
}

TEST_F(Listing, ABareDisassemblyStartsAtPcUntilPcMoves) {
    z80test::load(0, {0x00, 0x3C, 0x04});  // nop; inc a; inc b
    EXPECT_EQ(command("d").substr(0, 20), "0000  00        nop\n");
    EXPECT_EQ(command("d").substr(0, 4), "000A");  // goes on
    command("s");
    EXPECT_EQ(command("d 0 1"), "0000  00        nop\n\r");
    EXPECT_EQ(command("d 0 0"), "");
    _PC = 2;
    EXPECT_EQ(command("d").substr(0, 22), "0002  04        inc b\n");  // PC moved: from PC
}

TEST_F(Listing, DisassemblyWrapsAtTheTopOfMemoryAndCutsLongPrefixRuns) {
    z80test::load(0xFFFE, {0xC3, 0x00});
    ram[0] = 0x80;
    EXPECT_EQ(command("d $fffe 1"), "FFFE  C30080    jp $8000\n\r");
    for (int i = 0; i < 9; i++) ram[0x100 + i] = 0xDD;
    ram[0x109] = 0x23;
    EXPECT_EQ(command("d $100 1"), "0100  DDDDDDDDDDDDDD..  inc ix\n\r");
}

TEST_F(Listing, MemoryRowsShowHexAndText) {
    const char text[] = "Hello, TI-86!\x01\x7f";
    for (unsigned i = 0; i < 15; i++) ram[0xC000 + i] = uint8_t(text[i]);
    ram[0xC010] = 0xFF;
    EXPECT_EQ(command("m $c000 18"),
              "C000  48 65 6C 6C 6F 2C 20 54 49 2D 38 36 21 01 7F 00  Hello, TI-86!...\n\r"
              "C010  FF 00                                            ..\n\r");
    // A bare m goes on after the last byte shown; 64 bytes by default.
    expect_goes_on("m", "C012  ", "\n\rC042  ", "C052");
    ram[0xFFFF] = 0x11;
    ram[0x0000] = 0x22;
    EXPECT_EQ(command("mem $fffe 4").substr(0, 18), "FFFE  00 11 22 00 ");  // wraps to 0x0000
}

TEST_F(Listing, ABareMemoryDumpFirstShowsPc) {
    _PC = 0x1234;
    EXPECT_EQ(command("m").substr(0, 6), "1234  ");
}

TEST_F(Listing, PagesAreReadDirectlyWhateverIsMapped) {
    std::vector<uint8_t> pages(TI86_MEMORY_SIZE, 0);
    pages[16 * TI86_PAGE_SIZE + 0x10] = 0xAB;
    pages[17 * TI86_PAGE_SIZE] = 0xCD;
    pages[0] = 0xEF;
    TI86_memory = pages.data();
    EXPECT_EQ(command("m 16:$10 1"), "16:0010  AB                                               .\n\r");
    EXPECT_EQ(command("m $10:$4010 1").substr(0, 11), "16:0010  AB");  // ADDR counts within the page
    EXPECT_EQ(command("m 16:$3fff 2").substr(0, 14), "16:3FFF  00 CD");  // on into page 17
    EXPECT_EQ(command("m 23:$3fff 2").substr(0, 14), "23:3FFF  00 EF");  // and round to page 0
    EXPECT_EQ(command("m").substr(0, 9), "00:0001  ");                  // a bare m stays in the pages
    EXPECT_EQ(command("m 24:0"), "*** SYNTAX: m PAGE:ADDR [COUNT] with PAGE 0 to 23\n\r");
    EXPECT_EQ(command("m 1:zz"), "*** INVALID NUMBER\n\r");
    EXPECT_EQ(command("m :5"), "00:0005  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  ................\n\r"
                               "00:0015  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  ................\n\r"
                               "00:0025  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  ................\n\r"
                               "00:0035  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  ................\n\r");
    TI86_memory = nullptr;
    EXPECT_EQ(command("m 16:0"), "*** NO CALCULATOR MEMORY\n\r");
}

}  // namespace

namespace {

TEST_F(Listing, ALongListingKeepsToAScreenfulAndABareCommandGoesOn) {
    const std::string capped = "*** COUNT CAPPED AT A SCREENFUL OF 11 LINES: m GOES ON\n\r";
    const std::string m = command("m $c000 60000");
    EXPECT_EQ(m.find("C000  "), 0u);
    EXPECT_NE(m.find("\n\rC0A0  "), std::string::npos);  // the eleventh row
    EXPECT_EQ(m.find("C0B0"), std::string::npos);
    EXPECT_EQ(m.substr(m.size() - capped.size()), capped);
    EXPECT_EQ(command("m").find("C0B0  00 "), 0u);                              // a bare m goes on from there
    EXPECT_EQ(command("m $c000 176").find("COUNT CAPPED"), std::string::npos);  // eleven rows fit
    EXPECT_NE(command("m $c000 177").find("COUNT CAPPED"), std::string::npos);
    const std::string d = command("d 0 $ffff");
    EXPECT_NE(d.find("\n\r000A  00 "), std::string::npos);
    EXPECT_EQ(d.find("000B"), std::string::npos);
    EXPECT_NE(d.find("*** COUNT CAPPED AT A SCREENFUL OF 11 LINES: d GOES ON\n\r"), std::string::npos);
    EXPECT_EQ(command("d 0 11").find("CAPPED"), std::string::npos);
}

TEST_F(Listing, RegisterPairsNameAddressesAndNumbersKeepToSixteenBits) {
    ram[0x1234] = 0xAB;
    z80test::load(0x8000, {0x3E, 0x42});
    _HL = 0x1234;
    _PC = 0x8000;
    EXPECT_EQ(command("m hl 1").substr(0, 8), "1234  AB");
    EXPECT_EQ(command("d pc 1"), "8000  3E42      ld a,$42\n\r");
    expect_printed({
        {"m $10000", "*** INVALID ADDRESS ($0000 to $FFFF)\n\r"},
        {"d 70000", "*** INVALID ADDRESS ($0000 to $FFFF)\n\r"},
        {"m 0 70000", "*** INVALID COUNT (0 to 65535)\n\r"},
        {"d 0 -70000", "*** INVALID COUNT (0 to 65535)\n\r"},
        {"m a", "*** INVALID NUMBER\n\r"},  // a pair names an address, a single register does not
        {"d ixh", "*** INVALID NUMBER\n\r"},
    });
    EXPECT_EQ(command("m -1 1").substr(0, 6), "FFFF  ");  // a negative number wraps, as ever
}

}  // namespace
