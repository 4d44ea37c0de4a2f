// The console debugger's command step: the table of commands, and the first
// ones: leave, interrupt, return, run to an address, step, run a count, and
// alter a register or memory. The listing, breakpoint and watch commands
// have files of their own.
//
// Alter takes a target and value items:
//   a (hl) 1 2 3        bytes at HL, HL+1, HL+2
//   a (ix+) 5 0         offsets stand behind the target as arguments
//   a ($c000) :$1234    a word store
//   a (hl) +1 *2 /3 |4 &5 ^6 <<1 >>1
//   a hl +1             registers take one item; &~ |~ ^~ are theirs too
#include <cstdio>
#include <cstring>

#include "cpu/z80.h"
#include "debugger/console.h"
#include "debugger/debug.h"
#include "host/conio.h"
#include "host/keyboard.h"
#include "machine/ti86.h"
#include "text/danx.h"

namespace {

constexpr unsigned kArgs = 128;
// How many instructions a run executes between two looks at the console's
// stop request: rare enough to keep the run fast, often enough that Escape
// or Ctrl-C answers at once.
constexpr unsigned kBreakPollMask = 4095;
// Help lines that fit the command window with the pause below them.

const char* const kSyntax = "*** SYNTAX\n\r";
const char* const kInvalidNumber = "*** INVALID NUMBER\n\r";

bool starts(const str& s, const char* prefix) {
    return std::strncmp(reinterpret_cast<const char*>(s.value), prefix, std::strlen(prefix)) == 0;
}

// The number of a value item behind its `skip` operator characters. An
// operator with no number behind it ("a hl -", "a (hl) :") is no number,
// as a lone minus is not.
bool operand(str item, unsigned skip, uint16_t& out) {
    if (item.length <= skip) {
        cprintf("%s", kInvalidNumber);
        return false;
    }
    return xdebug_number(item.right(skip), out);
}

void break_at(str* args) {
    uint16_t addr;
    if (!xdebug_address(args[1], addr)) return;
    for (unsigned count = 0; _PC != addr; count++) {
        if (xdebug_stop_requested(count)) return;
        Z80_vProcessor();
    }
}

void run_count(str* args) {
    uint16_t count;
    if (!xdebug_count(args[1], count)) return;
    for (unsigned i = 0; i < count; i++) Z80_vProcessor();
}

// One value item applied to `value`, a byte (mask 0xFF) or a 16-bit
// register (0xFFFF): the operator is read from the item's first one or two
// characters, the number from the rest. The "~" forms are the registers'
// alone; a memory item such as "&~1" is "&" with the number "~1", which
// fails. Returns false (message printed) when the number fails or divides
// by zero, and the target stays as it was.
bool apply_item(str item, uint32_t value, uint32_t mask, bool not_forms, uint32_t& result) {
    uint16_t n;
    const char op = char(item.value[0]);
    const bool two = starts(item, "<<") || starts(item, ">>") ||
                     (not_forms && (starts(item, "&~") || starts(item, "|~") || starts(item, "^~")));
    if (two) {
        if (!operand(item, 2, n)) return false;
        switch (op) {
            case '&': result = value & ~uint32_t(n); break;
            case '|': result = value | ~uint32_t(n); break;
            case '^': result = value ^ ~uint32_t(n); break;
            case '<': result = value << (n % 32); break;
            default: result = value >> (n % 32); break;
        }
    } else if (op && std::strchr("+-*/&|^", op)) {
        if (!operand(item, 1, n)) return false;
        switch (op) {
            case '+': result = value + n; break;
            case '-': result = value - n; break;
            case '*': result = value * n; break;
            case '/':
                // A zero divisor leaves the target alone and says so.
                if ((n & mask) == 0) {
                    cprintf("%s", kInvalidNumber);
                    return false;
                }
                result = value / (n & mask);
                break;
            case '&': result = value & n; break;
            case '|': result = value | n; break;
            default: result = value ^ n; break;
        }
    } else {
        if (!xdebug_number(item, n)) return false;
        result = n;
    }
    result &= mask;
    return true;
}

// One value item on the memory byte at tmpi, which then advances by 1, or
// by 2 after a word store (":"). Returns false (message printed) when the
// item fails.
bool apply_memory_item(str item, uint16_t& tmpi) {
    if (item.value[0] == ':') {
        uint16_t tmpi2;
        if (!operand(item, 1, tmpi2)) return false;
        debug_poke(tmpi, uint8_t(tmpi2));
        debug_poke(uint16_t(tmpi + 1), uint8_t(tmpi2 >> 8));
        tmpi = uint16_t(tmpi + 2);
        return true;
    }
    uint32_t result;
    if (!apply_item(item, debug_peek(tmpi), 0xFF, false, result)) return false;
    debug_poke(tmpi, uint8_t(result));
    tmpi = uint16_t(tmpi + 1);
    return true;
}

void alter_memory(str* args, str op1, unsigned& wa) {
    op1 = op1.right(1);
    if (!xdebug_is(op1.end(1), ")")) {
        cprintf("%s", kSyntax);
        return;
    }
    op1 = op1.hack(1);
    uint16_t offset = 0;
    uint16_t n;
    if (xdebug_is(op1.end(1), "+")) {
        op1 = op1.hack(1);
        if (!xdebug_number(xdebug_arg(args, wa), n)) return;
        offset = n;
        wa++;
    }
    if (xdebug_is(op1.end(1), "-")) {
        op1 = op1.hack(1);
        if (!xdebug_number(xdebug_arg(args, wa), n)) return;
        offset = uint16_t(offset - n);
        wa++;
    }
    uint16_t base;
    if (const DebugRegister* r = debug_register(reinterpret_cast<const char*>(op1.value), DEBUG_REG_CONSOLE_BASE))
        base = *r->wide;
    else if (!xdebug_number(op1, base))
        return;
    uint16_t tmpi = uint16_t(base + offset);
    for (; wa < aargc && wa < kArgs; wa++)
        if (!apply_memory_item(args[wa], tmpi)) return;
}

void alter_register(str* args, str op1) {
    int sz;
    if (op1.length == 2)
        sz = 2;
    else if (op1.length == 1)
        sz = 1;
    else {
        cprintf("*** SYNTAX ERROR\n\r");
        return;
    }
    const DebugRegister* r = debug_register(reinterpret_cast<const char*>(op1.value), DEBUG_REG_CONSOLE);
    uint16_t* wptr = r ? r->wide : nullptr;
    uint8_t* ptr = r ? r->narrow : nullptr;
    if (!r) {
        cprintf("*** SYNTAX ERROR (%s)\n\r", reinterpret_cast<const char*>(op1.value));
        return;
    }
    if ((sz == 2 && !wptr) || (sz == 1 && !ptr)) {
        cprintf("*** INTERNAL ERROR\n\r");
        return;
    }
    uint32_t result;
    if (!apply_item(args[2], sz == 2 ? *wptr : *ptr, sz == 2 ? 0xFFFF : 0xFF, true, result)) return;
    if (sz == 2)
        *wptr = uint16_t(result);
    else
        *ptr = uint8_t(result);
}

void alter(str* args) {
    unsigned wa = 1;
    if (aargc <= wa) {
        cprintf("%s", kSyntax);
        return;
    }
    str op1 = args[wa];
    wa = 2;
    if (aargc <= wa) {
        cprintf("%s", kSyntax);
        return;
    }
    if (op1.value[0] == '(')
        alter_memory(args, op1, wa);
    else
        alter_register(args, op1);
}

// ---- The table of commands ----------------------------------------------

// The first commands' argument check: plain "*** SYNTAX" when the count is
// wrong.
bool arguments(unsigned count) {
    if (aargc == count) return true;
    cprintf("%s", kSyntax);
    return false;
}

bool interrupt_command(str*) {
    Z80_interrupt();
    return true;
}

bool ret_command(str*) {
    Z80_ret();
    return true;
}

bool break_command(str* args) {
    if (arguments(2)) break_at(args);
    return true;
}

bool step_command(str*) {
    if (arguments(1)) Z80_vProcessor();
    return true;
}

bool run_command(str* args) {
    if (arguments(2)) run_count(args);
    return true;
}

bool alter_command(str* args) {
    alter(args);
    return true;
}

// The state written as on leaving the plain run, which the console
// debugger itself does not do.
bool save_command(str*) {
    if (!arguments(1)) return true;
    if (SaveCalc() == 0)
        cprintf("saved %s\n\r", TI86_state_file().c_str());
    else
        cprintf("%s\n\r", TI86_save_failure().c_str());
    return true;
}

bool help_command(str*);

// A command: its words, what it does (false: the arguments were wrong, and
// the usage is printed), its arguments and one line of help. A null
// action leaves the debugger. The first commands print their own plain
// "*** SYNTAX".
struct Command {
    const char* words[3];
    bool (*run)(str* args);
    const char* usage;
    const char* help;
};

const Command kCommands[] = {
    {{"quit", "exit", "x"}, nullptr, "", "leave the debugger"},
    {{"interrupt", "int"}, interrupt_command, "", "deliver one interrupt"},
    {{"ret"}, ret_command, "", "return from a subroutine: PC from the stack"},
    {{"break"}, break_command, "ADDR", "run until PC is ADDR, Escape or Ctrl-C"},
    {{"s", "step"}, step_command, "", "execute one instruction"},
    {{"r", "run"}, run_command, "COUNT", "execute COUNT instructions"},
    {{"a", "alt", "alter"}, alter_command, "TARGET ITEM...", "change a register or memory: a hl 5, a (hl) 1 2"},
    {{"d", "dis"}, xdebug_disassemble, "[ADDR [COUNT]]", "disassemble COUNT (10) from ADDR (PC)"},
    {{"m", "mem"}, xdebug_memory, "[ADDR [COUNT]]", "COUNT (64) bytes from ADDR or PAGE:ADDR (0-23)"},
    {{"b"}, xdebug_break_add, "[ADDR]", "add a breakpoint (16 at most), or list them"},
    {{"bc"}, xdebug_break_clear, "N | all", "clear breakpoint N, or all of them"},
    {{"w"}, xdebug_watch_add, "[ADDR [LEN]]", "watch LEN (1) bytes, or list the watches"},
    {{"wc"}, xdebug_watch_clear, "N | all", "clear watch N, or all of them"},
    {{"g"}, xdebug_go, "", "run to a breakpoint, watch, HALT, Esc or Ctrl-C"},
    {{"n"}, xdebug_step_over, "", "step over a CALL, RST or repeating block"},
    {{"save"}, save_command, "", "write the state to ti86.sta (or -state FILE)"},
    {{"help", "?"}, help_command, "", "this list"},
};

// "a, alt, alter" and the arguments.
void command_form(const Command& c, char* out, size_t size) {
    size_t used = 0;
    for (const char* w : c.words) {
        if (!w || used >= size) continue;
        used += size_t(std::snprintf(out + used, size - used, "%s%s", used ? ", " : "", w));
    }
    if (*c.usage && used < size) std::snprintf(out + used, size - used, " %s", c.usage);
}

// On a terminal the list pauses before it would scroll its first lines out
// of the command window: a key goes on, Escape stops.
bool more_wanted(unsigned shown) {
    if (!conio_on_terminal() || shown == 0 || shown % (xdebug_screenful() - 1) != 0) return true;
    cprintf("-- more --");
    const int k = getkey();
    cprintf("\r          \r");
    return k != 27;
}

bool help_command(str*) {
    char form[64];
    unsigned shown = 0;
    for (const Command& c : kCommands) {
        if (!more_wanted(shown++)) break;
        command_form(c, form, sizeof form);
        cprintf("%-29s %s\n\r", form, c.help);
    }
    return true;
}

}  // namespace

