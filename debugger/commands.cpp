// The console debugger's command step: leave, interrupt, return, run to an
// address, step, run a count, and alter a register or memory.
//
// Alter takes a target and value items:
//   a (hl) 1 2 3        bytes at HL, HL+1, HL+2
//   a (ix+) 5 0         offsets stand behind the target as arguments
//   a ($c000) :$1234    a word store
//   a (hl) +1 *2 /3 |4 &5 ^6 <<1 >>1
//   a hl +1             registers take one item; &~ |~ ^~ are theirs too
#include <cstring>

#include "cpu/z80.h"
#include "debugger/debug.h"
#include "host/conio.h"
#include "host/keyboard.h"
#include "text/danx.h"

namespace {

constexpr unsigned kArgs = 128;
// How many instructions a run to an address executes between two looks at
// the console's stop request: rare enough to keep the run fast, often
// enough that Escape or Ctrl-C answers at once.
constexpr unsigned kBreakPollMask = 4095;

const char* const kSyntax = "*** SYNTAX\n\r";
const char* const kInvalidNumber = "*** INVALID NUMBER\n\r";

bool is(const str& s, const char* word) { return std::strcmp(reinterpret_cast<const char*>(s.value), word) == 0; }

bool starts(const str& s, const char* prefix) {
    return std::strncmp(reinterpret_cast<const char*>(s.value), prefix, std::strlen(prefix)) == 0;
}

// args[i], or an empty text past the table.
str arg(str* args, unsigned i) { return i < kArgs ? args[i] : str(); }

// Reads a number; prints the message and returns false when it is none.
bool number(str s, uint16_t& out) {
    const short v = s.toint();
    if (invalid) {
        cprintf("%s", kInvalidNumber);
        return false;
    }
    out = uint16_t(v);
    return true;
}

bool stop_requested(unsigned count) {
    if (keyboard_state[KEY_ESC]) return true;
    return (count & kBreakPollMask) == 0 && conio_break_requested();
}

void break_at(str* args) {
    uint16_t addr;
    if (!number(args[1], addr)) return;
    for (unsigned count = 0; _PC != addr; count++) {
        if (stop_requested(count)) return;
        Z80_vProcessor();
    }
}

void run_count(str* args) {
    uint16_t count;
    if (!number(args[1], count)) return;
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
        if (!number(item.right(2), n)) return false;
        switch (op) {
            case '&': result = value & ~uint32_t(n); break;
            case '|': result = value | ~uint32_t(n); break;
            case '^': result = value ^ ~uint32_t(n); break;
            case '<': result = value << (n % 32); break;
            default: result = value >> (n % 32); break;
        }
    } else if (op && std::strchr("+-*/&|^", op)) {
        if (!number(item.right(1), n)) return false;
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
        if (!number(item, n)) return false;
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
        if (!number(item.right(1), tmpi2)) return false;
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
    if (!is(op1.end(1), ")")) {
        cprintf("%s", kSyntax);
        return;
    }
    op1 = op1.hack(1);
    uint16_t offset = 0;
    uint16_t n;
    if (is(op1.end(1), "+")) {
        op1 = op1.hack(1);
        if (!number(arg(args, wa), n)) return;
        offset = n;
        wa++;
    }
    if (is(op1.end(1), "-")) {
        op1 = op1.hack(1);
        if (!number(arg(args, wa), n)) return;
        offset = uint16_t(offset - n);
        wa++;
    }
    uint16_t base;
    if (is(op1, "sp")) base = _SP;
    else if (is(op1, "pc")) base = _PC;
    else if (is(op1, "de")) base = _DE;
    else if (is(op1, "hl")) base = _HL;
    else if (is(op1, "ix")) base = _IX;
    else if (is(op1, "iy")) base = _IY;
    else if (!number(op1, base)) return;
    uint16_t tmpi = uint16_t(base + offset);
    for (; wa < aargc && wa < kArgs; wa++)
        if (!apply_memory_item(args[wa], tmpi)) return;
}

struct RegisterName {
    const char* name;
    uint16_t* wide;
    uint8_t* narrow;
};

const RegisterName kRegisters[] = {
    {"sp", &_SP, nullptr}, {"pc", &_PC, nullptr}, {"ix", &_IX, nullptr}, {"iy", &_IY, nullptr},
    {"af", &_AF, nullptr}, {"bc", &_BC, nullptr}, {"de", &_DE, nullptr}, {"hl", &_HL, nullptr},
    {"a", nullptr, &_A},   {"f", nullptr, &_F},   {"b", nullptr, &_B},   {"c", nullptr, &_C},
    {"d", nullptr, &_D},   {"e", nullptr, &_E},   {"h", nullptr, &_H},   {"l", nullptr, &_L},
    {"r", nullptr, &_R},   {"i", nullptr, &_I},
};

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
    uint16_t* wptr = nullptr;
    uint8_t* ptr = nullptr;
    bool known = false;
    for (const RegisterName& r : kRegisters) {
        if (is(op1, r.name)) {
            wptr = r.wide;
            ptr = r.narrow;
            known = true;
            break;
        }
    }
    if (!known) {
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

}  // namespace

bool xdebug_command(str* args) {
    const str& word = args[0];
    if (is(word, "quit") || is(word, "exit") || is(word, "x")) return true;
    if (is(word, "interrupt") || is(word, "int")) {
        Z80_interrupt();
    } else if (is(word, "ret")) {
        Z80_ret();
    } else if (is(word, "break")) {
        if (aargc != 2)
            cprintf("%s", kSyntax);
        else
            break_at(args);
    } else if (is(word, "s") || is(word, "step")) {
        if (aargc != 1)
            cprintf("%s", kSyntax);
        else
            Z80_vProcessor();
    } else if (is(word, "r") || is(word, "run")) {
        if (aargc != 2)
            cprintf("%s", kSyntax);
        else
            run_count(args);
    } else if (is(word, "a") || is(word, "alt") || is(word, "alter")) {
        alter(args);
    } else {
        cprintf("%s", kSyntax);
    }
    return false;
}
