// The ED page: port transfers through C, 16-bit ADC and SBC, loads, NEG,
// returns, interrupt modes, I and R, RRD and RLD, and the block
// instructions with their counter flag and their meeting with read-only
// banks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "z80_fixture.h"

namespace {

using namespace z80test;

// ---- Tables ---------------------------------------------------------------

TEST(EdPage, PortsThroughC) {
    // A case gives its name, the code bytes, the start state, the expected state and, where
    // needed, the banks that refuse writes and a setup function. flags takes the bits that must be
    // set, then those that must be clear; a bit in neither list goes unchecked. Only C reaches the
    // port number here: BC = 0x1234 gives port 0x0034, unlike the block port instructions, which
    // pass all of BC. P/V is parity, so the input 0x03, with two one bits, sets it. IN (C) writes
    // no register, so H = 0x77 must survive while the flags still follow the value.
    run_cases({
        {"IN A,(C) passes C with a zero high byte and clears C", {0xED, 0x78},
         {{BC, 0x1234}, {IN_VALUE, 0x03}, {F, fC | fH | fN | f53}},
         {{A, 0x03}, {INS, 1}, in_port(0, 0x0034), flags(fV | f53, fS | fZ | fH | fN | fC), {PC, 2}}},
        {"IN B,(C) of a negative byte", {0xED, 0x40}, {{C, 0x10}, {IN_VALUE, 0x80}},
         {{B, 0x80}, flags(fS, fZ | fV | fC)}},
        {"IN (C) sets the flags only", {0xED, 0x70}, {{BC, 0x0110}, {IN_VALUE, 0x00}, {H, 0x77}},
         {{TMPV, 0}, {BC, 0x0110}, {H, 0x77}, {L, 0}, flags(fZ | fV, fS)}},
        {"IN L,(C) keeps only the low byte of the hook's value", {0xED, 0x68}, {{C, 0x01}, {IN_VALUE, 0x1F0}},
         {{L, 0xF0}, flags(fS | fV, fZ)}},
        {"OUT (C),A", {0xED, 0x79}, {{BC, 0x1234}, {A, 0x41}, {F, 0xFF}},
         {{OUTS, 1}, out(0, 0x0034), {OUT_VALUE, 0x41}, {F, 0xFF}, {PC, 2}}},
        {"OUT (C),0", {0xED, 0x71}, {{C, 0x05}, {A, 0x41}}, {{OUTS, 1}, out(0, 0x05), {OUT_VALUE, 0}}},
        {"OUT (C),H", {0xED, 0x61}, {{C, 0x06}, {H, 0x99}}, {out(0, 0x06), {OUT_VALUE, 0x99}}},
    });
}

// The operands sit on the edges of the flags: H follows the carry or borrow between bits 11 and
// 12, C the one out of bit 15, and P/V the signed range. For example 0x8000 - 1 = 0x7FFF leaves
// the signed range without a borrow out of bit 15, so P/V is set and C is clear.
TEST(EdPage, SixteenBitAdcSbc) {
    // ADC HL,BC adds 0xFFFF and a carry of 1, together 0x10000. Adding the carry to the operand in
    // 16 bits first would give 0 and lose the carry out: HL ends at 0x1234 either way, and only C
    // and H tell the two apart. SBC HL,SP needs the old carry too, as 0x1234 - 0x1233 - 1 is 0
    // only when it is subtracted.
    run_cases({
        {"SBC HL,DE borrows out of bit 12", {0xED, 0x52}, {{HL, 0x1000}, {DE, 0x0001}},
         {{HL, 0x0FFF}, flags(fH | fN, fC | fZ | fS | fV)}},
        {"SBC HL,HL with carry", {0xED, 0x62}, {{HL, 0x1234}, {F, fC}},
         {{HL, 0xFFFF}, flags(fS | fC | fH | fN, fZ | fV)}},
        {"SBC HL,BC signed overflow", {0xED, 0x42}, {{HL, 0x8000}, {BC, 0x0001}},
         {{HL, 0x7FFF}, flags(fV | fH | fN, fS | fZ | fC)}},
        {"SBC HL,SP to zero", {0xED, 0x72}, {{HL, 0x1234}, {SP, 0x1233}, {F, fC}},
         {{HL, 0}, flags(fZ | fN, fS | fC | fH)}},
        {"ADC HL,DE carries out of bit 11", {0xED, 0x5A}, {{HL, 0x0800}, {DE, 0x0800}},
         {{HL, 0x1000}, flags(fH, fN | fC | fZ | fS | fV)}},
        {"ADC HL,BC of 0xFFFF and carry", {0xED, 0x4A}, {{HL, 0x1234}, {BC, 0xFFFF}, {F, fC | fN}},
         {{HL, 0x1234}, flags(fC | fH, fN | fZ | fS | fV)}},
        {"ADC HL,HL signed overflow", {0xED, 0x6A}, {{HL, 0x4000}}, {{HL, 0x8000}, flags(fS | fV, fZ | fC | fH)}},
        {"ADC HL,SP to zero keeps bits 5/3", {0xED, 0x7A}, {{HL, 0xFFFF}, {SP, 0x0001}, {F, f53}},
         {{HL, 0}, flags(fZ | fC | fH | f53, fS | fV | fN)}},
    });
}

// Words lie in memory low byte first, so 0x1234 at 0xC000 is 0x34 and then 0x12. LD SP,(nn) reads
// 0x3FFF and 0x4000, which belong to two different banks. A refused store still consumes its
// address bytes, so PC ends at 4 with memory unchanged.
TEST(EdPage, LoadsReturnsModesIAndR) {
    run_cases({
        {"LD (nn),BC", {0xED, 0x43, 0x00, 0xC0}, {{BC, 0x1234}}, {mem(0xC000, 0x34), mem(0xC001, 0x12), {PC, 4}}},
        {"LD (nn),SP refused", {0xED, 0x73, 0x00, 0xC0}, {{SP, 0x1234}}, {mem(0xC000, 0), mem(0xC001, 0), {PC, 4}},
         {3}},
        {"LD (nn),HL", {0xED, 0x63, 0x10, 0x80}, {{HL, 0xBEEF}}, {mem(0x8010, 0xEF), mem(0x8011, 0xBE)}},
        {"LD DE,(nn)", {0xED, 0x5B, 0x00, 0xC0}, {mem(0xC000, 0x34), mem(0xC001, 0x12)}, {{DE, 0x1234}, {PC, 4}}},
        {"LD SP,(nn)", {0xED, 0x7B, 0xFF, 0x3F}, {mem(0x3FFF, 0x01), mem(0x4000, 0x80)}, {{SP, 0x8001}}},
        {"LD HL,(nn)", {0xED, 0x6B, 0x00, 0xC0}, {mem(0xC000, 0x78), mem(0xC001, 0x56)}, {{HL, 0x5678}}},
        {"NEG of 0x80", {0xED, 0x44}, {{A, 0x80}}, {{A, 0x80}, flags(fV | fC | fS | fN, fH | fZ)}},
        {"NEG of 0", {0xED, 0x44}, {{A, 0x00}, {F, fC}}, {{A, 0x00}, flags(fZ | fN, fC | fH | fS | fV)}},
        {"NEG of 1", {0xED, 0x44}, {{A, 0x01}}, {{A, 0xFF}, flags(fS | fH | fN | fC, fZ | fV)}},
        {"NEG copy at ED 7C", {0xED, 0x7C}, {{A, 0x10}}, {{A, 0xF0}, flags(fS | fN | fC, fH | fZ)}},
        {"RETN copies IFF2 into IFF1", {0xED, 0x45}, {{SP, 0xC000}, mem(0xC000, 0x34), mem(0xC001, 0x12), {IFF2, 1}},
         {{PC, 0x1234}, {SP, 0xC002}, {IFF1, 1}, {IFF2, 1}}},
        {"RETI leaves IFF1", {0xED, 0x4D}, {{SP, 0xC000}, mem(0xC000, 0x34), mem(0xC001, 0x12), {IFF2, 1}},
         {{PC, 0x1234}, {SP, 0xC002}, {IFF1, 0}}},
        {"RET copy at ED 65", {0xED, 0x65}, {{SP, 0xC000}, mem(0xC000, 0x00), mem(0xC001, 0x20), {IFF2, 1}},
         {{PC, 0x2000}, {SP, 0xC002}, {IFF1, 0}}},
        {"IM 0", {0xED, 0x46}, {{IM, 2}}, {{IM, 0}}},
        {"IM 0 copy at ED 4E", {0xED, 0x4E}, {{IM, 1}}, {{IM, 0}}},
        {"IM 1", {0xED, 0x56}, {}, {{IM, 1}}},
        {"IM 1 copy at ED 66", {0xED, 0x66}, {}, {{IM, 1}}},
        {"IM 2", {0xED, 0x5E}, {}, {{IM, 2}}},
        {"IM 2 copy at ED 7E", {0xED, 0x7E}, {}, {{IM, 2}}},
        {"LD I,A", {0xED, 0x47}, {{A, 0x9A}}, {{I, 0x9A}}},
        {"LD R,A sets all eight bits", {0xED, 0x4F}, {{A, 0x85}, {R, 0x10}}, {{R, 0x85}}},
        {"LD A,I reports IFF2, Z unchanged", {0xED, 0x57}, {{I, 0x00}, {A, 0x55}, {IFF2, 1}}, {{A, 0}, {F, fV}}},
        {"LD A,R with IFF2 = 0 keeps the other flags", {0xED, 0x5F}, {{R, 0x10}, {F, 0xFF}},
         {{A, 0x11}, {F, 0xFF & ~fV}}},
    });
}

// Both rotate three hex digits, the low digit of A and the two of the byte at HL. With A = 0x12
// and memory 0x34, RRD moves the 4 into A (0x14), the 2 into the high digit and the 3 into the low
// one (0x23). RLD turns the other way and gives A = 0x13 and memory 0x42. The high digit of A
// never moves.
TEST(EdPage, RrdRldAndUndefinedBytes) {
    // The flags describe the new A: 0x14 has two one bits and sets P/V, 0x13 has three and clears
    // it. The two differ on a read-only bank: RRD leaves A and F alone, while RLD still updates
    // both and leaves the memory result in tmpv. The undefined bytes at the end must move PC by 2
    // and nothing else of what is listed.
    run_cases({
        {"RRD", {0xED, 0x67}, {{A, 0x12}, {HL, 0xC000}, mem(0xC000, 0x34), {F, fC | fH | fN}},
         {{A, 0x14}, mem(0xC000, 0x23), flags(fV, fS | fZ | fH | fN | fC)}},
        {"RLD", {0xED, 0x6F}, {{A, 0x12}, {HL, 0xC000}, mem(0xC000, 0x34)},
         {{A, 0x13}, mem(0xC000, 0x42), flags(0, fS | fZ | fV | fH | fN | fC)}},
        {"RRD read-only changes nothing", {0xED, 0x67}, {{A, 0x12}, {HL, 0xC000}, mem(0xC000, 0x34), {F, fC}},
         {{A, 0x12}, mem(0xC000, 0x34), {F, fC}, {PC, 2}}, {3}},
        {"RLD read-only works on tmpv", {0xED, 0x6F}, {{A, 0x12}, {HL, 0xC000}, mem(0xC000, 0x34), {F, fC}},
         {{A, 0x13}, mem(0xC000, 0x34), {TMPV, 0x42}, {F, 0}}, {3}},
        {"RLD to a zero A", {0xED, 0x6F}, {{A, 0x00}, {HL, 0xC000}, mem(0xC000, 0x0F)},
         {{A, 0x00}, mem(0xC000, 0xF0), flags(fZ | fV, fS)}},
        {"ED 00", {0xED, 0x00}, {{A, 0x12}, {F, 0xFF}, {BC, 0x3456}}, {{PC, 2}, {A, 0x12}, {F, 0xFF}, {BC, 0x3456}, {R, 1}}},
        {"ED 77", {0xED, 0x77}, {{A, 0x12}, {F, 0xFF}, {HL, 0xC000}}, {{PC, 2}, {A, 0x12}, {F, 0xFF}, {HL, 0xC000}}},
        {"ED FF", {0xED, 0xFF}, {{A, 0x12}, {F, 0x00}, {SP, 0x8000}}, {{PC, 2}, {A, 0x12}, {F, 0x00}, {SP, 0x8000}}},
        {"ED A4", {0xED, 0xA4}, {{HL, 0xC000}, {BC, 1}}, {{PC, 2}, {HL, 0xC000}, {BC, 1}}},
    });
}

// Bank 3 shows bank 1's memory, so a byte that reaches 0xC000 through the
// bank table lands in ram[0x4000], while a run along host memory would hit
// ram[0xC000].
void alias_bank3_to_bank1() { Z80_mblocks[3] = ram + 0x4000; }

// A repeating transfer runs to its end within one step, which is why PC is 2 and R is 1 after
// three bytes. Bytes must be copied one at a time in order: with DE = HL + 1 each write is the
// source of the next read, so 0x55 spreads over the range, which a block move that saves
// overlapping data would break.
TEST(EdPage, BlockTransfers) {
    // Refusal is decided by the first destination byte. If that one is read-only, HL, DE, BC and F
    // all stay. If the run only later enters a read-only bank, the registers go on to the end and
    // the refused bytes are dropped: from 0xBFFE with BC = 4, two bytes are stored, two are lost
    // and DE still ends at 0xC002. Addresses wrap at 16 bits, so the byte after 0xFFFF goes to
    // 0x0000.
    run_cases({
        {"LDIR with DE = HL + 1 fills the range", {0xED, 0xB0},
         {{HL, 0xC000}, {DE, 0xC001}, {BC, 3}, mem(0xC000, 0x55), {F, fS | fZ | fC | fH | fV | fN}},
         {mem(0xC001, 0x55), mem(0xC002, 0x55), mem(0xC003, 0x55), mem(0xC004, 0), {HL, 0xC003}, {DE, 0xC004},
          {BC, 0}, flags(fS | fZ | fC, fH | fV | fN), {PC, 2}, {R, 1}}},
        {"LDIR with BC = 0 copies nothing", {0xED, 0xB0},
         {{HL, 0xC000}, {DE, 0xD000}, {BC, 0}, mem(0xC000, 0x55), {F, fV | fH | fN}},
         {mem(0xD000, 0), {HL, 0xC000}, {DE, 0xD000}, {BC, 0}, {F, 0}}},
        {"LDIR to a read-only first byte changes nothing", {0xED, 0xB0},
         {{HL, 0x4000}, {DE, 0xC000}, {BC, 2}, mem(0x4000, 0x55), {F, fV | fH | fN}},
         {mem(0xC000, 0), {HL, 0x4000}, {DE, 0xC000}, {BC, 2}, {F, fV | fH | fN}, {PC, 2}}, {3}},
        {"LDIR into a read-only bank drops those bytes only", {0xED, 0xB0},
         {{HL, 0x4000}, {DE, 0xBFFE}, {BC, 4}, mem(0x4000, 1), mem(0x4001, 2), mem(0x4002, 3), mem(0x4003, 4)},
         {mem(0xBFFE, 1), mem(0xBFFF, 2), mem(0xC000, 0), mem(0xC001, 0), {HL, 0x4004}, {DE, 0xC002}, {BC, 0}},
         {3}},
        {"LDIR follows the bank table across a bank edge", {0xED, 0xB0},
         {{HL, 0x8000}, {DE, 0xBFFF}, {BC, 2}, mem(0x8000, 0x11), mem(0x8001, 0x22)},
         {mem(0xBFFF, 0x11), mem(0x4000, 0x22), mem(0xC000, 0), {DE, 0xC001}, {HL, 0x8002}, {BC, 0}}, {}, alias_bank3_to_bank1},
        {"LDIR wraps at the top of the address space", {0xED, 0xB0},
         {{HL, 0x8000}, {DE, 0xFFFF}, {BC, 2}, mem(0x8000, 0xAA), mem(0x8001, 0xBB)},
         {mem(0xFFFF, 0xAA), mem(0x0000, 0xBB), {DE, 0x0001}, {HL, 0x8002}, {BC, 0}}},
        {"LDDR copies falling", {0xED, 0xB8},
         {{HL, 0xC002}, {DE, 0xC012}, {BC, 3}, mem(0xC000, 1), mem(0xC001, 2), mem(0xC002, 3)},
         {mem(0xC010, 1), mem(0xC011, 2), mem(0xC012, 3), mem(0xC00F, 0), {HL, 0xBFFF}, {DE, 0xC00F}, {BC, 0},
          flags(0, fV | fH | fN)}},
        {"LDDR with DE = HL - 1 fills downwards", {0xED, 0xB8},
         {{HL, 0xC003}, {DE, 0xC002}, {BC, 3}, mem(0xC003, 0x77)},
         {mem(0xC002, 0x77), mem(0xC001, 0x77), mem(0xC000, 0x77), mem(0xBFFF, 0), {HL, 0xC000}, {DE, 0xBFFF},
          {BC, 0}}},
        {"LDI with BC = 1 reaches 0: P/V = 1", {0xED, 0xA0},
         {{HL, 0xC000}, {DE, 0xC100}, {BC, 1}, mem(0xC000, 0x66), {F, fZ | fC | fH | fN}},
         {mem(0xC100, 0x66), {HL, 0xC001}, {DE, 0xC101}, {BC, 0}, flags(fV | fZ | fC, fH | fN)}},
        {"LDI with BC = 2: P/V = 0", {0xED, 0xA0}, {{HL, 0xC000}, {DE, 0xC100}, {BC, 2}, {F, fV | fC}},
         {{BC, 1}, {HL, 0xC001}, {DE, 0xC101}, flags(fC, fV | fZ)}},
        {"LDI to a read-only byte changes nothing", {0xED, 0xA0},
         {{HL, 0x4000}, {DE, 0xC000}, {BC, 1}, mem(0x4000, 0x66), {F, fH}},
         {mem(0xC000, 0), {HL, 0x4000}, {DE, 0xC000}, {BC, 1}, {F, fH}}, {3}},
        {"LDD", {0xED, 0xA8}, {{HL, 0xC000}, {DE, 0xC100}, {BC, 1}, mem(0xC000, 0x66)},
         {mem(0xC100, 0x66), {HL, 0xBFFF}, {DE, 0xC0FF}, {BC, 0}, flags(fV, 0)}},
    });
}

// S, Z and H come from A minus the byte, while C keeps its old value even on a borrow: 0x10 - 0x11
// sets S and H and leaves C clear. HL and BC move past the matching byte as well, so a match at
// 0xC002 with BC = 10 ends with HL = 0xC003 and BC = 7.
TEST(EdPage, BlockCompares) {
    // BC = 0 means 65536 compares here, whereas LDIR copies nothing for it. HL and BC then end
    // where they began, so P/V is what shows that the loop ran. In the last case 0xC000 must read
    // ram[0x4000] and match on the second byte, leaving BC = 1; a run along host memory would miss
    // the match and count BC down to 0.
    run_cases({
        {"CPI match keeps C, reports the counter", {0xED, 0xA1},
         {{A, 0x10}, {HL, 0xC000}, {BC, 2}, mem(0xC000, 0x10), {F, fC}},
         {{HL, 0xC001}, {BC, 1}, {A, 0x10}, flags(fZ | fN | fC, fV | fS | fH)}},
        {"CPI takes S and H from the comparison", {0xED, 0xA1},
         {{A, 0x10}, {HL, 0xC000}, {BC, 1}, mem(0xC000, 0x11)},
         {{BC, 0}, {HL, 0xC001}, flags(fS | fH | fN | fV, fZ | fC)}},
        {"CPD counts down", {0xED, 0xA9}, {{A, 0x10}, {HL, 0xC000}, {BC, 1}},
         {{HL, 0xBFFF}, {BC, 0}, flags(fV | fN, fZ)}},
        {"CPIR stops at the third byte", {0xED, 0xB1},
         {{A, 0x33}, {HL, 0xC000}, {BC, 10}, mem(0xC000, 0x11), mem(0xC001, 0x22), mem(0xC002, 0x33)},
         {{HL, 0xC003}, {BC, 7}, flags(fZ | fN, fV)}},
        {"CPIR without a match runs BC down", {0xED, 0xB1}, {{A, 0x33}, {HL, 0xC000}, {BC, 4}},
         {{HL, 0xC004}, {BC, 0}, flags(fV | fN, fZ)}},
        {"CPIR with BC = 0 compares all 65536 bytes", {0xED, 0xB1}, {{A, 0x77}, {HL, 0xC000}, {BC, 0}},
         {{HL, 0xC000}, {BC, 0}, flags(fV, fZ), {PC, 2}, {R, 1}}},
        {"CPDR finds a byte below", {0xED, 0xB9},
         {{A, 0x44}, {HL, 0xC005}, {BC, 10}, mem(0xC003, 0x44)},
         {{HL, 0xC002}, {BC, 7}, flags(fZ, fV)}},
        {"CPIR reads every byte through the bank table", {0xED, 0xB1},
         {{A, 0x5A}, {HL, 0xBFFF}, {BC, 3}, mem(0x4000, 0x5A)},
         {{HL, 0xC001}, {BC, 1}, flags(fZ, fV)}, {}, alias_bank3_to_bank1},
    });
}

// The port number is all of BC with B as it was before its decrement, so OTIR from B = 3 uses
// 0x0310, 0x0210 and 0x0110. Z follows the new B, N is set, and the INI case checks that C, S and
// P/V keep their values.
TEST(EdPage, BlockPorts) {
    // The input hook's value grows by one with each read, so INDR from 0x20 stores 0x20 and then
    // 0x21. B = 0 stands for 256 rounds: the second port is 0xFF10, the last 0x0110, and the last
    // byte stored is 0xFF at 0x80FF. A read-only first byte must stop the input before the port is
    // touched, since reading a port can have effects. Once the run has started, every port is
    // still read and only the refused bytes are dropped.
    run_cases({
        {"INI", {0xED, 0xA2}, {{HL, 0xC000}, {BC, 0x0210}, {IN_VALUE, 0x42}, {F, fC | fS | fV}},
         {mem(0xC000, 0x42), {HL, 0xC001}, {B, 1}, {C, 0x10}, {INS, 1}, in_port(0, 0x0210),
          flags(fN | fC | fS | fV, fZ)}},
        {"IND with B = 1 reaches 0", {0xED, 0xAA}, {{HL, 0xC000}, {BC, 0x0110}, {IN_VALUE, 0x42}},
         {mem(0xC000, 0x42), {HL, 0xBFFF}, {B, 0}, flags(fZ | fN, 0)}},
        {"INI to a read-only byte reads no port", {0xED, 0xA2}, {{HL, 0xC000}, {BC, 0x0210}, {F, 0}},
         {{INS, 0}, {HL, 0xC000}, {B, 2}, {F, 0}}, {3}},
        {"INIR with B = 0 does 256 inputs", {0xED, 0xB2}, {{HL, 0x8000}, {BC, 0x0010}, {IN_VALUE, 0}},
         {{INS, 256}, in_port(0, 0x0010), in_port(1, 0xFF10), in_port(255, 0x0110), mem(0x8000, 0x00),
          mem(0x80FF, 0xFF), mem(0x8100, 0), {HL, 0x8100}, {B, 0}, flags(fZ | fN, 0), {PC, 2}}},
        {"INIR to a read-only first byte does nothing", {0xED, 0xB2}, {{HL, 0xC000}, {BC, 0x0310}, {F, 0}},
         {{INS, 0}, {HL, 0xC000}, {B, 3}, {F, 0}}, {3}},
        {"INIR into a read-only bank reads every port, drops those bytes", {0xED, 0xB2},
         {{HL, 0xBFFF}, {BC, 0x0310}, {IN_VALUE, 0x20}},
         {{INS, 3}, mem(0xBFFF, 0x20), mem(0xC000, 0), mem(0xC001, 0), {HL, 0xC002}, {B, 0}, flags(fZ | fN, 0)},
         {3}},
        {"INDR", {0xED, 0xBA}, {{HL, 0xC001}, {BC, 0x0210}, {IN_VALUE, 0x20}},
         {{INS, 2}, in_port(0, 0x0210), in_port(1, 0x0110), mem(0xC001, 0x20), mem(0xC000, 0x21), {HL, 0xBFFF},
          {B, 0}, flags(fZ | fN, 0)}},
        {"OUTI", {0xED, 0xA3}, {{HL, 0xC000}, {BC, 0x0210}, mem(0xC000, 0x99), {F, fC}},
         {{OUTS, 1}, out(0, 0x0210), {OUT_VALUE, 0x99}, {HL, 0xC001}, {B, 1}, flags(fN | fC, fZ)}},
        {"OUTD with B = 1", {0xED, 0xAB}, {{HL, 0xC000}, {BC, 0x0110}, mem(0xC000, 0x99)},
         {{OUTS, 1}, out(0, 0x0110), {HL, 0xBFFF}, {B, 0}, flags(fZ | fN, 0)}},
        {"OTIR sends each byte with B before its decrement", {0xED, 0xB3},
         {{HL, 0xC000}, {BC, 0x0310}, mem(0xC000, 0xA1), mem(0xC001, 0xA2), mem(0xC002, 0xA3)},
         {{OUTS, 3}, out(0, 0x0310), {OUT_VALUE, 0xA1, 0}, out(1, 0x0210), {OUT_VALUE, 0xA2, 1},
          out(2, 0x0110), {OUT_VALUE, 0xA3, 2}, {HL, 0xC003}, {B, 0}, flags(fZ | fN, 0)}},
        {"OTIR with B = 0 does 256 outputs", {0xED, 0xB3}, {{HL, 0xC000}, {BC, 0x0010}},
         {{OUTS, 256}, out(255, 0x0110), {HL, 0xC100}, {B, 0}, flags(fZ | fN, 0)}},
        {"OTDR", {0xED, 0xBB}, {{HL, 0xC001}, {BC, 0x0210}, mem(0xC000, 0xA1), mem(0xC001, 0xA2)},
         {{OUTS, 2}, {OUT_VALUE, 0xA2, 0}, {OUT_VALUE, 0xA1, 1}, {HL, 0xBFFF}, {B, 0}, flags(fZ | fN, 0)}},
    });
}

// DD or FD before ED moves H, L and HL to the index register; RRD, RLD and
// the block instructions keep HL itself.
TEST(EdPage, AfterIndexPrefixes) {
    // HL and the other index register hold values of their own, so an operand taken from the wrong
    // place shows. Each prefix adds one to PC and to R: DD FD ED 52 ends at PC = 4 and R = 3. The
    // LDIR case puts 7 at HL and 9 at IX, so a source moved to IX would copy the 9.
    run_cases({
        {"DD ED 42 is SBC IX,BC", {0xDD, 0xED, 0x42}, {{IX, 0x1000}, {BC, 0x0001}, {HL, 0x5555}, {F, fC}},
         {{IX, 0x0FFE}, {HL, 0x5555}, flags(fH | fN, fC), {PC, 3}, {R, 2}}},
        {"FD ED 6A is ADC IY,IY", {0xFD, 0xED, 0x6A}, {{IY, 0x4000}, {HL, 0x1111}}, {{IY, 0x8000}, {HL, 0x1111}, flags(fS | fV, fZ | fC | fH | fN)}},
        {"DD FD ED 52: the last prefix decides", {0xDD, 0xFD, 0xED, 0x52}, {{IX, 0x0100}, {IY, 0x0300}, {DE, 0x0100}},
         {{IY, 0x0200}, {IX, 0x0100}, {PC, 4}, {R, 3}, flags(fN, fC | fH | fZ | fS | fV)}},
        {"FD DD ED 6B is LD IX,(nn)", {0xFD, 0xDD, 0xED, 0x6B, 0x00, 0xC0}, {mem(0xC000, 0xCD), mem(0xC001, 0xAB)},
         {{IX, 0xABCD}, {IY, 0}, {HL, 0}, {PC, 6}}},
        {"DD ED 63 is LD (nn),IX", {0xDD, 0xED, 0x63, 0x00, 0xC0}, {{IX, 0x1234}, {HL, 0x5678}},
         {mem(0xC000, 0x34), mem(0xC001, 0x12), {PC, 5}}},
        {"DD ED 60 is IN IXH,(C)", {0xDD, 0xED, 0x60}, {{C, 0x07}, {IN_VALUE, 0x5A}}, {{IXH, 0x5A}, {H, 0}, flags(fV, fS | fZ | fH | fN | fC)}},
        {"DD ED 69 is OUT (C),IXL", {0xDD, 0xED, 0x69}, {{C, 0x07}, {IX, 0x1234}, {L, 0x99}},
         {{OUT_VALUE, 0x34}}},
        {"DD ED B0 is a plain LDIR", {0xDD, 0xED, 0xB0},
         {{HL, 0xC000}, {DE, 0xC100}, {BC, 2}, {IX, 0x8000}, mem(0xC000, 7), mem(0x8000, 9)},
         {mem(0xC100, 7), {HL, 0xC002}, {DE, 0xC102}, {BC, 0}, {IX, 0x8000}, flags(0, fH | fV | fN)}},
        {"FD ED 67 is RRD on HL", {0xFD, 0xED, 0x67}, {{A, 0x12}, {HL, 0xC000}, {IY, 0x8000}, mem(0xC000, 0x34)},
         {{A, 0x14}, mem(0xC000, 0x23), mem(0x8000, 0), flags(fV, fS | fZ | fH | fN | fC)}},
    });
}

// Every byte the page leaves undefined consumes its two bytes and nothing
// else: registers, flags, memory and ports all stay.
TEST(EdPage, EveryUndefinedByteIsANoOperation) {
    // The defined bytes are 0x40 to 0x7F without 0x77 and 0x7F, and the block instructions. A byte
    // that gains a meaning in the decoder has to be added here, or the loop below will expect it
    // to do nothing.
    auto defined = [](int op) {
        if (op >= 0x40 && op < 0x80) return op != 0x77 && op != 0x7F;
        // The block instructions use the low three bits 0 to 3 in each row of eight: 0xA0 to 0xA3,
        // 0xA8 to 0xAB, 0xB0 to 0xB3 and 0xB8 to 0xBB. 0xA4 has low bits 4 and is undefined.
        return op >= 0xA0 && op < 0xC0 && (op & 7) < 4;
    };
    // Static keeps the 64 KB copy off the stack. It must be at least as large as ram, because the
    // copy and the comparison both use sizeof ram.
    static uint8_t before_ram[0x10000];
    for (int op = 0; op < 256; op++) {
        if (defined(op)) continue;
        SCOPED_TRACE(testing::Message() << "ED " << std::hex << op);
        reset();
        load(0x0000, {0xED, uint8_t(op)});
        // The values make a wrong decode visible: HL, DE and BC are ready for a block instruction
        // to move, and SP points into memory that a return would read.
        _AF = 0x12D7, _BC = 0x0310, _DE = 0x4567, _HL = 0xC000, _SP = 0xC100, _IX = 0x8000, _IY = 0x9000;
        _I = 0x55, __IM = 1, __IFF2 = 1;
        // Neighbouring bytes differ, so a shifted or copied byte changes memory instead of writing
        // back an equal value.
        for (int i = 0; i < 0x100; i++) ram[0xC000 + i] = uint8_t(i);
        Z80_regfile want;
        // The whole register file is copied byte for byte, padding included, so that memcmp can
        // compare it. The copy must be taken after the registers are set and before the step.
        std::memcpy(&want, &Z80_regs, sizeof want);
        // Only PC and R may differ from the start: two bytes are consumed, and ED with its second
        // byte counts R up once.
        want.PC.w = 2;
        want.R = 1;
        std::memcpy(before_ram, ram, sizeof ram);
        step();
        EXPECT_EQ(std::memcmp(&want, &Z80_regs, sizeof want), 0);
        EXPECT_EQ(std::memcmp(before_ram, ram, sizeof ram), 0);
        // These logs hold the port calls, so even an input whose value was thrown away would be
        // seen here.
        EXPECT_TRUE(ins.empty());
        EXPECT_TRUE(outs.empty());
    }
}

// The undocumented copies of NEG, IM and RET do what their documented
// byte does.
TEST(EdPage, UndocumentedCopies) {
    // The eight bytes lie 8 apart in 0x40 to 0x7F, all with low three bits 4.
    for (int op : {0x44, 0x4C, 0x54, 0x5C, 0x64, 0x6C, 0x74, 0x7C}) {
        SCOPED_TRACE(testing::Message() << "NEG at ED " << std::hex << op);
        reset();
        load(0x0000, {0xED, uint8_t(op)});
        _A = 0x01;
        step();
        EXPECT_EQ(_A, 0xFF);
        // The whole of F is compared, so bits 5 and 3 must stay 0 although the result 0xFF has
        // both set.
        EXPECT_EQ(_F, fS | fH | fN | fC);
    }
    const std::pair<int, int> modes[] = {{0x46, 0}, {0x4E, 0}, {0x66, 1}, {0x6E, 0},
                                         {0x56, 1}, {0x76, 1}, {0x5E, 2}, {0x7E, 2}};
    for (auto [op, mode] : modes) {
        SCOPED_TRACE(testing::Message() << "IM at ED " << std::hex << op);
        reset();
        load(0x0000, {0xED, uint8_t(op)});
        // Mode 3 is none of the expected modes, so each byte has to write the mode; starting from
        // 0 would let a byte that does nothing pass as IM 0.
        __IM = 3;
        step();
        EXPECT_EQ(__IM, mode);
    }
    // 0x45 and 0x4D are left out because the table of loads and returns covers them.
    for (int op : {0x55, 0x5D, 0x65, 0x6D, 0x75, 0x7D}) {
        SCOPED_TRACE(testing::Message() << "RET at ED " << std::hex << op);
        reset();
        load(0x0000, {0xED, uint8_t(op)});
        // The return address is popped low byte first, giving 0x1234 and moving SP up by 2.
        load(0xC000, {0x34, 0x12});
        _SP = 0xC000;
        // With IFF2 = 1 and IFF1 = 0, a return that copied IFF2 as ED 45 does would leave IFF1 at
        // 1 and fail the last check.
        __IFF2 = 1;
        step();
        EXPECT_EQ(_PC, 0x1234);
        EXPECT_EQ(_SP, 0xC002);
        EXPECT_EQ(__IFF1, 0);
    }
}

}  // namespace