bool xdebug_is(const str& s, const char* word) {
    return std::strcmp(reinterpret_cast<const char*>(s.value), word) == 0;
}

str xdebug_arg(str* args, unsigned i) { return i < kArgs ? args[i] : str(); }

bool xdebug_number(str s, uint16_t& out) {
    const short v = datoi_typed(reinterpret_cast<const char*>(s.value));
    if (invalid) {
        cprintf("%s", kInvalidNumber);
        return false;
    }
    out = uint16_t(v);
    return true;
}

namespace {

// A number of at most 16 bits either way, or the message for `what`.
bool sixteen_bits(str s, const char* what, const char* range, uint16_t& out) {
    if (!xdebug_number(s, out)) return false;
    const long whole = datoi_whole(reinterpret_cast<const char*>(s.value));
    if (whole >= -0xFFFF && whole <= 0xFFFF) return true;
    cprintf("*** INVALID %s (%s)\n\r", what, range);
    return false;
}

}  // namespace

bool xdebug_address(str s, uint16_t& out) {
    const DebugRegister* r = debug_register(reinterpret_cast<const char*>(s.value), DEBUG_REG_CONSOLE);
    if (r && r->wide) {
        out = *r->wide;
        return true;
    }
    return sixteen_bits(s, "ADDRESS", "$0000 to $FFFF", out);
}

bool xdebug_count(str s, uint16_t& out) { return sixteen_bits(s, "COUNT", "0 to 65535", out); }

bool xdebug_stop_requested(unsigned count) {
    if (keyboard_state[KEY_ESC]) return true;
    return (count & kBreakPollMask) == 0 && conio_break_requested();
}

void xdebug_session_reset() {
    xdebug_breakpoints_reset();
    xdebug_listing_reset();
}

bool xdebug_command(str* args) {
    for (const Command& c : kCommands) {
        for (const char* w : c.words) {
            if (!w || !xdebug_is(args[0], w)) continue;
            if (!c.run) return true;
            if (!c.run(args)) cprintf("*** SYNTAX: %s%s%s\n\r", c.words[0], *c.usage ? " " : "", c.usage);
            return false;
        }
    }
    cprintf("*** SYNTAX: no command \"%s\" (help lists them)\n\r", reinterpret_cast<const char*>(args[0].value));
    return false;
}
