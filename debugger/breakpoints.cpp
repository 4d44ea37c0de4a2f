// The console debugger's breakpoints and watches, and the two runs that
// look at them: "g" runs until a breakpoint, "n" steps over a call. A watch
// stops either run after an instruction that wrote to its range: one that
// changed a byte of it, or one whose store, push or block transfer covered
// it with the value already there.
// Only these runs pay for the checks: the plain run and the first commands
// ("break", "r") never look at them.
#include <cstdio>
#include <vector>

#include "cpu/z80.h"
#include "debugger/console.h"
#include "debugger/debug.h"
#include "debugger/disasm.h"
#include "host/conio.h"
#include "text/danx.h"

namespace {

constexpr unsigned kMaxBreakpoints = 16;
constexpr unsigned kMaxWatches = 16;

std::vector<uint16_t> breakpoints;

struct Watch {
    uint16_t addr;
    uint16_t length;
    std::vector<uint8_t> seen;  // the bytes before the instruction under way
};
std::vector<Watch> watches;

void take_snapshots() {
    for (Watch& w : watches) {
        w.seen.resize(w.length);
        for (unsigned i = 0; i < w.length; i++) w.seen[i] = debug_peek(uint16_t(w.addr + i));
    }
}

// Where the instruction about to run writes, for the watches.
struct Writes {
    XdebugSpan spans[2];
    unsigned count = 0;
    Writes() {
        if (!watches.empty()) count = xdebug_writes_at_pc(spans);
    }
    // The first byte of the watch that a span covers, or -1.
    long first_in(const Watch& w) const {
        long first = -1;
        for (unsigned k = 0; k < count; k++) {
            const uint32_t from = uint16_t(spans[k].addr - w.addr);  // span start within the watch
            const uint32_t into = uint16_t(w.addr - spans[k].addr);  // watch start within the span
            long at = -1;
            if (from < w.length)
                at = long(from);
            else if (into < spans[k].length)
                at = 0;
            if (at >= 0 && (first < 0 || at < first)) first = at;
        }
        return first;
    }
};

// After the instruction at `at`: reports the first watched byte that
// changed, or else one that it wrote with the value it had, and returns
// true.
bool watch_fired(uint16_t at, const Writes& writes) {
    for (size_t n = 0; n < watches.size(); n++) {
        Watch& w = watches[n];
        for (unsigned i = 0; i < w.length; i++) {
            const uint16_t addr = uint16_t(w.addr + i);
            const uint8_t now = debug_peek(addr);
            if (now == w.seen[i]) continue;
            cprintf("Watch %u: $%04X changed from $%02X to $%02X by the instruction at $%04X\n\r", unsigned(n + 1),
                    addr, w.seen[i], now, at);
            return true;
        }
    }
    for (size_t n = 0; n < watches.size(); n++) {
        const long i = writes.first_in(watches[n]);
        if (i < 0) continue;
        const uint16_t addr = uint16_t(watches[n].addr + i);
        cprintf("Watch %u: $%04X written with $%02X, as it was, by the instruction at $%04X\n\r", unsigned(n + 1), addr,
                debug_peek(addr), at);
        return true;
    }
    return false;
}

// The number (from 1) of the breakpoint at addr, or 0.
unsigned breakpoint_at(uint16_t addr) {
    for (size_t i = 0; i < breakpoints.size(); i++)
        if (breakpoints[i] == addr) return unsigned(i + 1);
    return 0;
}

// Executes at least one instruction, then stops before a breakpoint, after
// an instruction that changed a watched byte, on Escape or Ctrl-C, or (with
// `until`) once PC reaches `target` with the stack no deeper than `floor`.
// It also stops at a HALT: here no interrupt comes but by command, so a
// halted processor would never go on.
void run_watched(bool until, uint16_t target, uint16_t floor) {
    take_snapshots();
    for (unsigned count = 1;; count++) {
        const uint16_t at = _PC;
        const bool was_halted = halted;
        const Writes writes;
        Z80_vProcessor();
        if (watch_fired(at, writes)) return;
        if (until && _PC == target && _SP >= floor) return;
        if (const unsigned n = breakpoint_at(_PC)) {
            cprintf("Breakpoint %u at $%04X\n\r", n, _PC);
            return;
        }
        if (halted) {
            // With interrupts disabled, "int" cannot wake it either.
            const char* how = __IFF1 ? "int delivers an interrupt" : "interrupts are disabled: int cannot wake it";
            if (was_halted)
                cprintf("Still halted at $%04X (%s)\n\r", _PC, how);
            else
                cprintf("Halted by the HALT at $%04X (%s)\n\r", at, how);
            return;
        }
        if (xdebug_stop_requested(count)) {
            cprintf("Stopped at $%04X\n\r", _PC);
            return;
        }
    }
}

// "bc N" and "wc N", "bc all" and "wc all".
template <typename T>
bool clear_entry(str* args, std::vector<T>& list, const char* what) {
    if (aargc != 2) return false;
    if (xdebug_is(args[1], "all")) {
        list.clear();
        return true;
    }
    uint16_t n;
    if (!xdebug_number(args[1], n)) return true;
    if (n < 1 || n > list.size()) {
        cprintf("*** NO %s %u\n\r", what, unsigned(n));
        return true;
    }
    list.erase(list.begin() + (n - 1));
    return true;
}

}  // namespace

