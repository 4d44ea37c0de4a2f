// The Z80 disassembler of both debuggers: one instruction at a time, in
// lower-case Zilog syntax, numbers as "$12" and "$1234", relative jumps as
// their target address. It decodes exactly as the processor executes: a run
// of DD and FD prefixes is one instruction whose last prefix picks the
// index register, a prefix before an instruction without HL runs that
// instruction, an undefined ED byte is a two-byte "nop", and the DDCB forms
// with a register field other than 6 name the register that receives the
// byte ("rlc (ix+$03),b").
#pragma once

#include <cstddef>
#include <cstdint>

// Reads one byte of Z80 memory, without side effects.
using DisasmRead = uint8_t (*)(uint16_t address);

struct DisasmLine {
    unsigned length;  // bytes taken, prefixes included (1 to 257)
    bool steps_over;  // CALL, RST or a repeating block instruction
    char text[32];
};

// Disassembles the instruction at addr; addresses wrap at 64 KB.
DisasmLine disassemble(uint16_t addr, DisasmRead read);
