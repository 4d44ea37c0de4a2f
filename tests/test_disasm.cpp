// The disassembler against a table of byte sequences and their texts, one
// or more from every opcode page and each of the forms that are easy to get
// wrong: the selector forms, the DDCB register copies, the ED duplicates,
// relative targets and operands across 0xFFFF, chains of prefixes.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "debugger/disasm.h"
#include "tests/z80_fixture.h"

namespace {

using z80test::ram;

uint8_t memory[0x10000];
uint8_t peek(uint16_t addr) { return memory[addr]; }

struct Case {
    uint16_t addr;
    std::initializer_list<uint8_t> bytes;
    const char* text;
    unsigned length;
    bool steps_over;
};

DisasmLine at(uint16_t addr, std::initializer_list<uint8_t> bytes) {
    std::memset(memory, 0, sizeof memory);
    uint16_t a = addr;
    for (uint8_t b : bytes) memory[a++] = b;
    return disassemble(addr, peek);
}

TEST(Disasm, TableOfInstructions) {
    const Case cases[] = {
        // Main page.
        {0x0000, {0x00}, "nop", 1, false},
        {0x0000, {0x01, 0x34, 0x12}, "ld bc,$1234", 3, false},
        {0x0000, {0x08}, "ex af,af'", 1, false},
        {0x0000, {0x22, 0xCD, 0xAB}, "ld ($ABCD),hl", 3, false},
        {0x0000, {0x36, 0x05}, "ld (hl),$05", 2, false},
        {0x0000, {0x66}, "ld h,(hl)", 1, false},
        {0x0000, {0x76}, "halt", 1, false},
        {0x0000, {0x9E}, "sbc a,(hl)", 1, false},
        {0x0000, {0xD3, 0x01}, "out ($01),a", 2, false},
        {0x0000, {0xDB, 0xFF}, "in a,($FF)", 2, false},
        {0x0000, {0xE3}, "ex (sp),hl", 1, false},
        {0x0000, {0xE9}, "jp (hl)", 1, false},
        {0x0000, {0xC9}, "ret", 1, false},
        {0x0000, {0xCD, 0x00, 0x80}, "call $8000", 3, true},
        {0x0000, {0xFC, 0x00, 0x80}, "call m,$8000", 3, true},
        {0x0000, {0xFF}, "rst $38", 1, true},
        {0x0000, {0xC7}, "rst $00", 1, true},
        {0x0000, {0xC2, 0x00, 0x80}, "jp nz,$8000", 3, false},
        // Relative targets, wrapping both ways.
        {0x8000, {0x10, 0xFE}, "djnz $8000", 2, false},
        {0x8000, {0x38, 0x7F}, "jr c,$8081", 2, false},
        {0x0000, {0x18, 0xFC}, "jr $FFFE", 2, false},
        {0xFFFE, {0x20, 0x02}, "jr nz,$0002", 2, false},
        // An instruction whose operand bytes lie across 0xFFFF.
        {0xFFFF, {0xC3, 0x34, 0x12}, "jp $1234", 3, false},
        // CB page, SLL included.
        {0x0000, {0xCB, 0x00}, "rlc b", 2, false},
        {0x0000, {0xCB, 0x37}, "sll a", 2, false},
        {0x0000, {0xCB, 0x7E}, "bit 7,(hl)", 2, false},
        {0x0000, {0xCB, 0x84}, "res 0,h", 2, false},
        {0x0000, {0xCB, 0xFF}, "set 7,a", 2, false},
        // ED page, the duplicates and the undefined bytes.
        {0x0000, {0xED, 0x44}, "neg", 2, false},
        {0x0000, {0xED, 0x7C}, "neg", 2, false},
        {0x0000, {0xED, 0x45}, "retn", 2, false},
        {0x0000, {0xED, 0x4D}, "reti", 2, false},
        {0x0000, {0xED, 0x55}, "ret", 2, false},
        {0x0000, {0xED, 0x4E}, "im 0", 2, false},
        {0x0000, {0xED, 0x66}, "im 1", 2, false},
        {0x0000, {0xED, 0x7E}, "im 2", 2, false},
        {0x0000, {0xED, 0x70}, "in (c)", 2, false},
        {0x0000, {0xED, 0x71}, "out (c),0", 2, false},
        {0x0000, {0xED, 0x43, 0x34, 0x12}, "ld ($1234),bc", 4, false},
        {0x0000, {0xED, 0x6B, 0x34, 0x12}, "ld hl,($1234)", 4, false},
        {0x0000, {0xED, 0x62}, "sbc hl,hl", 2, false},
        {0x0000, {0xED, 0x5F}, "ld a,r", 2, false},
        {0x0000, {0xED, 0x6F}, "rld", 2, false},
        {0x0000, {0xED, 0xA0}, "ldi", 2, false},
        {0x0000, {0xED, 0xB0}, "ldir", 2, true},
        {0x0000, {0xED, 0xBB}, "otdr", 2, true},
        {0x0000, {0xED, 0x00}, "nop", 2, false},
        {0x0000, {0xED, 0x77}, "nop", 2, false},
        {0x0000, {0xED, 0xFF}, "nop", 2, false},
        // Index pages: the selector forms, the (IX+d) forms, real H and L.
        {0x0000, {0xDD, 0x21, 0x34, 0x12}, "ld ix,$1234", 4, false},
        {0x0000, {0xFD, 0x21, 0x34, 0x12}, "ld iy,$1234", 4, false},
        {0x0000, {0xDD, 0x7E, 0xFE}, "ld a,(ix-$02)", 3, false},
        {0x0000, {0xFD, 0x86, 0x80}, "add a,(iy-$80)", 3, false},
        {0x0000, {0xDD, 0x66, 0x05}, "ld h,(ix+$05)", 3, false},
        {0x0000, {0xDD, 0x75, 0x7F}, "ld (ix+$7F),l", 3, false},
        {0x0000, {0xDD, 0x26, 0x12}, "ld ixh,$12", 3, false},
        {0x0000, {0xFD, 0x6C}, "ld iyl,iyh", 2, false},
        {0x0000, {0xDD, 0x84}, "add a,ixh", 2, false},
        {0x0000, {0xDD, 0x36, 0x02, 0x99}, "ld (ix+$02),$99", 4, false},
        {0x0000, {0xDD, 0x34, 0x00}, "inc (ix+$00)", 3, false},
        {0x0000, {0xDD, 0x29}, "add ix,ix", 2, false},
        {0x0000, {0xDD, 0xEB}, "ex de,ix", 2, false},
        {0x0000, {0xFD, 0xE9}, "jp (iy)", 2, false},
        {0x0000, {0xFD, 0xF9}, "ld sp,iy", 2, false},
        {0x0000, {0xDD, 0x3E, 0x05}, "ld a,$05", 3, false},
        {0x0000, {0xDD, 0xD9}, "exx", 2, false},
        {0x0000, {0xDD, 0xCD, 0x00, 0x80}, "call $8000", 4, true},
        // DDCB: the memory forms and the register copies.
        {0x0000, {0xDD, 0xCB, 0x03, 0x06}, "rlc (ix+$03)", 4, false},
        {0x0000, {0xDD, 0xCB, 0x03, 0x00}, "rlc (ix+$03),b", 4, false},
        {0x0000, {0xDD, 0xCB, 0x00, 0x36}, "sll (ix+$00)", 4, false},
        {0x0000, {0xFD, 0xCB, 0xFF, 0x46}, "bit 0,(iy-$01)", 4, false},
        {0x0000, {0xDD, 0xCB, 0x03, 0x47}, "bit 0,(ix+$03),a", 4, false},
        {0x0000, {0xFD, 0xCB, 0x10, 0xB4}, "res 6,(iy+$10),h", 4, false},
        {0x0000, {0xDD, 0xCB, 0x80, 0xFE}, "set 7,(ix-$80)", 4, false},
        // DD ED and FD ED: the ED forms on the selector.
        {0x0000, {0xDD, 0xED, 0x42}, "sbc ix,bc", 3, false},
        {0x0000, {0xFD, 0xED, 0x6A}, "adc iy,iy", 3, false},
        {0x0000, {0xDD, 0xED, 0x60}, "in ixh,(c)", 3, false},
        {0x0000, {0xFD, 0xED, 0x69}, "out (c),iyl", 3, false},
        {0x0000, {0xDD, 0xED, 0x6B, 0x34, 0x12}, "ld ix,($1234)", 5, false},
        {0x0000, {0xDD, 0xED, 0xB0}, "ldir", 3, true},
        {0x0000, {0xDD, 0xED, 0x44}, "neg", 3, false},
        // Chains of prefixes: the last one decides.
        {0x0000, {0xDD, 0xDD, 0x21, 0x34, 0x12}, "ld ix,$1234", 5, false},
        {0x0000, {0xFD, 0xDD, 0x21, 0x34, 0x12}, "ld ix,$1234", 5, false},
        {0x0000, {0xDD, 0xFD, 0xCB, 0x01, 0x06}, "rlc (iy+$01)", 5, false},
        {0xFFFF, {0xDD, 0x7E, 0x01}, "ld a,(ix+$01)", 3, false},
    };
    for (const Case& c : cases) {
        const DisasmLine line = at(c.addr, c.bytes);
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(line.text, c.text);
        EXPECT_EQ(line.length, c.length);
        EXPECT_EQ(line.steps_over, c.steps_over);
    }
}

bool transfers_control(const char* text) {
    for (const char* word : {"jp", "jr", "call", "ret", "rst", "djnz", "halt"})
        if (std::strncmp(text, word, std::strlen(word)) == 0) return true;
    return false;
}

// Every byte of every page: the text has all its marks filled in, and the
// length is what the processor's step takes (for every instruction that
// does not jump).
TEST(Disasm, EveryOpcodeAgreesWithTheProcessorsStep) {
    const std::initializer_list<uint8_t> pages[] = {{}, {0xCB}, {0xED}, {0xDD}, {0xFD}, {0xDD, 0xCB, 0x05}, {0xFD, 0xED}};
    for (const auto& page : pages) {
        for (int op = 0; op < 256; op++) {
            z80test::reset();
            uint16_t n = 0;
            for (uint8_t b : page) ram[n++] = b;
            ram[n] = uint8_t(op);
            ram[n + 1] = 0x05;
            ram[n + 2] = 0x06;
            _SP = 0x8000;
            const DisasmLine line = disassemble(0, [](uint16_t a) { return ram[a]; });
            SCOPED_TRACE(testing::Message() << "page " << page.size() << " op " << op << ": " << line.text);
            EXPECT_EQ(std::strpbrk(line.text, "PHLMNWR"), nullptr);
            if (transfers_control(line.text)) continue;
            Z80_vProcessor();
            EXPECT_EQ(_PC, line.length);
        }
    }
}

TEST(Disasm, APrefixRunIsCutWhereTheProcessorCutsIt) {
    std::memset(memory, 0xDD, sizeof memory);
    EXPECT_STREQ(disassemble(0, peek).text, "nop");
    EXPECT_EQ(disassemble(0, peek).length, 256u);
    memory[256] = 0x21;
    memory[257] = 0x34;
    memory[258] = 0x12;
    const DisasmLine line = disassemble(0, peek);
    EXPECT_STREQ(line.text, "ld ix,$1234");
    EXPECT_EQ(line.length, 259u);
}

}  // namespace