bool xdebug_break_add(str* args) {
    if (aargc > 2) return false;
    if (aargc == 1) {
        if (breakpoints.empty()) cprintf("No breakpoints\n\r");
        for (size_t i = 0; i < breakpoints.size(); i++) cprintf("%2u  $%04X\n\r", unsigned(i + 1), breakpoints[i]);
        return true;
    }
    uint16_t addr;
    if (!xdebug_address(args[1], addr)) return true;
    if (breakpoint_at(addr)) return true;
    if (breakpoints.size() == kMaxBreakpoints) {
        cprintf("*** %u BREAKPOINTS ALREADY (bc N clears one)\n\r", kMaxBreakpoints);
        return true;
    }
    breakpoints.push_back(addr);
    return true;
}

bool xdebug_break_clear(str* args) { return clear_entry(args, breakpoints, "BREAKPOINT"); }

bool xdebug_watch_add(str* args) {
    if (aargc > 3) return false;
    if (aargc == 1) {
        if (watches.empty()) cprintf("No watches\n\r");
        for (size_t i = 0; i < watches.size(); i++)
            cprintf("%2u  $%04X %u\n\r", unsigned(i + 1), watches[i].addr, unsigned(watches[i].length));
        return true;
    }
    uint16_t addr, length = 1;
    if (!xdebug_address(args[1], addr)) return true;
    if (aargc == 3 && !xdebug_count(args[2], length)) return true;
    if (length == 0) {
        cprintf("*** SYNTAX: w [ADDR [LEN]] with LEN 1 to 65535\n\r");
        return true;
    }
    if (watches.size() == kMaxWatches) {
        cprintf("*** %u WATCHES ALREADY (wc N clears one)\n\r", kMaxWatches);
        return true;
    }
    watches.push_back({addr, length, {}});
    return true;
}

bool xdebug_watch_clear(str* args) { return clear_entry(args, watches, "WATCH"); }

bool xdebug_go(str*) {
    if (aargc != 1) return false;
    run_watched(false, 0, 0);
    return true;
}

bool xdebug_step_over(str*) {
    if (aargc != 1) return false;
    const DisasmLine line = disassemble(_PC, debug_peek);
    if (line.steps_over) {
        run_watched(true, uint16_t(_PC + line.length), _SP);
    } else {
        take_snapshots();
        const uint16_t at = _PC;
        const Writes writes;
        Z80_vProcessor();
        watch_fired(at, writes);
    }
    return true;
}

void xdebug_breakpoints_reset() {
    breakpoints.clear();
    watches.clear();
}
